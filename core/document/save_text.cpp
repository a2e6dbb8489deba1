#include "document/save_text.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "parallel.h"
#include "text_encoding/line_scan.h"

namespace qf {
namespace {

// Appends card after previous (none for the first card of the text) as it was read: its
// marker and its text exactly; marked false leaves the marker out. After a card whose text
// does not end with a line break (the last card of a file without one, a card cut off) a
// line feed goes first, so that the marker starts a line.
void appendCard(std::string& out, const Svcard& card, const Svcard* previous, bool marked) {
    if (previous != nullptr) {
        const std::string_view text = previous->textView();
        if (text.empty() || (text.back() != '\n' && text.back() != '\r')) out += '\n';
    }
    if (marked) out += "BEGIN:VCARD";
    out += card.textView();
}

// Card i of a whole document: the text in front of a file's first marker keeps having none
// while it comes first.
void appendCard(std::string& out, const std::vector<std::unique_ptr<Svcard>>& cards,
                std::size_t i) {
    appendCard(out, *cards[i], i > 0 ? cards[i - 1].get() : nullptr, i > 0 || cards[i]->marked);
}

}  // namespace

std::string buildOutputText(const std::vector<std::unique_ptr<Svcard>>& cards) {
    std::size_t size = 0;
    for (const auto& card : cards) size += card->textView().size() + 12;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < cards.size(); ++i) appendCard(out, cards, i);
    return out;
}

std::string buildOutputText(const std::vector<std::unique_ptr<Svcard>>& cards,
                            const std::vector<std::size_t>& places) {
    std::size_t size = 0;
    for (std::size_t place : places) size += cards[place]->textView().size() + 12;
    std::string out;
    out.reserve(size);
    const Svcard* previous = nullptr;
    for (std::size_t place : places) {
        appendCard(out, *cards[place], previous, true);
        previous = cards[place].get();
    }
    return out;
}

bool writeOutputText(const std::vector<std::unique_ptr<Svcard>>& cards,
                     const std::function<bool(std::string_view)>& write) {
    // Pieces of about a quarter mebibyte: few writes, and little room for the ring below.
    constexpr std::size_t kPieceSize = std::size_t{1} << 18;
    // The text of the cards [begin, end).
    const auto assemble = [&cards](std::size_t begin, std::size_t end, std::string& out) {
        out.clear();
        for (std::size_t i = begin; i < end; ++i) appendCard(out, cards, i);
    };
    // The end of the piece that starts at card begin: cards up to about kPieceSize of text.
    const auto pieceEnd = [&cards](std::size_t begin) {
        std::size_t bytes = 0;
        std::size_t end = begin;
        // Each card adds its "BEGIN:VCARD" line and a line feed before it to its text.
        while (end < cards.size() && bytes < kPieceSize)
            bytes += cards[end++]->textView().size() + 12;
        return end;
    };
    constexpr std::size_t kCardsPerThread = 4096;
    const unsigned workers = parallel::partsFor(cards.size(), kCardsPerThread);
    if (workers <= 1) {
        std::string out;
        for (std::size_t begin = 0; begin < cards.size();) {
            const std::size_t end = pieceEnd(begin);
            assemble(begin, end, out);
            if (!write(out)) return false;
            begin = end;
        }
        return true;
    }

    // Large documents: the workers make the pieces ahead into a ring of buffers while this
    // thread writes them in order; it makes the next piece itself when no worker has taken it.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const std::size_t slotCount = 2 * std::size_t{workers} + 2;
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> slots;
        std::vector<std::size_t> held;  // the piece each slot holds, or kNone
        std::size_t nextPiece = 0;      // the first piece nobody has taken
        std::size_t nextCard = 0;       // its first card
        std::size_t nextWritten = 0;    // the first piece not yet written
        bool stop = false;
        std::exception_ptr failure;
    } shared;
    shared.slots.resize(slotCount);
    shared.held.assign(slotCount, kNone);
    struct Piece {
        std::size_t index, begin, end;
    };
    // Takes the next piece; the caller holds the lock and has seen a card left.
    const auto take = [&] {
        const Piece piece{shared.nextPiece++, shared.nextCard, pieceEnd(shared.nextCard)};
        shared.nextCard = piece.end;
        return piece;
    };
    const auto made = [&](const Piece& piece) {
        const std::lock_guard lock(shared.mutex);
        shared.held[piece.index % slotCount] = piece.index;
        shared.changed.notify_all();
    };

    const auto work = [&] {
        for (;;) {
            Piece piece{};
            {
                std::unique_lock lock(shared.mutex);
                shared.changed.wait(lock, [&] {
                    return shared.stop || shared.nextCard >= cards.size() ||
                           shared.nextPiece < shared.nextWritten + slotCount;
                });
                if (shared.stop || shared.nextCard >= cards.size()) return;
                piece = take();
            }
            try {
                assemble(piece.begin, piece.end, shared.slots[piece.index % slotCount]);
            } catch (...) {
                const std::lock_guard lock(shared.mutex);
                if (!shared.failure) shared.failure = std::current_exception();
                shared.stop = true;
                shared.changed.notify_all();
                return;
            }
            made(piece);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (unsigned k = 0; k < workers; ++k) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers: this thread makes whatever nobody takes
        }
    }
    const auto finish = [&] {
        {
            const std::lock_guard lock(shared.mutex);
            shared.stop = true;
            shared.changed.notify_all();
        }
        for (std::thread& thread : threads) thread.join();
    };
    bool written = true;
    try {
        for (std::size_t index = 0; written; ++index) {
            const std::size_t slot = index % slotCount;
            {
                std::unique_lock lock(shared.mutex);
                while (shared.held[slot] != index && !shared.stop) {
                    if (shared.nextPiece != index) {
                        shared.changed.wait(lock);
                        continue;
                    }
                    if (shared.nextCard >= cards.size()) break;  // every piece is written
                    const Piece piece = take();
                    lock.unlock();
                    assemble(piece.begin, piece.end, shared.slots[slot]);
                    lock.lock();
                    shared.held[slot] = index;
                }
                if (shared.stop || shared.held[slot] != index) break;
            }
            written = write(shared.slots[slot]);
            const std::lock_guard lock(shared.mutex);
            shared.held[slot] = kNone;
            shared.nextWritten = index + 1;
            shared.changed.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (shared.failure) std::rethrow_exception(shared.failure);
    return written;
}

std::string proposedFileName(const LocalDateTime& when) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "contacts-%d-%02d-%02d-%02d-%02d-%02d.vcf", when.year,
                  when.month, when.day, when.hour, when.minute, when.second);
    return buffer;
}

}  // namespace qf
