/*
 * Routes each debug line to one of three places, in order: the innermost Deferred alive on the
 * calling thread, else the sink set through setSink, else standard error. Deferred objects form a
 * per-thread stack linked through previous_, so they must end in reverse order of creation;
 * Capture installs a collecting sink and restores the one it replaced.
 */
#include "log.h"

#include <cstdio>
#include <utility>

namespace qf::log {
namespace {

Sink& currentSink() {
    static Sink sink;
    return sink;
}

// The buffer of the innermost Deferred alive on this thread, if any.
thread_local Deferred* deferred = nullptr;

}  // namespace

void write(std::string_view line) {
    if (deferred != nullptr) {
        deferred->lines_.emplace_back(line);
        return;
    }
    // An empty std::function tests false, so after setSink with an empty sink lines fall through
    // to standard error.
    if (const Sink& sink = currentSink()) {
        sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

Sink setSink(Sink sink) { return std::exchange(currentSink(), std::move(sink)); }

Deferred::Deferred() : previous_(std::exchange(deferred, this)) {}

Deferred::~Deferred() { deferred = previous_; }

Capture::Capture() {
    previous_ = setSink([this](std::string_view line) { lines_.emplace_back(line); });
}

Capture::~Capture() { setSink(std::move(previous_)); }

bool Capture::contains(std::string_view needle) const {
    for (const std::string& line : lines_) {
        if (line.find(needle) != std::string::npos) return true;
    }
    return false;
}

}  // namespace qf::log
