// Names and groups ordered in the interface's language: stroke order for Traditional Chinese,
// pinyin for Simplified Chinese, the common order for English; the groups of a card as the
// list's group control offers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/simple_vcard_parser.h"
#include "document/name_collation.h"

using namespace qf;

namespace {

std::vector<std::string> ordered(const std::vector<std::string>& names,
                                 const std::string& language) {
    const NameCollation collation(language);
    std::vector<std::string> keys;
    for (const std::string& name : names) keys.push_back(collation.key(name));
    std::vector<std::string> result;
    for (std::uint32_t at : orderOfKeys(keys)) result.push_back(names[at]);
    return result;
}

struct OrderCase {
    const char* language;
    std::vector<std::string> names;
    std::vector<std::string> expected;
};

class NameOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NameOrder, FollowsTheLanguage) {
    if (!QUILLFOLD_WITH_DUPLICATES) GTEST_SKIP() << "this build orders names without ICU";
    EXPECT_EQ(ordered(GetParam().names, GetParam().language), GetParam().expected);
}

// 王 has 4 strokes and 李 7, but li comes before wang in pinyin: the same names order
// otherwise in Traditional and Simplified Chinese. Numbers in names count by their value.
INSTANTIATE_TEST_SUITE_P(
    Languages, NameOrder,
    ::testing::Values(
        OrderCase{"en",
                  {"Zoë", "bob", "Émile", "Alice", "adam", "Ávila", "10 Downing", "2 Cities"},
                  {"2 Cities", "10 Downing", "adam", "Alice", "Ávila", "bob", "Émile", "Zoë"}},
        OrderCase{"zh_TW", {"謝", "李", "王", "丁", "黃"}, {"丁", "王", "李", "黃", "謝"}},
        OrderCase{"zh_CN", {"张", "李", "王", "陈", "艾"}, {"艾", "陈", "李", "王", "张"}},
        // The Chinese orders put Chinese names before Latin ones.
        OrderCase{"zh_TW", {"李大文", "Ann", "王小明"}, {"王小明", "李大文", "Ann"}},
        OrderCase{"zh_CN", {"王小明", "Ann", "李大文"}, {"李大文", "王小明", "Ann"}},
        // An unknown language orders as English; the empty name comes first.
        OrderCase{"xx", {"b", "", "A"}, {"", "A", "b"}}));

TEST(NameOrder, EqualNamesKeepTheirFileOrder) {
    const NameCollation collation("en");
    const std::vector<std::string> keys = {collation.key("Ann"), collation.key("Bob"),
                                           collation.key("Ann"), collation.key("Ann")};
    EXPECT_EQ(orderOfKeys(keys), (std::vector<std::uint32_t>{0, 2, 3, 1}));
}

TEST(NameOrder, ACopyOrdersAsTheOriginal) {
    if (!QUILLFOLD_WITH_DUPLICATES) GTEST_SKIP() << "this build orders names without ICU";
    const NameCollation original("zh_TW");
    NameCollation copy("en");
    copy = original;
    EXPECT_EQ(copy.language(), "zh_TW");
    EXPECT_EQ(copy.key("王"), original.key("王"));
    EXPECT_TRUE(copy.less("王", "李"));
}

TEST(NameOrder, GroupsAreSortedOnceEach) {
    if (!QUILLFOLD_WITH_DUPLICATES) GTEST_SKIP() << "this build orders names without ICU";
    EXPECT_EQ(sortedTexts({"work", "Family", "朋友", "family", "work"}, NameCollation("en")),
              (std::vector<std::string>{"family", "Family", "work", "朋友"}));
}

struct GroupsCase {
    const char* text;
    std::vector<std::string> groups;
};

class CardGroups : public ::testing::TestWithParam<GroupsCase> {};

TEST_P(CardGroups, AreReadDecoded) {
    const Svcard card(GetParam().text);
    EXPECT_EQ(groupsOf(card), GetParam().groups);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CardGroups,
    ::testing::Values(
        GroupsCase{"VERSION:3.0\nFN:A\nEND:VCARD\n", {}},
        // An escaped comma belongs to the group's name; empty items are left out.
        GroupsCase{"VERSION:3.0\nFN:A\nCATEGORIES:Work\\, East,,Friends\nEND:VCARD\n",
                   {"Work, East", "Friends"}},
        // Every CATEGORIES line, grouped ones too, each group once.
        GroupsCase{"VERSION:4.0\nFN:A\nCATEGORIES:Friends\nitem1.CATEGORIES:Club,Friends\n"
                   "END:VCARD\n",
                   {"Friends", "Club"}},
        GroupsCase{"VERSION:2.1\nFN:A\nCATEGORIES;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"
                   "=E5=AE=B6=E4=BA=BA,=E5=90=8C=E4=BA=8B\nEND:VCARD\n",
                   {"家人", "同事"}}));

TEST(CardOrderFacts, HoldTheNameKeyAndGroups) {
    const NameCollation collation("en");
    const Svcard card("VERSION:3.0\nN:Lee;Ann;;;\nFN:Ann Lee\nCATEGORIES:Club\nEND:VCARD\n");
    const CardOrderFacts facts = orderFactsOf(card, collation);
    EXPECT_EQ(facts.nameKey, collation.key("Ann Lee"));
    EXPECT_EQ(facts.groups, std::vector<std::string>{"Club"});
}

}  // namespace

namespace {

// The keys of a key table after each step of a list's life (opened, cards added, renamed,
// deleted) are those a plain list of strings would hold, also once set keys have made it
// compact itself, and they order alike.
TEST(KeyTable, HoldsWhatAListOfKeysWouldHold) {
    KeyTable table;
    std::vector<std::string> plain;
    const auto same = [&](const char* step) {
        ASSERT_EQ(table.size(), plain.size()) << step;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(table[i], plain[i]) << step << ", key " << i;
        }
        EXPECT_EQ(orderOfKeys(table), orderOfKeys(plain)) << step;
    };
    for (int i = 0; i < 3000; ++i) {
        const std::string key = "key " + std::to_string((i * 7919) % 3001);
        table.push_back(key);
        plain.push_back(key);
    }
    same("opened");
    table.insert(10, 3);
    plain.insert(plain.begin() + 10, 3, std::string());
    same("three added");
    table.set(11, "a new name");
    plain[11] = "a new name";
    same("one renamed");
    table.erase(0, 5);
    plain.erase(plain.begin(), plain.begin() + 5);
    same("five deleted");
    // Renamed many times over: the old bytes outgrow the live ones and are dropped.
    for (int round = 0; round < 40; ++round) {
        for (std::size_t i = 0; i < plain.size(); i += 3) {
            plain[i] = std::string(static_cast<std::size_t>(round % 5), 'z') + plain[i];
            table.set(i, plain[i]);
        }
    }
    same("renamed many times");
    table.erase(0, table.size());
    plain.clear();
    same("all deleted");
    table.push_back(std::string(KeyTable::kLongestKey + 10, 'x'));
    EXPECT_EQ(table[0].size(), KeyTable::kLongestKey);
}

}  // namespace
