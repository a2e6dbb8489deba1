// waitFor: runs a local event loop until an asynchronous call of the client has answered.
#pragma once

#include <QEventLoop>
#include <optional>
#include <utility>

namespace qf::carddav {

template <typename Result, typename Start>
Result waitFor(Start start) {
    std::optional<Result> result;
    QEventLoop loop;
    start([&result, &loop](Result answer) {
        result = std::move(answer);
        loop.quit();
    });
    if (!result) loop.exec();
    return std::move(*result);
}

}  // namespace qf::carddav
