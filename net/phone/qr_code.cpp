#include "qr_code.h"

#include <qrencode.h>

#include <memory>

namespace qf::net {

std::optional<QrMatrix> encodeQr(std::string_view text) {
    const std::string terminated(text);  // libqrencode reads up to a NUL
    if (terminated.find('\0') != std::string::npos) return std::nullopt;
    // Version 0: the smallest that holds the text; segments in the mode that suits each.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code) return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(static_cast<std::size_t>(code->width) * code->width);
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = code->data[i] & 1;
    return matrix;
}

std::string qrHalfBlocks(const QrMatrix& matrix, bool colours) {
    static constexpr std::string_view kBoth = "\u2588";   // full block
    static constexpr std::string_view kUpper = "\u2580";  // upper half block
    static constexpr std::string_view kLower = "\u2584";  // lower half block
    const int first = -kQrQuietZone;
    const int end = matrix.size + kQrQuietZone;
    std::string text;
    for (int y = first; y < end; y += 2) {
        if (colours) text += "\x1b[30;107m";
        for (int x = first; x < end; ++x) {
            const bool upper = matrix.isDark(x, y);
            const bool lower = matrix.isDark(x, y + 1);
            text += upper && lower ? kBoth : upper ? kUpper : lower ? kLower : " ";
        }
        if (colours) text += "\x1b[0m";
        text += '\n';
    }
    return text;
}

}  // namespace qf::net
