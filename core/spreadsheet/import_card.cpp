/*
 * Reads contact rows into vCard 2.1 text. columnOfTitle maps each column title to a Field, an
 * index and type words, trying keywords, synonyms, named columns, numbered Google or Outlook
 * columns and trailing numbers in that order. Per row, clear runs first, then add for each cell,
 * then textSize and appendTo. A card holding only a name, the three kinds of telephone and a note
 * uses the fixed template lines and reuses its strings. Any other field sets more_, and output
 * then comes from text(), which builds the full card and pairs values with type columns by index.
 */
#include "spreadsheet/import_card.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace qf {
namespace {

constexpr std::string_view kHead = "BEGIN:VCARD\nVERSION:2.1\n";
// The name goes whole into the second piece of N (the given name) with the family piece empty;
// kNameTail closes the other three pieces.
constexpr std::string_view kNameLabel = "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;";
constexpr std::string_view kNameTail = ";;;\n";
constexpr std::string_view kFullNameLabel = "FN:";
constexpr std::string_view kFullNameTail = "\n";
constexpr std::string_view kCellLabel = "TEL;CELL:";
constexpr std::string_view kWorkLabel = "TEL;WORK:";
constexpr std::string_view kHomeLabel = "TEL;HOME:";
// The template always carries an ORG line and a home ADR line, empty when the row has no such
// data.
constexpr std::string_view kMiddle =
    "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\n"
    "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;;;\n";
constexpr std::string_view kNoteLabel = "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
constexpr std::string_view kTail = "\nEND:VCARD\n";

using Field = ImportCard::Field;

// A note holding a line break (a cell's Alt+Enter) is written quoted-printable, as its line
// declares: written plain, the break would cut the NOTE line and the rest of the note would
// be lost. So is a note that a reader of quoted-printable would read otherwise: one holding
// "=" and two hexadecimal digits, or ending in "=" or a blank. Every other note is written
// as it is.
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool needsEncoding(std::string_view text) {
    if (text.find_first_of("\r\n") != std::string_view::npos) return true;
    // A trailing blank or '=' would read differently to a quoted-printable reader, so such a note
    // is encoded too.
    if (text.ends_with(' ') || text.ends_with('\t') || text.ends_with('=')) return true;
    for (std::size_t at = text.find('='); at != std::string_view::npos;
         at = text.find('=', at + 1)) {
        // "a=3D" must be encoded. "a=3" need not, as the '=' lacks two following characters.
        if (at + 2 < text.size() && isHexDigit(text[at + 1]) && isHexDigit(text[at + 2]))
            return true;
    }
    return false;
}

bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Printable ASCII other than '=' stays as it is. Space, tab, control bytes and every byte of a
// multi-byte UTF-8 character become =XX.
bool keptInQuotedPrintable(unsigned char c) { return c >= 0x21 && c <= 0x7E && c != '='; }

std::size_t noteSize(std::string_view note) {
    // This must match appendNote byte for byte, because textSize relies on it. For example, "a\nb"
    // gives 5, for "a=0Ab".
    if (!needsEncoding(note)) return note.size();
    std::size_t size = 0;
    for (const unsigned char c : note) size += keptInQuotedPrintable(c) ? 1 : 3;
    return size;
}

void appendNote(std::string& out, std::string_view note) {
    if (!needsEncoding(note)) {
        out += note;
        return;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    // No soft line breaks are written, so a long note stays on one line. "é" (C3 A9 in UTF-8)
    // becomes "=C3=A9".
    for (const unsigned char c : note) {
        if (keptInQuotedPrintable(c)) {
            out += static_cast<char>(c);
        } else {
            out += '=';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

struct Keyword {
    std::string_view text;
    Field field;
};

// These are matched as substrings of the untrimmed title, before anything else, so a keyword
// anywhere in a title decides its field.
constexpr std::array<Keyword, 5> kKeywords = {{
    {"名字", Field::name},
    {"手機", Field::mobile},
    {"公司", Field::work},
    {"住家", Field::home},
    {"備註", Field::note},
}};

// Groups are tried in order and the first match wins. Chinese words match as substrings of the
// untrimmed title; English words must equal the trimmed title.
struct SynonymGroup {
    std::vector<std::string_view> chinese;  // the title contains one
    std::vector<std::string_view> english;  // the trimmed title equals one, case aside
    Field field;
};

const std::vector<SynonymGroup>& synonymGroups() {
    static const std::vector<SynonymGroup> groups = {
        {{"姓名", "名稱", "名称", "聯絡人", "联系人"},
         {"name", "full name", "display name", "contact"},
         Field::name},
        {{"辦公", "办公", "單位", "单位"},
         {"work", "work phone", "office", "office phone", "business phone"},
         Field::work},
        {{"家庭", "宅"}, {"home", "home phone"}, Field::home},
        {{"备注", "備考", "说明", "說明"},
         {"note", "notes", "remark", "remarks", "memo", "comment", "comments"},
         Field::note},
        {{"手机", "行動", "行动", "移動", "移动"},
         {"mobile", "mobile phone", "cell", "cell phone"},
         Field::mobile},
        {{"電話", "电话"}, {"phone", "telephone", "tel", "phone number"}, Field::mobile},
    };
    return groups;
}

std::string_view trimmed(std::string_view text) {
    // Only ASCII white space is trimmed; other spaces stay in the text.
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        // Only a is lowered, so b must already be lower case, as every English synonym is.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

std::size_t linesSize(std::string_view label, const std::vector<std::string>& values,
                      std::size_t count) {
    // With no numbers the label is still written once, as "TEL;CELL:\n", matching appendLines.
    if (count == 0) return label.size() + 1;
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) size += label.size() + values[i].size() + 1;
    return size;
}

void appendLines(std::string& out, std::string_view label, const std::vector<std::string>& values,
                 std::size_t count) {
    if (count == 0) {
        out += label;
        out += '\n';
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        out += label;
        out += values[i];
        out += '\n';
    }
}

// Appends value to the first count entries of values, reusing the strings kept from earlier
// cards so that a row allocates nothing in the usual case.
void addValue(std::vector<std::string>& values, std::size_t& count, std::string_view value) {
    // count marks the strings in use; strings past it are kept for the next card and overwritten
    // in place.
    if (count == values.size()) values.emplace_back();
    values[count++].assign(value);
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

using Column = ImportCard::Column;

struct NamedColumn {
    std::string_view title;  // lower case
    Field field;
    // The vCard type words the column's values get, such as "FAX" or "WORK;FAX"; empty leaves the
    // type to a type column or the default.
    std::string_view type = {};
};

// The titles of the other fields, and the columns of Outlook's CSV export, compared in lower
// case with the trimmed title.
const std::vector<NamedColumn>& namedColumns() {
    // Each entry must equal the trimmed title after lower-casing. These are tried after the
    // keywords and synonyms, so a title those catch never reaches here.
    static const std::vector<NamedColumn> columns = {
        {"given name", Field::given},
        {"first name", Field::given},
        {"family name", Field::family},
        {"last name", Field::family},
        {"surname", Field::family},
        {"additional name", Field::middle},
        {"middle name", Field::middle},
        {"name prefix", Field::prefix},
        {"title", Field::prefix},  // Outlook's "Mr.", "Dr."; its job title is "Job Title"
        {"name suffix", Field::suffix},
        {"suffix", Field::suffix},
        {"nickname", Field::nickname},
        {"暱稱", Field::nickname},
        {"昵称", Field::nickname},
        {"e-mail", Field::email},
        {"email", Field::email},
        {"e-mail address", Field::email},
        {"email address", Field::email},
        {"電子郵件", Field::email},
        {"电子邮件", Field::email},
        {"電郵", Field::email},
        {"电邮", Field::email},
        {"電子信箱", Field::email},
        {"邮箱", Field::email},
        {"e-mail type", Field::ignored},
        {"e-mail display name", Field::ignored},
        {"address", Field::address},
        {"地址", Field::address},
        {"住址", Field::address},
        {"home address", Field::address, "HOME"},
        {"work address", Field::address, "WORK"},
        {"business address", Field::address, "WORK"},
        {"company", Field::organization},
        {"organization", Field::organization},
        {"organisation", Field::organization},
        {"organization name", Field::organization},
        {"機構", Field::organization},
        {"机构", Field::organization},
        {"department", Field::department},
        {"organization department", Field::department},
        {"部門", Field::department},
        {"部门", Field::department},
        {"job title", Field::jobTitle},
        {"organization title", Field::jobTitle},
        {"職稱", Field::jobTitle},
        {"职称", Field::jobTitle},
        {"birthday", Field::birthday},
        {"生日", Field::birthday},
        {"website", Field::url},
        {"web site", Field::url},
        {"web page", Field::url},
        {"url", Field::url},
        {"網站", Field::url},
        {"网站", Field::url},
        {"labels", Field::groups},
        {"group membership", Field::groups},
        {"categories", Field::groups},
        {"groups", Field::groups},
        {"群組", Field::groups},
        {"群组", Field::groups},
        {"photo", Field::photo},
        {"照片", Field::photo},
        {"fax", Field::phone, "FAX"},
        {"傳真", Field::phone, "FAX"},
        {"传真", Field::phone, "FAX"},
        {"pager", Field::phone, "PAGER"},
        {"呼叫器", Field::phone, "PAGER"},
        {"寻呼机", Field::phone, "PAGER"},
        {"business fax", Field::phone, "WORK;FAX"},
        {"home fax", Field::phone, "HOME;FAX"},
        {"other fax", Field::phone, "FAX"},
        {"primary phone", Field::phone, "PREF;VOICE"},
        {"company main phone", Field::phone, "WORK;PREF"},
        {"other phone", Field::phone, "VOICE"},
        {"car phone", Field::phone, "CAR"},
        {"isdn", Field::phone, "ISDN"},
        {"assistant's phone", Field::phone, "VOICE"},
        {"callback", Field::phone, "VOICE"},
        {"radio phone", Field::phone, "VOICE"},
        {"tty/tdd phone", Field::phone, "VOICE"},
        {"home phone 2", Field::home},
        {"business phone 2", Field::work},
    };
    return columns;
}

// Outlook's address columns: "Home Street", "Business City", "Other Address PO Box", ...
Column outlookAddressColumn(std::string_view title) {
    struct Kind {
        std::string_view word;
        std::uint16_t index;
        std::string_view type;
    };
    static constexpr std::array<Kind, 3> kinds = {{
        {"home ", 1001, "HOME"},
        {"business ", 1002, "WORK"},
        {"other ", 1003, ""},
    }};
    struct Part {
        std::string_view words;
        Field field;
    };
    static constexpr std::array<Part, 9> parts = {{
        {"street", Field::street},
        {"street 2", Field::street},
        {"street 3", Field::street},
        {"city", Field::locality},
        {"state", Field::region},
        {"postal code", Field::postcode},
        {"country/region", Field::country},
        {"country", Field::country},
        {"address po box", Field::pobox},
    }};
    // The title is already lower case. "business city" gives locality with index 1002 and type
    // WORK; "other street 2" gives street with index 1003 and no type.
    for (const Kind& kind : kinds) {
        if (!title.starts_with(kind.word)) continue;
        const std::string_view rest = title.substr(kind.word.size());
        for (const Part& part : parts) {
            if (rest == part.words) return {part.field, kind.index, kind.type};
        }
    }
    return {};
}

// Google's numbered columns: "Phone 1 - Type", "E-mail 2 - Value", "Address 1 - City", ...;
// and Outlook's "E-mail 2 Address".
Column numberedColumn(std::string_view title) {
    // "phone 1 - type" splits into head "phone 1" and part "type".
    const std::size_t dash = title.find(" - ");
    std::string_view head = dash == std::string_view::npos ? title : title.substr(0, dash);
    std::string_view part = dash == std::string_view::npos ? "" : title.substr(dash + 3);
    if (dash == std::string_view::npos) {
        // "e-mail 2 address", "e-mail 3 type", "e-mail 2 display name"
        if (!title.starts_with("e-mail ")) return {};
        // The search starts after "e-mail ", so for "e-mail 2 address" it finds the space after
        // the number, giving head "e-mail 2" and part "address".
        const std::size_t space = title.find(' ', 7);
        if (space == std::string_view::npos) return {};
        head = title.substr(0, space);
        part = title.substr(space + 1);
    }
    const std::size_t space = head.rfind(' ');
    if (space == std::string_view::npos) return {};
    const std::string_view kind = head.substr(0, space);
    const std::string_view digits = head.substr(space + 1);
    std::uint16_t index = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The number must be the whole word and fit in 16 bits. "phone x - value" and "phone 70000 -
    // value" give no column.
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()) return {};
    const bool type = part == "type" || part == "label";
    if (kind == "phone") {
        if (type) return {Field::phoneType, index, {}};
        if (part == "value") return {Field::phone, index, {}};
    } else if (kind == "e-mail" || kind == "email") {
        if (type)
            return {dash == std::string_view::npos ? Field::ignored : Field::emailType, index, {}};
        if (part == "value" || part == "address") return {Field::email, index, {}};
        if (part == "display name") return {Field::ignored, index, {}};
    } else if (kind == "address") {
        if (type) return {Field::addressType, index, {}};
        static constexpr std::array<std::pair<std::string_view, Field>, 8> parts = {{
            {"formatted", Field::address},
            {"street", Field::street},
            {"city", Field::locality},
            {"po box", Field::pobox},
            {"region", Field::region},
            {"postal code", Field::postcode},
            {"country", Field::country},
            {"extended address", Field::extended},
        }};
        for (const auto& [words, field] : parts) {
            if (part == words) return {field, index, {}};
        }
    } else if (kind == "organization") {
        if (part == "name") return {Field::organization, index, {}};
        if (part == "title") return {Field::jobTitle, index, {}};
        if (part == "department") return {Field::department, index, {}};
        if (type) return {Field::ignored, index, {}};
    } else if (kind == "website") {
        if (part == "value") return {Field::url, index, {}};
        if (type) return {Field::ignored, index, {}};
    }
    return {};
}

// The values of a cell that holds several, as Google writes them: "a ::: b".
template <typename Each>
void forEachValue(std::string_view value, Each each) {
    for (;;) {
        // "a ::: b ::: " gives "a" and "b"; each value is trimmed, and empty ones are skipped.
        const std::size_t split = value.find(" ::: ");
        const std::string_view one = trimmed(value.substr(0, split));
        if (!one.empty()) each(one);
        if (split == std::string_view::npos) return;
        value.remove_prefix(split + 5);
    }
}

// The numbers of a telephone cell: one per line. A cell may list several numbers on lines of
// their own, and a line break inside a TEL line would end it; a cell on one line is one
// number, exactly as written. Lines with nothing but white space hold no number.
template <typename Each>
void forEachNumber(std::string_view value, Each each) {
    if (value.find_first_of("\r\n") == std::string_view::npos) {
        // A one-line value is passed whole and untrimmed.
        each(value);
        return;
    }
    for (;;) {
        const std::size_t end = value.find_first_of("\r\n");
        const std::string_view line = value.substr(0, end);
        // A CRLF leaves an empty line between its two bytes, which this skips. "123\r\n456" gives
        // "123" and "456", each untrimmed.
        if (!trimmed(line).empty()) each(line);
        if (end == std::string_view::npos) return;
        value.remove_prefix(end + 1);
    }
}

// The vCard type words of a telephone's type as address books name it.
std::string phoneTypeOf(std::string_view words) {
    std::string type = lowerAscii(trimmed(words));
    // "* Mobile" gives CELL. Words not listed below give VOICE.
    if (type.starts_with("* ")) type.erase(0, 2);  // Google's mark of the main one
    if (type == "mobile" || type == "cell" || type == "手機" || type == "手机") return "CELL";
    if (type == "home" || type == "住家") return "HOME";
    if (type == "work" || type == "公司") return "WORK";
    if (type == "home fax") return "HOME;FAX";
    if (type == "work fax") return "WORK;FAX";
    if (type == "fax" || type == "other fax") return "FAX";
    if (type == "pager") return "PAGER";
    return "VOICE";
}

// HOME or WORK for an e-mail or address type so named; empty for any other.
std::string placeTypeOf(std::string_view words) {
    std::string type = lowerAscii(trimmed(words));
    if (type.starts_with("* ")) type.erase(0, 2);
    if (type == "home") return "HOME";
    if (type == "work") return "WORK";
    return {};
}

// A birthday as vCard writes it: "1990-05-17" and "--05-17" as they are; "5/17/1990" (the
// month first, as Outlook writes it, unless the first number cannot be one) as "1990-05-17";
// Outlook's "0/0/00" for none as nothing; anything else as it is.
std::string birthdayOf(std::string_view value) {
    int parts[3] = {0, 0, 0};
    std::size_t count = 0;
    const char* at = value.data();
    const char* const end = at + value.size();
    while (count < 3 && at < end) {
        // std::from_chars accepts a leading minus, so "1990-05-17" reads as 1990, -5 and -17. The
        // range check below then returns it as it is.
        const auto parsed = std::from_chars(at, end, parts[count]);
        if (parsed.ec != std::errc()) break;
        ++count;
        at = parsed.ptr;
        // Only '/' is stepped over between numbers; any other character stops the reading unless
        // it begins a number.
        if (at < end && *at == '/' && count < 3) ++at;
    }
    if (count != 3 || at != end) return std::string(value);
    if (parts[0] == 0 && parts[1] == 0) return {};
    int month = parts[0], day = parts[1];
    // "17/5/90": 17 cannot be a month, so the day and month swap, giving month 5 and day 17.
    if (month > 12) std::swap(month, day);
    int year = parts[2];
    // Two-digit years below 50 fall in the 2000s and the rest in the 1900s: "1/2/30" gives
    // "2030-01-02" and "5/17/90" gives "1990-05-17".
    if (year < 100) year += year < 50 ? 2000 : 1900;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || year > 9999) {
        return std::string(value);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

bool isAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One property line in vCard 2.1: a value holding a line break quoted-printable, one beyond
// ASCII with its character set.
void appendProperty(std::string& out, std::string_view head, std::string_view value) {
    out += head;
    // A value with a line break gets quoted-printable; otherwise a value beyond ASCII gets
    // ";CHARSET=UTF-8" and is written raw. "Café" under TITLE gives "TITLE;CHARSET=UTF-8:Café".
    if (holdsLineBreak(value)) {
        out += ";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
        appendNote(out, value);
    } else {
        out += isAsciiText(value) ? ":" : ";CHARSET=UTF-8:";
        out += value;
    }
    out += '\n';
}

// A piece of a structured value: its ";" escaped.
std::string piece(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Only ';' is escaped, so a piece cannot split the structured value.
        if (c == ';') out += '\\';
        out += c;
    }
    return out;
}

// True for a name written in Chinese, Japanese or Korean letters alone (no Latin letter).
bool isCjkName(std::string_view text) {
    bool cjk = false;
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return false;
        // UTF-8 lead bytes from 0xE3 up start characters from U+3000 on, where the CJK scripts
        // lie. Continuation bytes stay below 0xE3 and are not counted.
        if (static_cast<unsigned char>(c) >= 0xE3) cjk = true;
    }
    return cjk;
}

}  // namespace

// The order of the checks decides titles that match more than one rule. A title containing both 公司
// and 電話 meets the keyword 公司 first and becomes work, not mobile.
ImportCard::Column ImportCard::columnOfTitle(std::string_view title) {
    for (const Keyword& keyword : kKeywords) {
        if (title.find(keyword.text) != std::string_view::npos) return {keyword.field, 0, {}};
    }
    // Keywords and Chinese synonyms are searched in the raw title, while English synonyms and
    // named columns compare against the trimmed one.
    const std::string_view bare = trimmed(title);
    for (const SynonymGroup& group : synonymGroups()) {
        for (const std::string_view synonym : group.chinese) {
            if (title.find(synonym) != std::string_view::npos) return {group.field, 0, {}};
        }
        for (const std::string_view synonym : group.english) {
            if (equalsIgnoringAsciiCase(bare, synonym)) return {group.field, 0, {}};
        }
    }
    const std::string lower = lowerAscii(bare);
    for (const NamedColumn& named : namedColumns()) {
        if (lower == named.title) return {named.field, 0, named.type};
    }
    // The numbered and Outlook address patterns are matched in lower case, like the named columns.
    if (const Column column = numberedColumn(lower); column.field != Field::none) return column;
    if (const Column column = outlookAddressColumn(lower); column.field != Field::none)
        return column;
    // A further column of telephones of a kind, as the export titles them: "Mobile 2",
    // "Fax 3".
    const std::size_t space = bare.find_last_of(' ');
    if (space != std::string_view::npos && space + 1 < bare.size() &&
        bare.find_first_not_of("0123456789", space + 1) == std::string_view::npos) {
        // "Mobile 2" retries as "Mobile", and "Fax 3" as "Fax" (phone with type FAX). A retry
        // giving a non-telephone field, as "Email 2" does, gives no column. The returned index is
        // the retry's, 0.
        const Column column = columnOfTitle(bare.substr(0, space));
        if (column.field == Field::mobile || column.field == Field::work ||
            column.field == Field::home || column.field == Field::phone)
            return column;
    }
    return {};
}

void ImportCard::clear() {
    name_.clear();
    mobileCount_ = workCount_ = homeCount_ = 0;
    note_.clear();
    // Every field other than the name, the three telephone lists and the note is set only by a
    // case of add that also sets more_, so those fields need clearing only when more_ is set.
    if (!more_) return;
    more_ = false;
    for (std::string* text : {&given_, &family_, &middle_, &prefix_, &suffix_, &nickname_,
                              &organization_, &department_, &jobTitle_, &birthday_, &photo_}) {
        text->clear();
    }
    phones_.clear();
    emails_.clear();
    types_.clear();
    addressParts_.clear();
    urls_.clear();
    groups_.clear();
}

void ImportCard::add(const Column& column, std::string_view value) {
    // A zero byte (which a CSV cell may hold) stands for no character of a contact and would
    // go raw into a quoted-printable line: it is left out.
    std::string withoutZeros;
    // The copy is made only when a zero byte is present, so the usual value is not copied.
    if (value.find('\0') != std::string_view::npos) {
        for (const char c : value) {
            if (c != '\0') withoutZeros += c;
        }
        value = withoutZeros;
    }
    // An empty value, or one made only of zero bytes, adds nothing and leaves more_ unchanged.
    if (value.empty()) return;
    const auto setOnce = [&](std::string& field) {
        more_ = true;
        // The first column with a non-blank value wins. A value of blanks alone leaves the field
        // empty for a later column to fill.
        if (field.empty()) field.assign(trimmed(value));
    };
    switch (column.field) {
        case Field::name:
            // The name is kept untrimmed, and the first name column with a value wins.
            if (name_.empty()) name_.assign(value);
            break;
        case Field::mobile:
            // Each line of the cell becomes one mobile number; the template's fields do not set
            // more_.
            forEachNumber(value,
                          [&](std::string_view one) { addValue(mobile_, mobileCount_, one); });
            break;
        case Field::work:
            forEachNumber(value, [&](std::string_view one) { addValue(work_, workCount_, one); });
            break;
        case Field::home:
            forEachNumber(value, [&](std::string_view one) { addValue(home_, homeCount_, one); });
            break;
        case Field::note:
            note_.insert(0, value);
            break;
        case Field::given:
            setOnce(given_);
            break;
        case Field::family:
            setOnce(family_);
            break;
        case Field::middle:
            setOnce(middle_);
            break;
        case Field::prefix:
            setOnce(prefix_);
            break;
        case Field::suffix:
            setOnce(suffix_);
            break;
        case Field::nickname:
            setOnce(nickname_);
            break;
        case Field::organization:
            setOnce(organization_);
            break;
        case Field::department:
            setOnce(department_);
            break;
        case Field::jobTitle:
            setOnce(jobTitle_);
            break;
        case Field::photo:
            setOnce(photo_);
            break;
        case Field::birthday:
            more_ = true;
            if (birthday_.empty()) birthday_ = birthdayOf(trimmed(value));
            break;
        case Field::phone:
        case Field::email:
            more_ = true;
            forEachValue(value, [&](std::string_view one) {
                if (column.field == Field::email) {
                    // The column's index and type are kept so that typeOf can pair the e-mail with
                    // a type column of the same number.
                    emails_.push_back({column.index, std::string(column.type), std::string(one)});
                    return;
                }
                forEachNumber(one, [&](std::string_view number) {
                    phones_.push_back(
                        {column.index, std::string(column.type), std::string(trimmed(number))});
                });
            });
            break;
        case Field::phoneType:
        case Field::emailType:
        case Field::addressType:
            more_ = true;
            // Type words are stored raw and matched by index only when writing, so a type column
            // may come before or after its value column.
            types_.push_back({column.field, column.index, std::string(value)});
            break;
        case Field::address:
        case Field::street:
        case Field::locality:
        case Field::region:
        case Field::postcode:
        case Field::country:
        case Field::pobox:
        case Field::extended:
            more_ = true;
            // Parts are kept in column order; text() groups them by index into addresses.
            addressParts_.push_back({column.index, std::string(column.type), column.field,
                                     std::string(trimmed(value))});
            break;
        case Field::url:
            more_ = true;
            forEachValue(value, [&](std::string_view one) { urls_.emplace_back(one); });
            break;
        case Field::groups:
            more_ = true;
            forEachValue(value, [&](std::string_view list) {
                // Outlook separates its categories with ";"; Google's own groups ("* starred")
                // are no groups of the contact's.
                for (std::size_t at = 0; at <= list.size();) {
                    const std::size_t end = std::min(list.find(';', at), list.size());
                    const std::string_view group = trimmed(list.substr(at, end - at));
                    if (!group.empty() && !group.starts_with("* ")) groups_.emplace_back(group);
                    at = end + 1;
                }
            });
            break;
        case Field::ignored:
        case Field::none:
            break;
    }
}

std::string ImportCard::typeOf(Field typeField, const Typed& value) const {
    // A type fixed by the column itself, such as FAX, wins over any type column.
    if (!value.type.empty()) return value.type;
    for (const TypeOf& type : types_) {
        if (type.field != typeField || type.index != value.index) continue;
        // The first type column with the same field and number decides. "Phone 1 - Type" reading
        // "Mobile" makes "Phone 1 - Value" a CELL number.
        return typeField == Field::phoneType ? phoneTypeOf(type.words) : placeTypeOf(type.words);
    }
    // A telephone without any type is VOICE; an e-mail or address without one gets no type word.
    return typeField == Field::phoneType ? "VOICE" : "";
}

std::size_t ImportCard::textSize() const {
    // For a card beyond the template, the whole text is built just to measure it.
    if (more_) return text().size();
    // These terms must match appendTo piece for piece, or the size reported would differ from the
    // text written.
    return kHead.size() + kNameLabel.size() + name_.size() + kNameTail.size() +
           kFullNameLabel.size() + name_.size() + kFullNameTail.size() +
           linesSize(kCellLabel, mobile_, mobileCount_) + linesSize(kWorkLabel, work_, workCount_) +
           linesSize(kHomeLabel, home_, homeCount_) + kMiddle.size() + kNoteLabel.size() +
           noteSize(note_) + kTail.size();
}

void ImportCard::appendTo(std::string& out) const {
    if (more_) {
        out += text();
        return;
    }
    out += kHead;
    out += kNameLabel;
    out += name_;
    out += kNameTail;
    out += kFullNameLabel;
    out += name_;
    out += kFullNameTail;
    appendLines(out, kCellLabel, mobile_, mobileCount_);
    appendLines(out, kWorkLabel, work_, workCount_);
    appendLines(out, kHomeLabel, home_, homeCount_);
    out += kMiddle;
    out += kNoteLabel;
    appendNote(out, note_);
    out += kTail;
}

// The card of a row with fields beyond Quillfold's own table: the template's lines in their
// order, the name structured when its parts were given, each other field a line of its own.
std::string ImportCard::text() const {
    std::string out(kHead);
    // Any name part switches to a structured N line and a formatted FN; otherwise the template's
    // two name lines carry name_.
    const bool structured = !given_.empty() || !family_.empty() || !middle_.empty() ||
                            !prefix_.empty() || !suffix_.empty();
    if (structured) {
        std::string formatted = name_;
        if (formatted.empty()) {
            // A name in CJK letters alone joins family, middle and given with no spaces. Other
            // names join prefix, given, middle, family and suffix with single spaces: given "A"
            // and family "B" give "A B".
            if (isCjkName(family_ + given_ + middle_)) {
                formatted = family_ + middle_ + given_;
            } else {
                for (const std::string* part : {&prefix_, &given_, &middle_, &family_, &suffix_}) {
                    if (part->empty()) continue;
                    if (!formatted.empty()) formatted += ' ';
                    formatted += *part;
                }
            }
        }
        // The pieces go in vCard order: family, given, middle, prefix, suffix.
        appendProperty(out, "N",
                       piece(family_) + ";" + piece(given_) + ";" + piece(middle_) + ";" +
                           piece(prefix_) + ";" + piece(suffix_));
        appendProperty(out, "FN", formatted);
    } else {
        out += kNameLabel;
        out += name_;
        out += kNameTail;
        out += kFullNameLabel;
        out += name_;
        out += kFullNameTail;
    }
    if (!nickname_.empty()) appendProperty(out, "NICKNAME", nickname_);

    // Telephones of the template's three kinds join their lines; the others follow them.
    std::vector<std::string> mobile(mobile_.begin(), mobile_.begin() + mobileCount_);
    std::vector<std::string> work(work_.begin(), work_.begin() + workCount_);
    std::vector<std::string> home(home_.begin(), home_.begin() + homeCount_);
    std::vector<std::pair<std::string, std::string>> others;
    for (const Typed& phone : phones_) {
        const std::string type = typeOf(Field::phoneType, phone);
        if (type == "CELL") {
            mobile.push_back(phone.value);
        } else if (type == "WORK") {
            work.push_back(phone.value);
        } else if (type == "HOME") {
            home.push_back(phone.value);
        } else {
            others.emplace_back(type, phone.value);
        }
    }
    // An empty list still writes the bare label line, keeping the template's three TEL lines.
    appendLines(out, kCellLabel, mobile, mobile.size());
    appendLines(out, kWorkLabel, work, work.size());
    appendLines(out, kHomeLabel, home, home.size());
    for (const auto& [type, number] : others) {
        // Other types are written as "TEL;FAX:123", with the number as it stands.
        out += "TEL;" + type + ":" + number + "\n";
    }
    for (const Typed& email : emails_) {
        const std::string type = typeOf(Field::emailType, email);
        appendProperty(out, type.empty() ? "EMAIL;INTERNET" : "EMAIL;INTERNET;" + type,
                       email.value);
    }

    if (organization_.empty() && department_.empty()) {
        // With no organization or department, the template's empty ORG line is kept.
        out += "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\n";
    } else {
        appendProperty(out, "ORG",
                       department_.empty() ? piece(organization_)
                                           : piece(organization_) + ";" + piece(department_));
    }
    if (!jobTitle_.empty()) appendProperty(out, "TITLE", jobTitle_);

    // Addresses by their number, in the order of their first part; the first one of the home
    // fills the template's line.
    std::vector<std::uint16_t> order;
    for (const AddressPart& part : addressParts_) {
        // Addresses come out in the order their numbers first appear among the columns.
        if (std::find(order.begin(), order.end(), part.index) == order.end()) {
            order.push_back(part.index);
        }
    }
    bool homeWritten = false;
    std::string addresses;
    for (const std::uint16_t index : order) {
        std::string type;
        std::string formatted, pobox, extended, street, locality, region, postcode, country;
        for (const AddressPart& part : addressParts_) {
            if (part.index != index) continue;
            if (!part.type.empty()) type = part.type;
            std::string* into = nullptr;
            switch (part.field) {
                case Field::address:
                    into = &formatted;
                    break;
                case Field::pobox:
                    into = &pobox;
                    break;
                case Field::extended:
                    into = &extended;
                    break;
                case Field::street:
                    into = &street;
                    break;
                case Field::locality:
                    into = &locality;
                    break;
                case Field::region:
                    into = &region;
                    break;
                case Field::postcode:
                    into = &postcode;
                    break;
                case Field::country:
                    into = &country;
                    break;
                default:
                    break;
            }
            if (!into) continue;
            // Several parts of one kind under one number join with ", ".
            if (!into->empty()) *into += ", ";  // Outlook's "Street 2" and "Street 3"
            *into += part.value;
        }
        for (const TypeOf& typed : types_) {
            if (typed.field == Field::addressType && typed.index == index) {
                // A type column for the address overrides the type from its columns; when several
                // match, the last one decides.
                type = placeTypeOf(typed.words);
            }
        }
        // A whole address in one text stands in the street's piece.
        if (street.empty() && pobox.empty() && extended.empty() && locality.empty() &&
            region.empty() && postcode.empty() && country.empty()) {
            street = formatted;
        }
        // The ADR pieces go in vCard order: PO box, extended, street, locality, region, postcode,
        // country.
        const std::string value = piece(pobox) + ";" + piece(extended) + ";" + piece(street) + ";" +
                                  piece(locality) + ";" + piece(region) + ";" + piece(postcode) +
                                  ";" + piece(country);
        // The first home address takes the place of the template's home line; all other addresses
        // follow it.
        if (type == "HOME" && !homeWritten) {
            homeWritten = true;
            appendProperty(out, "ADR;HOME", value);
        } else {
            appendProperty(addresses, type.empty() ? "ADR" : "ADR;" + type, value);
        }
    }
    // Without a home address, the template's empty home line is written in its place.
    if (!homeWritten) out += "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;;;\n";
    out += addresses;

    if (!birthday_.empty()) appendProperty(out, "BDAY", birthday_);
    for (const std::string& url : urls_) appendProperty(out, "URL", url);
    if (!groups_.empty()) {
        std::string list;
        for (const std::string& group : groups_) {
            if (!list.empty()) list += ',';
            for (const char c : group) {
                // A comma inside a group name is escaped, because commas separate the categories.
                if (c == ',') list += '\\';
                list += c;
            }
        }
        appendProperty(out, "CATEGORIES", list);
    }
    if (!photo_.empty()) appendProperty(out, "PHOTO;VALUE=URL", photo_);
    // The note is written last under the template's quoted-printable label, encoded only when
    // needsEncoding asks for it.
    out += kNoteLabel;
    appendNote(out, note_);
    out += kTail;
    return out;
}

}  // namespace qf
