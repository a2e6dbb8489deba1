// Generated vCard files for the benchmarks: a phone's export of many contacts, half of the
// cards vCard 2.1 as phones write them (CR LF, quoted-printable Chinese names and notes, soft
// line breaks), half vCard 3.0 as address books write them (LF, UTF-8 text, addresses,
// folded notes). The same count always gives the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace qf::bench {

// How many cards a window benchmark opens: QF_BENCH_CARDS when it names a positive number
// (bench/run passes the sizes it measures), else 1,000,000, the size the window must stay
// immediate at.
inline int benchCardCount() {
    const char* given = std::getenv("QF_BENCH_CARDS");
    const int n = given ? std::atoi(given) : 0;
    return n > 0 ? n : 1000000;
}

// A small deterministic generator, so every run measures the same text.
class Random {
  public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }

  private:
    std::uint64_t state_ = 0x5eed;
};

inline const std::vector<std::string_view> kFamilyNames = {"王", "陳", "林", "李",
                                                           "張", "黃", "吳", "劉"};
inline const std::vector<std::string_view> kGivenNames = {"小明", "大文", "美玲",
                                                          "志豪", "淑芬", "建國"};
inline const std::vector<std::string_view> kLatinFamily = {"Doe", "Smith", "Müller", "García",
                                                           "Kim"};
inline const std::vector<std::string_view> kLatinGiven = {"John", "Ann", "Zoë", "Luis", "Min-jun"};
inline const std::vector<std::string_view> kTelTypes = {"CELL", "HOME", "WORK", "FAX", "VOICE"};

inline std::string quotedPrintable(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x80 || c == '=' || c == ';') {
            out += '=';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string phoneNumber(Random& random) {
    std::string number = "09";
    for (int i = 0; i < 8; ++i) number += static_cast<char>('0' + random.below(10));
    return number;
}

// vCard 2.1 as phones write it: CR LF, quoted-printable Chinese names and notes, with a
// soft line break in longer notes.
inline void appendCard21(std::string& out, Random& random) {
    const std::string_view family = kFamilyNames[random.below(kFamilyNames.size())];
    const std::string_view given = kGivenNames[random.below(kGivenNames.size())];
    out += "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    out += "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + quotedPrintable(family) + ";" +
           quotedPrintable(given) + ";;;\r\n";
    out += "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + quotedPrintable(family) +
           quotedPrintable(given) + "\r\n";
    const std::uint32_t phones = 1 + random.below(4);
    for (std::uint32_t i = 0; i < phones; ++i) {
        out += "TEL;";
        out += kTelTypes[random.below(kTelTypes.size())];
        out += ':';
        out += phoneNumber(random);  // appended apart: GCC 12 warns wrongly on ":" + string&&
        out += "\r\n";
    }
    if (random.below(3) == 0) {
        out += "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" +
               quotedPrintable("公司同事，週末聯絡") + "=\r\n" + quotedPrintable("電話優先") +
               "\r\n";
    }
    out += "END:VCARD\r\n";
}

// vCard 3.0 as address books write it: LF, UTF-8 text, addresses, folded notes.
inline void appendCard30(std::string& out, Random& random) {
    const bool chinese = random.below(2) == 0;
    const std::string_view family = chinese ? kFamilyNames[random.below(kFamilyNames.size())]
                                            : kLatinFamily[random.below(kLatinFamily.size())];
    const std::string_view given = chinese ? kGivenNames[random.below(kGivenNames.size())]
                                           : kLatinGiven[random.below(kLatinGiven.size())];
    out += "BEGIN:VCARD\nVERSION:3.0\n";
    out += "N:";
    out += family;
    out += ";";
    out += given;
    out += ";;;\nFN:";
    out += given;
    out += " ";
    out += family;
    out += "\n";
    const std::uint32_t phones = 1 + random.below(4);
    for (std::uint32_t i = 0; i < phones; ++i) {
        out += "TEL;TYPE=";
        out += kTelTypes[random.below(kTelTypes.size())];
        out += ":+886 " + phoneNumber(random) + "\n";
    }
    if (random.below(2) == 0) out += "EMAIL;TYPE=INTERNET:someone@example.com\n";
    if (random.below(2) == 0) out += "ADR;TYPE=HOME:;;中山路一段1號;台北市;;100;台灣\n";
    if (random.below(4) == 0) {
        out +=
            "NOTE:Met at the 2019 conference; prefers e-mail over calls and lives near t\n"
            " he station.\n";
    }
    out += "END:VCARD\n";
}

// A whole file of count cards, each with its "BEGIN:VCARD" line.
inline std::string generateCards(std::size_t count) {
    Random random;
    std::string out;
    out.reserve(count * 260);
    for (std::size_t i = 0; i < count; ++i) {
        if (random.below(2) == 0) {
            appendCard21(out, random);
        } else {
            appendCard30(out, random);
        }
    }
    return out;
}

}  // namespace qf::bench
