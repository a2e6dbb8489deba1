// charset.h with iconv.
//
// The East Asian double-byte encodings and the single-byte ones are read through tables made
// from iconv's own answers: each byte, and each pair of a lead byte and a byte after it, is
// converted by iconv once, the first time a process meets the encoding, and a text is then
// converted by looking its characters up. A line that holds anything the tables do not
// cover (GB18030's four-byte characters, an invalid sequence, an incomplete one at the end)
// is given to iconv whole. These encodings keep no state from one character to the next and
// a line feed is never part of a longer character, so a text converted line by line comes
// out exactly as iconv would convert it whole, several times faster.
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "text_encoding/charset.h"

namespace qf::charset {
namespace {

struct IconvHandle {
    iconv_t cd;
    explicit IconvHandle(const std::string& from) : cd(iconv_open("UTF-8", from.c_str())) {}
    ~IconvHandle() {
        if (valid()) iconv_close(cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// Converts bytes with handle (from its initial state) and appends the UTF-8 to out; false at
// an invalid or incomplete sequence, out then holding what came before it.
bool appendConverted(IconvHandle& handle, std::string_view bytes, std::string& out) {
    iconv(handle.cd, nullptr, nullptr, nullptr, nullptr);
    // Converted a block at a time and appended: the text grows by what is written, never
    // through a buffer of twice the input that would first be filled with zeros.
    char block[1 << 16];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // Two rounds: the bytes, then (with no input) the end of a shift state left open.
    for (const bool ending : {false, true}) {
        for (;;) {
            char* outAt = block;
            std::size_t outLeft = sizeof block;
            const std::size_t done = ending ? iconv(handle.cd, nullptr, nullptr, &outAt, &outLeft)
                                            : iconv(handle.cd, &in, &inLeft, &outAt, &outLeft);
            out.append(block, sizeof block - outLeft);
            if (done != static_cast<std::size_t>(-1)) break;
            if (errno != E2BIG) return false;  // an invalid or incomplete sequence
        }
    }
    return true;
}

// The encodings read through tables: stateless, each character one byte or a lead byte and
// one more (with rarer longer ones left to iconv). Single-byte encodings are found by asking
// iconv about every byte.
bool isDoubleByteEncoding(const std::string& name) {
    static const char* const names[] = {"GB18030", "GBK",  "CP936",     "GB2312", "EUC-CN",
                                        "CP950",   "BIG5", "CP949",     "EUC-KR", "UHC",
                                        "CP932",   "SJIS", "SHIFT_JIS", "EUC-JP"};
    for (const char* known : names) {
        if (name == known) return true;
    }
    return false;
}

bool isShiftingEncoding(const std::string& name) {
    return name.starts_with("UTF") || name.starts_with("UCS") || name.starts_with("ISO-2022") ||
           name.starts_with("ISO2022") || name.starts_with("HZ") || name.starts_with("UNICODE");
}

// What one byte or one pair of bytes converts to: up to four bytes of UTF-8 (size 0: the
// tables do not say, iconv does).
struct Entry {
    std::uint8_t size = 0;
    char bytes[4] = {};
};

class Tables {
  public:
    // The tables of encoding, made on first use; null when the encoding is not read through
    // tables.
    static const Tables* of(const std::string& encoding) {
        static std::mutex mutex;
        static std::map<std::string, std::unique_ptr<const Tables>> made;
        const std::lock_guard<std::mutex> lock(mutex);
        const auto found = made.find(encoding);
        if (found != made.end()) return found->second.get();
        std::unique_ptr<const Tables> tables = make(encoding);
        const Tables* result = tables.get();
        made.emplace(encoding, std::move(tables));
        return result;
    }

    // Appends the UTF-8 of bytes to out; false at an invalid or incomplete sequence.
    bool convert(std::string_view bytes, IconvHandle& handle, std::string& out) const {
        char block[1 << 16];
        std::size_t used = 0;
        const auto flush = [&] {
            out.append(block, used);
            used = 0;
        };
        const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t size = bytes.size();
        std::size_t at = 0;
        while (at < size) {
            // One line, up to and with its line feed.
            const void* feed = std::memchr(data + at, '\n', size - at);
            const std::size_t end =
                feed ? static_cast<std::size_t>(static_cast<const unsigned char*>(feed) - data) + 1
                     : size;
            // A line's characters need at most four bytes each; a longer line goes in pieces.
            if (used + (end - at) * 4 > sizeof block) flush();
            const std::size_t lineOut = out.size() + used;
            bool whole = true;
            std::size_t i = at;
            while (i < end) {
                const unsigned char c = data[i];
                if (c < 0x80 && asciiKept_) {
                    // A run of ASCII copied as it is.
                    std::size_t run = i + 1;
                    while (run < end && data[run] < 0x80) ++run;
                    if (used + (run - i) > sizeof block) flush();
                    std::memcpy(block + used, data + i, run - i);
                    used += run - i;
                    i = run;
                    continue;
                }
                const Entry* entry = &single_[c];
                std::size_t length = 1;
                if (entry->size == 0 && lead_[c] >= 0 && i + 1 < end) {
                    entry = &pairs_[static_cast<std::size_t>(lead_[c]) * 256 + data[i + 1]];
                    length = 2;
                }
                if (entry->size == 0) {
                    whole = false;
                    break;
                }
                if (used + 4 > sizeof block) flush();
                std::memcpy(block + used, entry->bytes, 4);
                used += entry->size;
                i += length;
            }
            if (!whole) {
                // Anything the tables do not know: the line goes to iconv whole.
                flush();
                out.resize(lineOut);
                if (!appendConverted(handle, bytes.substr(at, end - at), out)) return false;
            }
            at = end;
        }
        flush();
        return true;
    }

  private:
    static std::unique_ptr<const Tables> make(const std::string& encoding) {
        const bool doubleByte = isDoubleByteEncoding(encoding);
        if (!doubleByte && isShiftingEncoding(encoding)) return nullptr;
        IconvHandle handle(encoding);
        if (!handle.valid()) return nullptr;
        auto tables = std::make_unique<Tables>();
        // What iconv makes of bytes alone: the entry, or none with incomplete set when iconv
        // waits for more. held is set when iconv keeps a character back to see what follows
        // (as it does to compose letters and marks in some encodings): such an encoding is
        // converted by iconv alone.
        bool held = false;
        const auto ask = [&handle, &held](const unsigned char* in, std::size_t size, Entry& entry,
                                          bool& incomplete) {
            iconv(handle.cd, nullptr, nullptr, nullptr, nullptr);
            char* from = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
            std::size_t left = size;
            char out[16];
            char* outAt = out;
            std::size_t outLeft = sizeof out;
            const std::size_t done = iconv(handle.cd, &from, &left, &outAt, &outLeft);
            incomplete = done == static_cast<std::size_t>(-1) && errno == EINVAL;
            const std::size_t written = sizeof out - outLeft;
            entry = Entry();
            if (done == static_cast<std::size_t>(-1) || left != 0) return;
            // Nothing may wait to be written at the end of the bytes.
            char* flushAt = out + written;
            std::size_t flushLeft = sizeof out - written;
            if (iconv(handle.cd, nullptr, nullptr, &flushAt, &flushLeft) != 0 ||
                flushAt != out + written || written == 0) {
                held = true;
                return;
            }
            if (written > 4) return;
            entry.size = static_cast<std::uint8_t>(written);
            std::memcpy(entry.bytes, out, written);
        };
        std::vector<unsigned char> leads;
        for (unsigned b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            bool incomplete = false;
            ask(&byte, 1, tables->single_[b], incomplete);
            if (incomplete) {
                if (!doubleByte) return nullptr;  // a multi-byte encoding not known here
                leads.push_back(byte);
            }
            // The line feed and the other ASCII controls must stand for themselves for a line
            // to be converted alone.
            if (b < 0x80 && (tables->single_[b].size != 1 ||
                             static_cast<unsigned char>(tables->single_[b].bytes[0]) != b)) {
                if (b < 0x20 || b == '\n') return nullptr;
                tables->asciiKept_ = false;
            }
        }
        if (held) return nullptr;
        // A lead byte's row in one conversion: each pair written as lead, byte, line feed; a
        // pair iconv refuses is passed over and the conversion goes on after it. False when
        // iconv's answer cannot be read pair by pair (each pair is then asked alone).
        const auto askRow = [&handle](unsigned char lead, Entry* row) {
            constexpr std::size_t kPairs = 256;
            unsigned char in[kPairs * 3];
            for (std::size_t t = 0; t < kPairs; ++t) {
                in[3 * t] = lead;
                in[3 * t + 1] = static_cast<unsigned char>(t);
                in[3 * t + 2] = '\n';
            }
            char out[kPairs * 16];
            std::size_t pair = 0;
            while (pair < kPairs) {
                iconv(handle.cd, nullptr, nullptr, nullptr, nullptr);
                char* from = reinterpret_cast<char*>(in + 3 * pair);
                const std::size_t given = (kPairs - pair) * 3;
                std::size_t left = given;
                char* outAt = out;
                std::size_t outLeft = sizeof out;
                const std::size_t done = iconv(handle.cd, &from, &left, &outAt, &outLeft);
                const int error = errno;
                if ((given - left) % 3 != 0) return false;  // stopped inside a pair
                const std::size_t converted = (given - left) / 3;
                const char* at = out;
                for (std::size_t k = 0; k < converted; ++k) {
                    const auto* feed = static_cast<const char*>(
                        std::memchr(at, '\n', static_cast<std::size_t>(outAt - at)));
                    if (!feed || feed == at || feed - at > 4) return false;
                    Entry& entry = row[pair + k];
                    entry = Entry();
                    entry.size = static_cast<std::uint8_t>(feed - at);
                    std::memcpy(entry.bytes, at, entry.size);
                    at = feed + 1;
                }
                if (at != outAt) return false;
                pair += converted;
                if (done != static_cast<std::size_t>(-1)) return pair == kPairs;
                if (error != EILSEQ && error != EINVAL) return false;
                row[pair++] = Entry();  // refused
            }
            return true;
        };
        tables->pairs_.resize(leads.size() * 256);
        for (std::size_t k = 0; k < leads.size(); ++k) {
            tables->lead_[leads[k]] = static_cast<short>(k);
            Entry* row = &tables->pairs_[k * 256];
            const bool whole = askRow(leads[k], row);
            for (unsigned t = 0; t < 256; ++t) {
                // The line feed is always asked alone: no character may run on over one.
                if (whole && t != '\n') continue;
                const unsigned char pair[2] = {leads[k], static_cast<unsigned char>(t)};
                bool incomplete = false;
                ask(pair, 2, row[t], incomplete);
                if (t == '\n' && (incomplete || row[t].size != 0)) return nullptr;
            }
        }
        if (held) return nullptr;
        return tables;
    }

  public:
    Tables() { lead_.fill(-1); }

  private:
    std::array<Entry, 256> single_{};
    // For each lead byte its row in pairs_, or -1.
    std::array<short, 256> lead_{};
    std::vector<Entry> pairs_;
    // Every ASCII byte stands for itself.
    bool asciiKept_ = true;
};

// Texts shorter than this go to iconv whole: making an encoding's tables takes some
// milliseconds, more than iconv takes for such a text (the detector's samples, a short file).
constexpr std::size_t kTablesFrom = std::size_t{256} << 10;

}  // namespace

bool knows(const std::string& encoding) { return IconvHandle(encoding).valid(); }

bool convertToUtf8(std::string_view bytes, const std::string& encoding, std::string& out) {
    IconvHandle handle(encoding);
    if (!handle.valid()) return false;
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2 + 16);
    const Tables* tables = bytes.size() >= kTablesFrom ? Tables::of(encoding) : nullptr;
    if (!(tables ? tables->convert(bytes, handle, text) : appendConverted(handle, bytes, text))) {
        return false;
    }
    out = std::move(text);
    return true;
}

}  // namespace qf::charset
