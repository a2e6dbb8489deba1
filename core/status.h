// A failure as a value: a flag and a message the caller can print.
#pragma once

#include <string>
#include <utility>

namespace qf {

struct Status {
    bool ok = true;
    std::string message;

    static Status success() { return {}; }
    static Status failure(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

}  // namespace qf
