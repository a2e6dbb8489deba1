// The debug console: failures that are never shown to the user are written here.
// Programs send it to standard error; tests swap in a capturing sink.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf::log {

using Sink = std::function<void(std::string_view line)>;

// Writes one line (without its line break) to the current sink.
void write(std::string_view line);

// Replaces the sink and returns the previous one. An empty sink restores standard error.
Sink setSink(Sink sink);

// Keeps every line written on the calling thread while it lives, instead of handing it to the
// sink, so that work spread over threads can pass its lines on in order from one thread
// (write them again there). The sink itself is never called from two threads at once.
class Deferred {
  public:
    Deferred();
    ~Deferred();
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;

    // The lines kept so far, taken out of this buffer.
    std::vector<std::string> take() { return std::move(lines_); }

  private:
    friend void write(std::string_view line);
    std::vector<std::string> lines_;
    Deferred* previous_;
};

// Collects every line written while it lives, then restores the previous sink.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view needle) const;

  private:
    std::vector<std::string> lines_;
    Sink previous_;
};

}  // namespace qf::log
