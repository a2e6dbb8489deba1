/*
 * Sizes and runs a job split into parts: partsFor picks the count and run executes them. Part 0
 * runs on the calling thread and the rest on new threads. Each part stores its exception in its
 * own slot, and the lowest part's exception is rethrown once all parts have joined.
 */
#include "parallel.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace qf::parallel {
namespace {

constexpr unsigned kMaxParts = 16;

}  // namespace

unsigned partsFor(std::size_t units, std::size_t unitsPerPart) {
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t useful = units / std::max<std::size_t>(1, unitsPerPart);
    // For example, 1000 units at 100 per part on 8 cores give 10 useful parts, clamped to 8; 50
    // units give 0, raised to 1.
    return static_cast<unsigned>(std::clamp<std::size_t>(useful, 1, std::min(cores, kMaxParts)));
}

void run(unsigned parts, const std::function<void(unsigned part)>& work) {
    if (parts <= 1) {
        if (parts == 1) work(0);
        return;
    }
    std::vector<std::exception_ptr> failures(parts);
    const auto guarded = [&](unsigned part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(parts - 1);
    for (unsigned part = 1; part < parts; ++part) {
        try {
            workers.emplace_back(guarded, part);
        } catch (const std::system_error&) {
            guarded(part);  // no thread to be had: this part runs here
        }
    }
    // Part 0 starts only after the other threads are started, so they overlap it; every thread is
    // joined before any rethrow, so no thread outlives the captured references.
    guarded(0);
    for (std::thread& worker : workers) worker.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace qf::parallel
