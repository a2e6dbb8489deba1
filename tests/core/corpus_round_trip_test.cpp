// Every real file of the corpus opened and saved without edits: it comes back as it was read
// (the text its encoding was decoded to), except where Quillfold joins a name or an address
// written in CJK letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "card/card_pieces.h"
#include "card/card_properties.h"
#include "card/name_script.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "text_encoding/vcard_text.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLFOLD_CORPUS_DIR) / "vcf", error))
        if (entry.path().extension() == ".vcf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files that still change, each for its CJK names and addresses only.
const std::set<std::string> kJoined = {
    "chinese40_18cards_version_last",  // N 李;俊;;; beside FN 李俊, addresses in Chinese
    "japanese21_sjis_qp_halfwidth",  // N 安藤;ロイド1;;; beside FN 安藤 ロイド 1, an address
    "japanese30_sjis",               // N 伊能;圭一;伊予;; beside FN 伊能 圭一 伊予
    "v40_sort_as_utf8",              // N 安藤;ロイド;;; beside FN 安藤 ロイド
};

TEST(CorpusRoundTrip, SavedWithoutEditsEveryFileComesBackAsRead) {
    const std::vector<fs::path> files = corpusFiles();
    ASSERT_FALSE(files.empty());
    std::set<std::string> changed;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const DecodedText decoded = decodeVcardText(readBytes(file));
        ASSERT_TRUE(decoded.ok) << decoded.message;
        MyHomePageState document;
        document.openText(decoded.text, file.string());
        const std::string saved = buildOutputText(document.cards);
        if (saved == decoded.text) continue;
        changed.insert(file.stem().string());

        // Only N, FN and ADR lines of cards in CJK letters differ. The pieces as read: the text
        // cut at every card marker, the empty piece in front of a leading marker dropped.
        const std::string_view text = decoded.text;
        std::vector<std::string_view> pieces;
        std::size_t start = 0;
        for (const std::size_t at : markerPlaces(text)) {
            pieces.push_back(text.substr(start, at - start));
            start = at + kCardMarker.size();
        }
        pieces.push_back(text.substr(start));
        const std::size_t first = pieces.front().empty() ? 1 : 0;
        ASSERT_EQ(document.cards.size(), pieces.size() - first);
        for (std::size_t i = 0; i < document.cards.size(); ++i) {
            const std::string_view read = pieces[i + first];
            const std::string& kept = document.cards[i]->rawText();
            if (kept == read) continue;
            const std::vector<CardProperty> before = parseProperties(read);
            const std::vector<CardProperty> after = parseProperties(kept);
            ASSERT_EQ(before.size(), after.size());
            for (std::size_t k = 0; k < before.size(); ++k) {
                const std::string_view was =
                    read.substr(before[k].begin, before[k].end - before[k].begin);
                const std::string_view is =
                    std::string_view(kept).substr(after[k].begin, after[k].end - after[k].begin);
                if (was == is) continue;
                EXPECT_TRUE(before[k].name == "N" || before[k].name == "FN" ||
                            before[k].name == "ADR")
                    << was;
                EXPECT_TRUE(nameScriptOf(valueText(after[k], ValueForm::of("4.0", true))).onlyCjk())
                    << is;
            }
        }
    }
    EXPECT_EQ(changed, kJoined);
}

}  // namespace
}  // namespace qf
