// Builds a card record from arbitrary text, then runs every read and edit operation on it
// with arguments the fuzzer chooses. The record must never throw, every lineIndex it hands
// out must be accepted by modifyPhone, a number written there must leave every telephone
// line before it where it was, and an edit of one property must leave the text before it
// as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_details.h"
#include "card/simple_vcard_parser.h"
#include "log.h"

namespace {

// Splits the input into a few fields at "\x01" separators: the card text and the arguments.
struct Fields {
    std::string_view parts[5];
};

Fields split(std::string_view data) {
    Fields f;
    for (std::string_view& part : f.parts) {
        const std::size_t at = data.find('\x01');
        part = data.substr(0, at);
        data = at == std::string_view::npos ? std::string_view() : data.substr(at + 1);
    }
    return f;
}

void check(bool condition) {
    if (!condition) std::abort();
}

std::vector<int> lineIndexes(const std::vector<qf::TelephoneEntry>& entries) {
    std::vector<int> indexes;
    for (const qf::TelephoneEntry& entry : entries) indexes.push_back(entry.lineIndex);
    return indexes;
}

// Every lineIndex handed out names a line that modifyPhone accepts, and writing a number
// there keeps every telephone line before it where it was. The edit is tried on a copy at
// the first and last entry and one the fuzzer picks, which keeps large cards quick.
void checkEntriesAreEditable(const qf::Svcard& card, const std::vector<qf::TelephoneEntry>& entries,
                             const std::string& number, std::size_t pick) {
    for (const qf::TelephoneEntry& entry : entries) {
        check(entry.lineIndex >= 0 &&
              static_cast<std::size_t>(entry.lineIndex) < card.lines().size());
    }
    if (entries.empty()) return;
    for (const std::size_t i : {std::size_t{0}, entries.size() - 1, pick % entries.size()}) {
        qf::Svcard edited = card;
        check(edited.modifyPhone(entries[i].lineIndex, number));
        const std::vector<int> after = lineIndexes(edited.typedTelephone());
        const std::vector<int> before = lineIndexes(entries);
        check(after.size() >= i);
        check(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(i),
                         after.begin()));
    }
}

// Replacing, adding and removing one property leaves the text in front of it as it was.
void checkPropertyEdits(const qf::Svcard& card, std::string_view text, std::size_t pick) {
    const std::vector<qf::CardProperty> properties = card.properties();
    (void)qf::readCardDetails(card);
    if (properties.empty()) return;
    const qf::CardProperty& target = properties[pick % properties.size()];
    const std::string_view front = card.textView().substr(0, target.begin);
    const qf::PropertyValue values[] = {
        qf::textValue("NOTE", std::string(text)),
        qf::emailValue(std::string(text), {"HOME"}),
        qf::addressValue({std::string(text), "", "", "", "", "", "", {"WORK"}, 0}),
        qf::telephoneValue(std::string(text), {"CELL"}),
        qf::categoriesValue({std::string(text), "x"}),
        qf::photoValue(std::string(text), "image/jpeg"),
        qf::birthdayValue(text, card.valueForm()),
    };
    for (const qf::PropertyValue& value : values) {
        qf::Svcard replaced = card;
        check(replaced.setProperty(pick % properties.size(), value));
        check(replaced.rawText().starts_with(front));
        qf::Svcard added = card;
        (void)added.addProperty(value);
        (void)qf::readCardDetails(added);
    }
    qf::Svcard removed = card;
    check(removed.removeProperty(pick % properties.size()));
    check(removed.rawText().starts_with(front));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        qf::log::setSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    const std::uint8_t ops = data[0];
    const Fields f = split(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    qf::Svcard card{std::string(f.parts[0])};
    (void)card.getWordOfPrefix(f.parts[1]);
    (void)card.getLineIndexOfPrefix(f.parts[1]);
    (void)card.getWordsOfPrefix(f.parts[1]);
    (void)qf::Svcard::_strip(std::string(f.parts[1]));
    (void)qf::Svcard::decodeQuotedPrintable(f.parts[1]);
    (void)card.name1();
    (void)card.note();

    std::string number(f.parts[3]);
    std::erase_if(number, [](char c) { return c == '\n' || c == '\r'; });
    const auto entries = card.typedTelephone();
    checkEntriesAreEditable(card, entries, number, f.parts[2].size());
    (void)qf::toString(entries);

    auto current = entries;
    if (ops & 1) {
        // The name field is a single line: a name never holds a line break, so it never
        // moves the telephone lines, except where a card without an N line gets one (and an
        // FN line) in front of them; the window then reads the positions again.
        std::string name(f.parts[2]);
        std::erase_if(name, [](char c) { return c == '\n' || c == '\r'; });
        const std::size_t lineCount = card.lines().size();
        card.modifyName(name);
        if (card.lines().size() != lineCount) current = card.typedTelephone();
    }
    if ((ops & 2) && !current.empty()) {
        const auto& entry = current[f.parts[3].size() % current.size()];
        // The number may hold line breaks here (the window drops them, other callers might
        // not).
        check(card.modifyPhone(entry.lineIndex, std::string(f.parts[3])));
    }
    if (ops & 4) {
        card.modifyInfo(std::string(f.parts[4]));
        check(card.rawText().find("END:VCARD") != std::string::npos);
    }
    if (ops & 16) card.modifyNote(std::string(f.parts[4]));
    if (ops & 8) (void)card.modifyPhone(static_cast<int>(f.parts[3].size()) - 3, "1");
    (void)card.name1();
    (void)card.note();
    checkEntriesAreEditable(card, card.typedTelephone(), number, f.parts[4].size());
    checkPropertyEdits(card, f.parts[1], f.parts[2].size());
    return 0;
}
