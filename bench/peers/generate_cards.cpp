// generate_cards [--outside] COUNT OUTPUT [SEED]: writes a phone-sized export of COUNT contact
// cards. The same count and seed always give the same bytes. Half the cards are vCard 2.1 as
// phones write them (CR LF, quoted-printable UTF-8 names and notes with soft line breaks), half
// are vCard 3.0 as address books write them (LF, plain UTF-8, folded notes, addresses, e-mail).
// With --outside the cards take the shape of other programs' exports instead: every card ends
// its lines with CR LF and carries a long note (quoted-printable in 2.1, with a soft break
// every 76 characters; folded before 75 bytes in 3.0), so that a card takes about 310 bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "random.h"

namespace {

// Every table is indexed only through pick, so a table's length sets the range of its draw;
// changing a length or the order of draws changes the bytes for a given seed.
constexpr std::string_view kFamily[] = {"王", "陳", "林", "李", "張", "黃", "吳", "劉",
                                        "蔡", "楊", "許", "鄭", "謝", "郭", "洪", "歐陽"};
constexpr std::string_view kGiven[] = {"小明", "大文", "美玲", "志豪", "淑芬", "建國",
                                       "怡君", "家豪", "雅婷", "宗翰", "欣怡", "承恩"};
constexpr std::string_view kLatinFamily[] = {"Doe", "Smith", "Müller", "García", "Kim", "Nguyen"};
constexpr std::string_view kLatinGiven[] = {"John", "Ann", "Zoë", "Luis", "Min-jun", "François"};
// "PREF;CELL" puts two parameters after TEL, while the 3.0 table's "WORK,VOICE" puts a comma list
// into one TYPE value.
constexpr std::string_view kTelTypes21[] = {"CELL", "HOME", "WORK", "FAX", "VOICE", "PREF;CELL"};
constexpr std::string_view kTelTypes30[] = {"CELL", "HOME", "WORK", "FAX", "VOICE", "WORK,VOICE"};
constexpr std::string_view kNotes[] = {"公司同事，週末聯絡", "大學同學，住在台中",
                                       "客戶，請找業務部", "鄰居，有事先傳訊息", "朋友的朋友"};
constexpr std::string_view kStreets[] = {"中山路一段1號", "忠孝東路四段216巷5弄3號",
                                         "民生路200號7樓", "Main St 12", "Rue de Rivoli 8"};
constexpr std::string_view kCities[] = {"台北市", "新北市",      "台中市",
                                        "高雄市", "Springfield", "Paris"};

// N is taken from the array type, so only real arrays can be passed, and each call uses exactly
// one draw.
template <std::size_t N>
std::string_view pick(qf::bench::Random& random, const std::string_view (&table)[N]) {
    return table[random.below(N)];
}

// Bytes at or above 0x80, '=' and ';' become '=' and two upper-case hex digits, so ';' (0x3B)
// becomes "=3B" and cannot be read as a field separator; each byte of a multi-byte UTF-8 character
// becomes three characters. No line is wrapped here.
void appendQuotedPrintable(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (c >= 0x80 || c == '=' || c == ';') {
            out += '=';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

// One draw picks the shape, then one draw is made per digit: ten digits starting "09", "+886 9"
// followed by two and then six digits, or "02-" followed by two groups of four.
void appendPhone(std::string& out, qf::bench::Random& random) {
    switch (random.below(3)) {
        case 0:
            out += "09";
            for (int i = 0; i < 8; ++i) out += static_cast<char>('0' + random.below(10));
            break;
        case 1:
            out += "+886 9";
            for (int i = 0; i < 2; ++i) out += static_cast<char>('0' + random.below(10));
            out += ' ';
            for (int i = 0; i < 6; ++i) out += static_cast<char>('0' + random.below(10));
            break;
        default:
            out += "02-";
            for (int i = 0; i < 4; ++i) out += static_cast<char>('0' + random.below(10));
            out += '-';
            for (int i = 0; i < 4; ++i) out += static_cast<char>('0' + random.below(10));
            break;
    }
}

// The card index is written after the given name in both N and FN, so no two cards share a name.
void appendCard21(std::string& out, qf::bench::Random& random, std::uint64_t index) {
    const std::string_view family = pick(random, kFamily);
    const std::string_view given = pick(random, kGiven);
    const std::string number = std::to_string(index);
    out += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
    appendQuotedPrintable(out, family);
    out += ';';
    appendQuotedPrintable(out, given);
    out += number;
    out += ";;;\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
    appendQuotedPrintable(out, family);
    appendQuotedPrintable(out, given);
    out += number;
    out += "\r\n";
    // Each card gets one to four telephones.
    const std::uint32_t phones = 1 + random.below(4);
    for (std::uint32_t i = 0; i < phones; ++i) {
        out += "TEL;";
        out += pick(random, kTelTypes21);
        out += ':';
        appendPhone(out, random);
        out += "\r\n";
    }
    // One card in three gets a note of two picks, joined by the quoted-printable soft line break
    // "=\r\n".
    if (random.below(3) == 0) {
        // A longer note with a quoted-printable soft line break.
        out += "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
        appendQuotedPrintable(out, pick(random, kNotes));
        out += "=\r\n";
        appendQuotedPrintable(out, pick(random, kNotes));
        out += "\r\n";
    }
    // One card in four gets a home address whose street and city are quoted-printable.
    if (random.below(4) == 0) {
        out += "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;";
        appendQuotedPrintable(out, pick(random, kStreets));
        out += ';';
        appendQuotedPrintable(out, pick(random, kCities));
        out += ";;100;\r\n";
    }
    out += "END:VCARD\r\n";
}

// The first draw decides the script of both names, so a family and a given name are never mixed
// between the Chinese and Latin tables.
void appendCard30(std::string& out, qf::bench::Random& random, std::uint64_t index) {
    const bool chinese = random.below(2) == 0;
    const std::string_view family = chinese ? pick(random, kFamily) : pick(random, kLatinFamily);
    const std::string_view given = chinese ? pick(random, kGiven) : pick(random, kLatinGiven);
    const std::string number = std::to_string(index);
    out += "BEGIN:VCARD\nVERSION:3.0\nN:";
    out += family;
    out += ';';
    out += given;
    out += number;
    out += ";;;\nFN:";
    out += given;
    out += number;
    out += ' ';
    out += family;
    out += '\n';
    // The ORG draw comes before the telephone count, so moving it changes every later draw of the
    // card.
    if (random.below(3) == 0) out += "ORG:Example Trading Co.\n";
    const std::uint32_t phones = 1 + random.below(4);
    for (std::uint32_t i = 0; i < phones; ++i) {
        out += "TEL;TYPE=";
        out += pick(random, kTelTypes30);
        out += ':';
        appendPhone(out, random);
        out += '\n';
    }
    // The e-mail address carries the index, so it differs on every card.
    if (random.below(2) == 0) {
        out += "EMAIL;TYPE=INTERNET:contact";
        out += number;
        out += "@example.com\n";
    }
    if (random.below(2) == 0) {
        out += "ADR;TYPE=HOME:;;";
        out += pick(random, kStreets);
        out += ';';
        out += pick(random, kCities);
        out += ";;100;台灣\n";
    }
    if (random.below(3) == 0) {
        // A note folded onto a second line, as RFC 2425 folding writes long lines.
        out += "NOTE:Met at the 2019 conference; prefers e-mail over calls and lives near t\n";
        // The leading space marks a continuation line, which an unfolding reader joins to the line
        // before it.
        out += " he station. ";
        out += pick(random, kNotes);
        out += '\n';
    }
    out += "END:VCARD\n";
}

// The long notes of the outside shape: a sentence or two of mixed Chinese and Latin text.
constexpr std::string_view kLongNotes[] = {
    "2019 年在台北的研討會認識，偏好用電子郵件聯絡，住在車站附近，週末不接電話。",
    "Met at the trade fair in Kaohsiung; orders twice a year, ask for the sales office first.",
    "大學同學，之後在新竹的科技公司上班，孩子兩個，生日是三月。寄卡片請用公司地址。",
    "Neighbour from the old flat on Zhongshan Road. Has a spare key; call before 9 pm only.",
    "客戶：請找業務部陳經理，發票寄到公司，統一編號另附。每月第一個星期一對帳。"};

// Text encoded quoted-printable with soft line breaks, so that no line passes 76 characters;
// first is how many characters the line already holds.
void appendQuotedPrintableLines(std::string& out, std::string_view text, std::size_t first) {
    static constexpr char hex[] = "0123456789ABCDEF";
    // The column counts the characters on the current line, starting from first.
    std::size_t column = first;
    for (unsigned char c : text) {
        // Control bytes below 0x20 are encoded too, so a line feed in the text cannot end a line.
        const bool encoded = c >= 0x80 || c == '=' || c == ';' || c < 0x20;
        const std::size_t width = encoded ? 3 : 1;
        // A soft break goes before any byte whose width would take the line past 75, leaving room
        // for the '=' that ends it. An =XY triple is never split, though the bytes of one UTF-8
        // character can fall on two lines. With the 45-character NOTE prefix, a note of three-byte
        // characters gets ten encoded bytes (30 characters) on its first line and 25 on each line
        // after.
        if (column + width > 75) {
            out += "=\r\n";
            column = 0;
        }
        if (encoded) {
            out += '=';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
        column += width;
    }
}

// A 3.0 content line folded with CR LF and a space before it passes 75 bytes, never inside a
// character.
void appendFolded(std::string& out, std::string_view line) {
    std::size_t column = 0;
    for (char c : line) {
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        // The column counts the bytes written on the line. A fold comes only before a byte that is
        // not a UTF-8 continuation byte (10xxxxxx), so no character is split. Since a character
        // has at most four bytes, a line holds at most 75 bytes before its CR LF.
        if (column >= 72 && !continuation) {
            out += "\r\n ";
            // After a fold the column starts at 1, counting the leading space.
            column = 1;
        }
        out += c;
        ++column;
    }
    out += "\r\n";
}

// Outside 2.1 cards get one or two telephones, and one card in two gets a note.
void appendOutsideCard21(std::string& out, qf::bench::Random& random, std::uint64_t index) {
    const std::string_view family = pick(random, kFamily);
    const std::string_view given = pick(random, kGiven);
    const std::string number = std::to_string(index);
    out += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
    appendQuotedPrintable(out, family);
    out += ';';
    appendQuotedPrintable(out, given);
    out += number;
    out += ";;;\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
    appendQuotedPrintable(out, family);
    appendQuotedPrintable(out, given);
    out += number;
    out += "\r\n";
    const std::uint32_t phones = 1 + random.below(2);
    for (std::uint32_t i = 0; i < phones; ++i) {
        out += "TEL;";
        out += pick(random, kTelTypes21);
        out += ':';
        appendPhone(out, random);
        out += "\r\n";
    }
    if (random.below(2) == 0) {
        const std::string_view prefix = "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
        out += prefix;
        // Passing the prefix length makes the first line count the prefix already written.
        appendQuotedPrintableLines(out, pick(random, kLongNotes), prefix.size());
        out += "\r\n";
    }
    out += "END:VCARD\r\n";
}

void appendOutsideCard30(std::string& out, qf::bench::Random& random, std::uint64_t index) {
    const bool chinese = random.below(2) == 0;
    const std::string_view family = chinese ? pick(random, kFamily) : pick(random, kLatinFamily);
    const std::string_view given = chinese ? pick(random, kGiven) : pick(random, kLatinGiven);
    const std::string number = std::to_string(index);
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:";
    out += family;
    out += ';';
    out += given;
    out += number;
    out += ";;;\r\nFN:";
    out += given;
    out += number;
    out += ' ';
    out += family;
    out += "\r\n";
    const std::uint32_t phones = 1 + random.below(2);
    for (std::uint32_t i = 0; i < phones; ++i) {
        out += "TEL;TYPE=";
        out += pick(random, kTelTypes30);
        out += ':';
        appendPhone(out, random);
        out += "\r\n";
    }
    if (random.below(2) == 0) {
        out += "EMAIL;TYPE=INTERNET:contact";
        out += number;
        out += "@example.com\r\n";
    }
    // The whole NOTE line is built first so that folding counts the "NOTE:" name among the first
    // line's bytes; every outside 3.0 card gets a note.
    std::string note = "NOTE:";
    note += pick(random, kLongNotes);
    appendFolded(out, note);
    out += "END:VCARD\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Dropping --outside from the arguments lets COUNT, OUTPUT and SEED keep the same positions
    // either way.
    const bool outside = argc > 1 && std::string_view(argv[1]) == "--outside";
    if (outside) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: generate_cards [--outside] COUNT OUTPUT [SEED]\n");
        return 2;
    }
    // strtoull gives 0 for text that is not a number, and a count of 0 writes an empty file.
    const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
    // This seed is used when none is given.
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 2026;
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::perror(argv[2]);
        return 1;
    }
    qf::bench::Random random(seed);
    std::string chunk;
    chunk.reserve(1 << 20);
    for (std::uint64_t i = 0; i < count; ++i) {
        // This draw comes before any draw of the card itself, so it is part of the fixed sequence
        // for a seed.
        const bool old = random.below(2) == 0;
        if (outside) {
            old ? appendOutsideCard21(chunk, random, i) : appendOutsideCard30(chunk, random, i);
        } else {
            old ? appendCard21(chunk, random, i) : appendCard30(chunk, random, i);
        }
        // The buffer is written once it passes 1 MiB less 4096 bytes, which is below its reserved
        // size, or after the last card; so it rarely grows and no card is left unwritten.
        if (chunk.size() > (1 << 20) - 4096 || i + 1 == count) {
            if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
                std::perror(argv[2]);
                return 1;
            }
            chunk.clear();
        }
    }
    // fclose's result is checked because the last buffered bytes are flushed there.
    return std::fclose(file) == 0 ? 0 : 1;
}
