// Building card records for a phone-sized export: 100,000 cards in one file, cut at every
// "BEGIN:VCARD" as the contact document does. Items are cards, bytes are the file's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log.h"
#include "simple_vcard_parser.h"

namespace {

constexpr int kCards = 100'000;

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

const std::vector<std::string_view> kFamilyNames = {"王", "陳", "林", "李", "張", "黃", "吳", "劉"};
const std::vector<std::string_view> kGivenNames = {"小明", "大文", "美玲", "志豪", "淑芬", "建國"};
const std::vector<std::string_view> kLatinFamily = {"Doe", "Smith", "Müller", "García", "Kim"};
const std::vector<std::string_view> kLatinGiven = {"John", "Ann", "Zoë", "Luis", "Min-jun"};
const std::vector<std::string_view> kTelTypes = {"CELL", "HOME", "WORK", "FAX", "VOICE"};

std::string quotedPrintable(std::string_view text) {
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

std::string phoneNumber(Random& random) {
    std::string number = "09";
    for (int i = 0; i < 8; ++i) number += static_cast<char>('0' + random.below(10));
    return number;
}

// vCard 2.1 as phones write it: CR LF, quoted-printable Chinese names and notes, with a
// soft line break in longer notes.
void appendCard21(std::string& out, Random& random) {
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
        out += ":" + phoneNumber(random) + "\r\n";
    }
    if (random.below(3) == 0) {
        out += "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" +
               quotedPrintable("公司同事，週末聯絡") + "=\r\n" + quotedPrintable("電話優先") +
               "\r\n";
    }
    out += "END:VCARD\r\n";
}

// vCard 3.0 as address books write it: LF, UTF-8 text, addresses, folded notes.
void appendCard30(std::string& out, Random& random) {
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

const std::string& fileText() {
    static const std::string text = [] {
        Random random;
        std::string out;
        out.reserve(static_cast<std::size_t>(kCards) * 260);
        for (int i = 0; i < kCards; ++i) {
            if (random.below(2) == 0) {
                appendCard21(out, random);
            } else {
                appendCard30(out, random);
            }
        }
        return out;
    }();
    return text;
}

// The card texts as the document cuts them: what follows each "BEGIN:VCARD".
std::vector<std::string_view> cardTexts(std::string_view text) {
    constexpr std::string_view marker = "BEGIN:VCARD";
    std::vector<std::string_view> pieces;
    pieces.reserve(kCards + 1);
    std::size_t start = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos;
         at = text.find(marker, start)) {
        if (at > start) pieces.push_back(text.substr(start, at - start));
        start = at + marker.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

void BM_BuildCards(benchmark::State& state) {
    qf::log::setSink([](std::string_view) {});
    const std::string& text = fileText();
    for (auto _ : state) {
        const std::vector<std::string_view> pieces = cardTexts(text);
        std::vector<std::unique_ptr<qf::Svcard>> cards;
        cards.reserve(pieces.size());
        for (std::string_view piece : pieces) {
            cards.push_back(std::make_unique<qf::Svcard>(std::string(piece)));
        }
        benchmark::DoNotOptimize(cards.data());
    }
    state.SetItemsProcessed(state.iterations() * kCards);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    qf::log::setSink({});
}
BENCHMARK(BM_BuildCards)->Unit(benchmark::kMillisecond);

// What the contact list adds on top: every card's name and telephone entries read once.
void BM_BuildAndReadCards(benchmark::State& state) {
    qf::log::setSink([](std::string_view) {});
    const std::string& text = fileText();
    for (auto _ : state) {
        const std::vector<std::string_view> pieces = cardTexts(text);
        std::vector<std::unique_ptr<qf::Svcard>> cards;
        cards.reserve(pieces.size());
        std::size_t total = 0;
        for (std::string_view piece : pieces) {
            auto card = std::make_unique<qf::Svcard>(std::string(piece));
            total += card->name1().size() + card->typedTelephone().size();
            cards.push_back(std::move(card));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kCards);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    qf::log::setSink({});
}
BENCHMARK(BM_BuildAndReadCards)->Unit(benchmark::kMillisecond);

void BM_DecodeQuotedPrintable(benchmark::State& state) {
    const std::string value = quotedPrintable("公司同事，週末聯絡;電話優先;王小明") + "=\r\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(qf::Svcard::decodeQuotedPrintable(value));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(value.size()));
}
BENCHMARK(BM_DecodeQuotedPrintable);

}  // namespace

BENCHMARK_MAIN();
