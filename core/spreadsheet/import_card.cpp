#include "spreadsheet/import_card.h"

#include <array>

namespace qf {
namespace {

constexpr std::string_view kHead = "BEGIN:VCARD\nVERSION:2.1\n";
constexpr std::string_view kNameLabel = "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;";
constexpr std::string_view kNameTail = ";;;\n";
constexpr std::string_view kFullNameLabel = "FN:";
constexpr std::string_view kFullNameTail = "   , \n";
constexpr std::string_view kCellLabel = "TEL;CELL:";
constexpr std::string_view kWorkLabel = "TEL;WORK:";
constexpr std::string_view kHomeLabel = "TEL;HOME:";
constexpr std::string_view kMiddle =
    "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\n"
    "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;;;\n";
constexpr std::string_view kNoteLabel = "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
constexpr std::string_view kTail = "\nEND:VCARD\n";

using Field = ImportCard::Field;

// A note holding a line break (a cell's Alt+Enter) is written quoted-printable, as its line
// declares: written plain, the break would cut the NOTE line and the rest of the note would
// be lost. Every other note is written as it is.
bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool keptInQuotedPrintable(unsigned char c) { return c >= 0x21 && c <= 0x7E && c != '='; }

std::size_t noteSize(std::string_view note) {
    if (!holdsLineBreak(note)) return note.size();
    std::size_t size = 0;
    for (const unsigned char c : note) size += keptInQuotedPrintable(c) ? 1 : 3;
    return size;
}

void appendNote(std::string& out, std::string_view note) {
    if (!holdsLineBreak(note)) {
        out += note;
        return;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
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

constexpr std::array<Keyword, 5> kKeywords = {{
    {"名字", Field::name},
    {"手機", Field::mobile},
    {"公司", Field::work},
    {"住家", Field::home},
    {"備註", Field::note},
}};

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
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

std::size_t linesSize(std::string_view label, const std::vector<std::string>& values,
                      std::size_t count) {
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
    if (count == values.size()) values.emplace_back();
    values[count++].assign(value);
}

}  // namespace

ImportCard::Field ImportCard::fieldOfTitle(std::string_view title) {
    for (const Keyword& keyword : kKeywords) {
        if (title.find(keyword.text) != std::string_view::npos) return keyword.field;
    }
    const std::string_view bare = trimmed(title);
    for (const SynonymGroup& group : synonymGroups()) {
        for (const std::string_view synonym : group.chinese) {
            if (title.find(synonym) != std::string_view::npos) return group.field;
        }
        for (const std::string_view synonym : group.english) {
            if (equalsIgnoringAsciiCase(bare, synonym)) return group.field;
        }
    }
    return Field::none;
}

void ImportCard::clear() {
    name_.clear();
    mobileCount_ = workCount_ = homeCount_ = 0;
    note_.clear();
}

void ImportCard::add(Field field, std::string_view value) {
    // A zero byte (which a CSV cell may hold) stands for no character of a contact and would
    // go raw into a quoted-printable line: it is left out.
    std::string withoutZeros;
    if (value.find('\0') != std::string_view::npos) {
        for (const char c : value) {
            if (c != '\0') withoutZeros += c;
        }
        value = withoutZeros;
    }
    if (value.empty()) return;
    switch (field) {
        case Field::name:
            if (name_.empty()) name_.assign(value);
            break;
        case Field::mobile:
            addValue(mobile_, mobileCount_, value);
            break;
        case Field::work:
            addValue(work_, workCount_, value);
            break;
        case Field::home:
            addValue(home_, homeCount_, value);
            break;
        case Field::note:
            note_.insert(0, value);
            break;
        case Field::none:
            break;
    }
}

std::size_t ImportCard::textSize() const {
    return kHead.size() + kNameLabel.size() + name_.size() + kNameTail.size() +
           kFullNameLabel.size() + name_.size() + kFullNameTail.size() +
           linesSize(kCellLabel, mobile_, mobileCount_) + linesSize(kWorkLabel, work_, workCount_) +
           linesSize(kHomeLabel, home_, homeCount_) + kMiddle.size() + kNoteLabel.size() +
           noteSize(note_) + kTail.size();
}

void ImportCard::appendTo(std::string& out) const {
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

}  // namespace qf
