/*
 * Double-buffers rows: row() copies each row into filling_, and at batchRows_ rows handOn() waits
 * for the worker, swaps filling_ with working_ and sets pending_. The worker then replays working_
 * into target_ without holding the lock. pending_, stop_ and failure_ are shared under mutex_; the
 * first failure stays in failure_, so every later waitIdle() rethrows it.
 */
#include "spreadsheet/row_pipeline.h"

#include <system_error>
#include <utility>

namespace qf {

RowPipeline::RowPipeline(xlsx::RowSink& target, std::size_t batchRows)
    : target_(target), batchRows_(batchRows == 0 ? 1 : batchRows) {
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // threaded_ false makes row() call target_ directly and finish() return at once.
        threaded_ = false;
    }
}

RowPipeline::~RowPipeline() {
    if (!threaded_) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void RowPipeline::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stop_; });
        // stop_ wins over a pending batch, whose rows are then dropped.
        if (stop_) return;
        lock.unlock();
        std::exception_ptr failed;
        try {
            std::size_t begin = 0;
            for (const std::size_t end : working_.ends) {
                // ends holds running end offsets: ends {2, 5} replay cells [0, 2) and [2, 5) as
                // two rows.
                target_.row(xlsx::SheetRow(working_.cells.data() + begin, end - begin));
                begin = end;
            }
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        if (failed && !failure_) failure_ = failed;
        pending_ = false;
        changed_.notify_all();
    }
}

void RowPipeline::waitIdle(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return !pending_; });
    if (failure_) std::rethrow_exception(failure_);
}

void RowPipeline::handOn() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waitIdle(lock);
        // The reading thread touches working_ only here, while pending_ is false, so the worker
        // reads it unlocked.
        std::swap(filling_, working_);
        pending_ = true;
    }
    changed_.notify_all();
    filling_.clear();
}

void RowPipeline::row(xlsx::SheetRow cells) {
    if (!threaded_) {
        target_.row(cells);
        return;
    }
    // The cells are copied, so the batch does not depend on the caller's row once row() returns.
    filling_.cells.insert(filling_.cells.end(), cells.begin(), cells.end());
    filling_.ends.push_back(filling_.cells.size());
    if (filling_.ends.size() >= batchRows_) handOn();
}

void RowPipeline::finish() {
    if (!threaded_) return;
    if (!filling_.ends.empty()) handOn();
    std::unique_lock<std::mutex> lock(mutex_);
    waitIdle(lock);
}

void RowPipeline::restart() {
    // Every earlier row reaches target_ before it restarts, and restart() runs while the worker is
    // idle.
    finish();
    target_.restart();
}

}  // namespace qf
