// A QR code as a plain matrix of modules (libqrencode), and its drawing as text for a
// terminal. Pictures of it are drawn by the window from the matrix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::net {

// The light border a reader needs around the code, in modules.
constexpr int kQrQuietZone = 4;

struct QrMatrix {
    int size = 0;                    // modules per side
    std::vector<std::uint8_t> dark;  // size * size, row by row; 1 for a dark module

    bool isDark(int x, int y) const {
        return x >= 0 && y >= 0 && x < size && y < size && dark[y * size + x] != 0;
    }
};

// The smallest QR code (error correction level M, which survives glare on a screen) that
// holds text, case kept; nullopt when text is too long for any QR code.
std::optional<QrMatrix> encodeQr(std::string_view text);

// The code with its quiet zone as lines of UTF-8 half blocks, two rows of modules per line,
// a dark module drawn with the block. With colours, every line sets black on white with
// ANSI escapes (and resets at its end), so that the code reads the same on a dark terminal;
// without, a terminal must show it dark on light.
std::string qrHalfBlocks(const QrMatrix& matrix, bool colours);

}  // namespace qf::net
