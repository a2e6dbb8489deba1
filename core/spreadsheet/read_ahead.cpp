/*
 * A producer thread fills buffers of pieceSize_ bytes through fill_ and queues them in pieces_,
 * never more than piecesAhead_ at once. read() copies out of the front piece and, once it is used
 * up, moves its buffer to spare_ to be filled again. Both sides share the queue, spare_, ended_,
 * failure_ and stopping_ under mutex_ and wake each other through changed_.
 */
#include "spreadsheet/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace qf::xlsx {

// Sizes of 0 become 1, so each piece holds at least a byte and one piece may always be ahead.
ReadAhead::ReadAhead(Fill fill, std::size_t pieceSize, std::size_t piecesAhead)
    : fill_(std::move(fill)),
      pieceSize_(std::max<std::size_t>(pieceSize, 1)),
      piecesAhead_(std::max<std::size_t>(piecesAhead, 1)) {
    try {
        thread_ = std::thread([this] { run(); });
        ownThread_ = true;
    } catch (const std::system_error&) {
        // Without a thread, read() calls fill_ itself and the destructor has nothing to join.
        ownThread_ = false;
    }
}

ReadAhead::~ReadAhead() {
    if (!ownThread_) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAhead::run() {
    for (;;) {
        std::unique_ptr<char[]> bytes;
        {
            std::unique_lock lock(mutex_);
            // stopping_ is only seen here, between pieces, so a piece being filled is finished
            // first.
            changed_.wait(lock, [this] { return stopping_ || pieces_.size() < piecesAhead_; });
            if (stopping_) return;
            if (!spare_.empty()) {
                bytes = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (!bytes) bytes.reset(new char[pieceSize_]);
        std::size_t size = 0;
        std::exception_ptr failure;
        try {
            // A piece is filled whole (but for the last), so that few pieces are handed over.
            for (std::size_t got = 1; got != 0 && size < pieceSize_; size += got) {
                got = fill_(bytes.get() + size, pieceSize_ - size);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            // A fill that got nothing queues no piece; read() then finds ended_ with an empty
            // queue and returns 0.
            if (size) pieces_.push_back(Piece{std::move(bytes), size});
            if (failure || size < pieceSize_) {
                failure_ = failure;
                ended_ = true;
            }
        }
        changed_.notify_all();
        if (failure || size < pieceSize_) return;
    }
}

std::size_t ReadAhead::read(char* into, std::size_t size) {
    // A size of 0 never reaches fill_, whose 0 would mean the end.
    if (!ownThread_) return size ? fill_(into, size) : 0;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pieces_.empty() || ended_; });
    if (pieces_.empty()) {
        // exchange clears failure_, so it is thrown once and later calls return 0.
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        return 0;
    }
    Piece& front = pieces_.front();
    const std::size_t count = std::min(size, front.size - taken_);
    std::memcpy(into, front.bytes.get() + taken_, count);
    taken_ += count;
    if (taken_ == front.size) {
        spare_.push_back(std::move(front.bytes));
        pieces_.pop_front();
        taken_ = 0;
        lock.unlock();
        // A piece was freed, so a producer waiting on piecesAhead_ may go on.
        changed_.notify_all();
    }
    return count;
}

void ReadAhead::drain() {
    char scratch[1 << 14];
    while (read(scratch, sizeof scratch) != 0) {
    }
}

}  // namespace qf::xlsx
