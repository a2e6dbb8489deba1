#include "spreadsheet/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace qf::xlsx {
namespace {

// A stream of count bytes (a repeating pattern) given out chunk bytes at a time at most,
// failing instead of ending when failAtEnd.
ReadAhead::Fill patternFill(std::size_t count, std::size_t chunk, bool failAtEnd = false) {
    return [count, chunk, failAtEnd, at = std::size_t{0}](char* into, std::size_t size) mutable {
        if (at == count) {
            if (failAtEnd) throw std::runtime_error("damaged entry");
            return std::size_t{0};
        }
        const std::size_t given = std::min({size, chunk, count - at});
        for (std::size_t i = 0; i < given; ++i) into[i] = static_cast<char>('a' + (at + i) % 23);
        at += given;
        return given;
    };
}

std::string pattern(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('a' + i % 23);
    return out;
}

std::string readAll(ReadAhead& ahead, std::size_t readSize) {
    std::string out;
    std::string buffer(readSize, '\0');
    while (const std::size_t got = ahead.read(buffer.data(), buffer.size())) {
        out.append(buffer, 0, got);
    }
    return out;
}

TEST(ReadAhead, HandsOutTheStreamInOrder) {
    struct Case {
        std::size_t bytes, fillChunk, piece, ahead, readSize;
    } cases[] = {
        {0, 7, 16, 2, 5},             // nothing at all
        {1, 7, 16, 2, 5},             // less than a piece
        {16, 16, 16, 1, 16},          // exactly one piece
        {1000, 7, 16, 2, 5},          // reads smaller than pieces, fills smaller still
        {1000, 100, 16, 3, 64},       // reads larger than pieces
        {100'000, 4093, 4096, 8, 3},  // many pieces, one ahead of another
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ReadAhead ahead(patternFill(c.bytes, c.fillChunk), c.piece, c.ahead);
        EXPECT_EQ(readAll(ahead, c.readSize), pattern(c.bytes));
        char more;
        EXPECT_EQ(ahead.read(&more, 1), 0u);  // stays at the end
    }
}

TEST(ReadAhead, FailureComesAfterTheBytesBeforeIt) {
    ReadAhead ahead(patternFill(1000, 30, true), 64, 2);
    std::string got;
    char buffer[10];
    try {
        for (std::size_t n; (n = ahead.read(buffer, sizeof buffer)) != 0;) got.append(buffer, n);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "damaged entry");
    }
    EXPECT_EQ(got, pattern(1000));

    ReadAhead drained(patternFill(1000, 30, true), 64, 2);
    EXPECT_EQ(drained.read(buffer, 3), 3u);
    EXPECT_THROW(drained.drain(), std::runtime_error);

    ReadAhead intact(patternFill(1000, 30), 64, 2);
    EXPECT_NO_THROW(intact.drain());
    EXPECT_EQ(intact.read(buffer, sizeof buffer), 0u);
}

TEST(ReadAhead, StopsWhenLeftEarly) {
    // A stream far longer than what is read: the reader must stop without reading it all.
    std::size_t filled = 0;
    {
        ReadAhead ahead(
            [&filled](char* into, std::size_t size) {
                std::fill_n(into, size, 'x');
                filled += size;
                return size;
            },
            1024, 4);
        char buffer[100];
        EXPECT_EQ(ahead.read(buffer, sizeof buffer), 100u);
    }
    EXPECT_LE(filled, 1024u * 6);
}

}  // namespace
}  // namespace qf::xlsx
