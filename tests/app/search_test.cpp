// The search above the contact list, driven through the real window: typing filters the
// list, the "N of M" label, Ctrl+F and Escape, row numbers kept, ticking, deleting, adding
// and editing on the filtered list, searches run in slices, and Qt's model tester watching
// the filtered model throughout.
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "document/card_search.h"
#include "list/card_filter_model.h"
#include "list/card_list_model.h"
#include "list/list_card_view.h"
#include "list/search_bar.h"
#include "log.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

// Five cards: names, numbers written in different ways, a quoted-printable note.
const QByteArray kFiveCards =
    "BEGIN:VCARD\nVERSION:3.0\nN:;Ann Lee;;;\nTEL;TYPE=CELL:0912-345-678\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Bob;;;\nTEL;TYPE=HOME:(02) 2345 6789\nNOTE:Met ANNA at work\n"
    "END:VCARD\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=E5=B0=8F=E6=98=8E;;;"
    "\r\nTEL;CELL:0912345000\r\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=90=8C=E4=BA=8B"
    "\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Zoë;;;\nTEL:555\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Cy;;;\nEND:VCARD\n";

// n cards named "Person i" with the number 0912 followed by i in six digits.
QByteArray manyCards(int n) {
    QByteArray text;
    for (int i = 0; i < n; ++i) {
        text += "BEGIN:VCARD\nVERSION:3.0\nN:;Person " + QByteArray::number(i) + ";;;\nTEL:0912" +
                QByteArray::number(i).rightJustified(6, '0') + "\nEND:VCARD\n";
    }
    return text;
}

}  // namespace

class SearchTest : public QObject {
    Q_OBJECT

  private:
    AppFixture f;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QAbstractItemModelTester> rowsTester;

    ListCardView* list() const { return f.page->list(); }
    CardFilterModel* filter() const { return list()->filterModel(); }
    // The rows the list shows of the search's rows (the same, in file order).
    CardOrderModel* rows() const { return list()->rowsModel(); }
    QLineEdit* field() const { return f.find<QLineEdit>("searchField"); }
    QLabel* count() const { return f.find<QLabel>("searchCount"); }
    const MyHomePageState& state() const { return f.page->state(); }

    void open(const QByteArray& bytes) {
        const QString path = dir->filePath(QStringLiteral("cards.vcf"));
        QVERIFY(writeAll(path, bytes));
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
    }
    // Types the text into the search field, after clearing it: ASCII as keystrokes, other
    // characters committed one by one as an input method does.
    void search(const QString& text) {
        field()->clear();
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(field(), QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QCoreApplication::sendEvent(field(), &commit);
            }
        }
        filter()->finishSearch();
    }
    // The numbers the rows show: each card's place in the whole document.
    QList<int> shownNumbers() const {
        QList<int> numbers;
        for (int row = 0; row < rows()->rowCount(); ++row)
            numbers << rows()->index(row, 0).data(CardListModel::NumberRole).toInt();
        return numbers;
    }
    // The numbers of the cards that match text, by the core's rule.
    QList<int> matchingNumbers(const QString& text) const {
        const SearchQuery query = makeSearchQuery(text.toStdString());
        QList<int> numbers;
        for (std::size_t i = 0; i < state().cards.size(); ++i)
            if (cardMatches(*state().cards[i], query)) numbers << static_cast<int>(i) + 1;
        return numbers;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const auto& card : state().cards) result.push_back(card->rawText());
        return result;
    }
    // Every row shown is the card the search finds at that place, numbered by its place in
    // the document, and the list finds each row where it draws it.
    void checkRows(const QString& query) {
        QCOMPARE(shownNumbers(), matchingNumbers(query));
        QCOMPARE(filter()->rowCount(), static_cast<int>(matchingNumbers(query).size()));
        for (int row = 0; row < rows()->rowCount(); ++row) {
            const QModelIndex index = rows()->index(row, 0);
            list()->scrollTo(index);
            QCOMPARE(list()->indexAt(list()->visualRect(index).center()), index);
        }
    }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.app->frame()));
        tester = std::make_unique<QAbstractItemModelTester>(
            filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        rowsTester = std::make_unique<QAbstractItemModelTester>(
            rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup() {
        rowsTester.reset();
        tester.reset();
        f.stop();
        dir.reset();
    }

    void fieldIsNamedAndTranslated() {
        open(kFiveCards);
        QVERIFY(field()->isVisible());
        const struct {
            const char* search;
            const char* clear;
        } languages[] = {{"搜尋", "清除搜尋"}, {"Search", "Clear search"}, {"搜索", "清除搜索"}};
        for (const auto& language : languages) {
            QCOMPARE(field()->placeholderText(), QString::fromUtf8(language.search));
            QCOMPARE(field()->accessibleName(), QString::fromUtf8(language.search));
            for (QAbstractButton* button : field()->findChildren<QAbstractButton*>())
                QCOMPARE(button->accessibleName(), QString::fromUtf8(language.clear));
            f.page->tapLanguage();
        }
    }

    void typingShowsTheMatchingCardsWithTheirNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("name, any case") << "ann" << QList<int>{1, 2};
        QTest::newRow("number by its digits") << "0912 345" << QList<int>{1, 3};
        QTest::newRow("number with other punctuation") << "(02)2345-67" << QList<int>{2};
        QTest::newRow("note") << "at WORK" << QList<int>{2};
        QTest::newRow("Chinese name") << "小明" << QList<int>{3};
        QTest::newRow("Chinese note") << "同事" << QList<int>{3};
        QTest::newRow("Latin letter beyond ASCII") << "ZOË" << QList<int>{4};
        QTest::newRow("no match") << "nobody" << QList<int>{};
    }
    void typingShowsTheMatchingCardsWithTheirNumbers() {
        QFETCH(QString, typed);
        QFETCH(QList<int>, numbers);
        open(kFiveCards);
        search(typed);
        QCOMPARE(shownNumbers(), numbers);
        QCOMPARE(shownNumbers(), matchingNumbers(typed));
        QCOMPARE(count()->text(), QStringLiteral("符合 %1 筆，共 5 筆").arg(numbers.size()));
        QCOMPARE(count()->accessibleName(), count()->text());
    }

    void countIsTranslatedAndEmptyWithoutSearch() {
        open(kFiveCards);
        QCOMPARE(count()->text(), QString());
        search(QStringLiteral("ann"));
        f.page->tapLanguage();
        QCOMPARE(count()->text(), QStringLiteral("2 of 5"));
        f.page->tapLanguage();
        QCOMPARE(count()->text(), QStringLiteral("符合 2 条，共 5 条"));
        field()->clear();
        QCOMPARE(count()->text(), QString());
        QCOMPARE(filter()->rowCount(), 5);
    }

    void ctrlFFocusesTheFieldAndEscapeGivesTheListBack() {
        open(kFiveCards);
        f.app->frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.app->frame()));
        list()->setFocus();
        QTest::keyClick(f.app->frame(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(field()->hasFocus());
        QTest::keyClicks(field(), QStringLiteral("bob"));
        filter()->finishSearch();
        QCOMPARE(shownNumbers(), QList<int>{2});
        // Ctrl+F again selects the text, so typing replaces it.
        QTest::keyClick(f.app->frame(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(field()->selectedText(), QStringLiteral("bob"));

        QTest::keyClick(field(), Qt::Key_Escape);
        QCOMPARE(field()->text(), QString());
        QCOMPARE(filter()->rowCount(), 5);
        QVERIFY(!filter()->isFiltered());
        QVERIFY(list()->hasFocus());
        QCOMPARE(count()->text(), QString());
    }

    void selectingTickingAndDeletingActOnTheShownCards() {
        open(kFiveCards);
        search(QStringLiteral("0912"));
        QCOMPARE(shownNumbers(), (QList<int>{1, 3}));
        // The second row shown is the document's third card.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->textBlockRect(1).center());
        QCOMPARE(state().selectedIndex, 2);
        QVERIFY(filter()->index(1, 0).data(CardListModel::SelectedRole).toBool());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->tickRect(0).center());
        QVERIFY(state().cards[0]->checked);
        QVERIFY(!state().cards[2]->checked);
        QCOMPARE(list()->cardModel()->checkedCount(), 1);

        f.page->deleteChecked();
        QCOMPARE(state().cards.size(), std::size_t{4});
        // The search stays and looks at the cards left: the third card is now the second.
        QCOMPARE(field()->text(), QStringLiteral("0912"));
        QCOMPARE(shownNumbers(), QList<int>{2});
        QCOMPARE(count()->text(), QStringLiteral("符合 1 筆，共 4 筆"));
    }

    // Deleting ticked cards, its undo and redo, with and without a search: the cards, ticks,
    // selection and rows shown after each, and how the change was announced (row by row for
    // a few runs of neighbours, else as a change of every row). The testers watch both models.
    // Under a search only the ticked cards shown go ("person 1" shows 1 and 10 to 19); the
    // others keep their ticks.
    void deleteUndoAndRedoKeepEveryRow_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<bool>("rowByRow");
        for (const QString& query : {QString(), QStringLiteral("person 1")}) {
            const QByteArray tag = query.isEmpty() ? "all cards" : "searching";
            QTest::addRow("%s: one card", tag.data()) << query << QList<int>{12} << true;
            QTest::addRow("%s: the first and the last", tag.data())
                << query << QList<int>{0, 19} << true;
            QTest::addRow("%s: a run and a card apart", tag.data())
                << query << QList<int>{10, 11, 12, 16} << true;
            // Nine runs; the search shows five of them.
            QTest::addRow("%s: many runs", tag.data())
                << query << QList<int>{1, 3, 5, 7, 9, 11, 13, 15, 17} << !query.isEmpty();
            QTest::addRow("%s: every card", tag.data())
                << query
                << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}
                << true;
        }
    }
    void deleteUndoAndRedoKeepEveryRow() {
        QFETCH(QString, query);
        QFETCH(QList<int>, ticked);
        QFETCH(bool, rowByRow);
        open(manyCards(20));
        QAbstractItemModelTester cardsTester(
            list()->cardModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (!query.isEmpty()) search(query);
        for (int place : ticked) list()->cardModel()->setChecked(place, true);
        f.page->selectCard(14);
        const std::vector<std::string> before = texts();
        std::vector<std::string> left;
        int keptTicks = 0;
        for (int i = 0; i < 20; ++i) {
            const bool hidden = filter()->rowOfSource(i) < 0;
            if (!ticked.contains(i) || hidden) left.push_back(before[static_cast<std::size_t>(i)]);
            if (ticked.contains(i) && hidden) ++keptTicks;
        }
        std::vector<std::size_t> places(ticked.begin(), ticked.end());

        QSignalSpy removed(list()->cardModel(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(list()->cardModel(), &QAbstractItemModel::modelReset);
        f.page->deleteChecked();
        QVERIFY(texts() == left);
        QCOMPARE(list()->cardModel()->checkedCount(), keptTicks);
        QCOMPARE(state().selectedIndex, -1);
        QCOMPARE(list()->cardModel()->selectedIndex(), -1);
        QCOMPARE(reset.isEmpty(), rowByRow);
        QCOMPARE(removed.isEmpty(), !rowByRow);
        QCOMPARE(field()->text(), query);
        checkRows(query);
        // The scroll range follows the rows left.
        const int rowsHeight = filter()->rowCount() * list()->rowHeight();
        QCOMPARE(list()->verticalScrollBar()->maximum(),
                 std::max(0, rowsHeight - list()->viewport()->height()));

        f.page->undo();
        QVERIFY(texts() == before);
        QVERIFY(state().checkedPlaces() == places);
        QCOMPARE(list()->cardModel()->checkedCount(), static_cast<int>(ticked.size()));
        QCOMPARE(state().selectedIndex, 14);
        QCOMPARE(list()->cardModel()->selectedIndex(), 14);
        checkRows(query);

        f.page->redo();
        QVERIFY(texts() == left);
        QCOMPARE(list()->cardModel()->checkedCount(), keptTicks);
        QCOMPARE(state().selectedIndex, -1);
        checkRows(query);
    }

    // Add, its undo and redo, with and without a search: the new card is shown at the top
    // even while it matches nothing; the undo takes it away, and the cards shown keep their
    // numbers in the document.
    void addUndoAndRedoKeepEveryRow_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("all cards") << QString();
        QTest::newRow("searching") << QStringLiteral("person 1");
    }
    void addUndoAndRedoKeepEveryRow() {
        QFETCH(QString, query);
        open(manyCards(20));
        QAbstractItemModelTester cardsTester(
            list()->cardModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (!query.isEmpty()) search(query);
        list()->cardModel()->setChecked(3, true);
        f.page->selectCard(12);
        const std::vector<std::string> before = texts();
        const QList<int> shownBefore = shownNumbers();

        f.page->addCard();
        QCOMPARE(state().cards.size(), std::size_t{21});
        QCOMPARE(state().selectedIndex, 0);
        QCOMPARE(filter()->sourceRow(0), 0);
        QCOMPARE(list()->currentIndex(), rows()->index(0, 0));
        QCOMPARE(list()->cardModel()->checkedCount(), 1);
        QVERIFY(state().cards[4]->checked);
        QList<int> shifted{1};
        for (int number : shownBefore) shifted << number + 1;
        QCOMPARE(shownNumbers(), shifted);

        f.page->undo();
        QVERIFY(texts() == before);
        QCOMPARE(state().selectedIndex, 12);
        QCOMPARE(list()->cardModel()->checkedCount(), 1);
        checkRows(query);

        f.page->redo();
        QCOMPARE(state().cards.size(), std::size_t{21});
        QCOMPARE(state().selectedIndex, 0);
        QCOMPARE(list()->cardModel()->checkedCount(), 1);
        // Put back by the redo, the blank card is shown like any other: when it matches.
        checkRows(query);
    }

    void anAddedCardIsShownWhileSearching() {
        open(kFiveCards);
        search(QStringLiteral("ann"));
        f.page->addCard();
        QCOMPARE(shownNumbers(), (QList<int>{1, 2, 3}));
        QCOMPARE(state().selectedIndex, 0);
        QCOMPARE(count()->text(), QStringLiteral("符合 3 筆，共 6 筆"));
        // The next letter looks at the cards again: the blank card holds no "anna".
        QTest::keyClick(field(), Qt::Key_A);
        filter()->finishSearch();
        QCOMPARE(shownNumbers(), QList<int>{3});
    }

    void anEditedCardStaysUntilTheQueryChanges() {
        open(kFiveCards);
        search(QStringLiteral("bo"));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->textBlockRect(0).center());
        QCOMPARE(state().selectedIndex, 1);
        auto* name = f.find<QLineEdit>("nameField");
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Robert"));
        field()->setFocus();  // leaving the field writes the name
        QCOMPARE(QString::fromStdString(state().cards[1]->name1()), QStringLiteral("Robert"));
        QCOMPARE(shownNumbers(), QList<int>{2});
        QCOMPARE(filter()->index(0, 0).data(CardListModel::NameRole).toString(),
                 QStringLiteral("Robert"));
        // "bob" extends "bo": the edited card is looked at again and no longer matches.
        QTest::keyClick(field(), Qt::Key_B);
        filter()->finishSearch();
        QCOMPARE(shownNumbers(), QList<int>{});
        search(QStringLiteral("robert"));
        QCOMPARE(shownNumbers(), QList<int>{2});
    }

    // A backspace to a query seen before takes back what that query finds now: the card
    // edited and the card added while it showed (kept in view then) are looked at again.
    void aBackspaceShowsNoCardThatStoppedMatching() {
        open(kFiveCards);
        search(QStringLiteral("ann"));
        QCOMPARE(shownNumbers(), (QList<int>{1, 2}));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->textBlockRect(0).center());
        auto* name = f.find<QLineEdit>("nameField");
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Lee"));
        field()->setFocus();
        f.page->addCard();
        QCOMPARE(shownNumbers(), (QList<int>{1, 2, 3}));

        field()->setFocus();
        QTest::keyClick(field(), Qt::Key_A);
        filter()->finishSearch();
        QCOMPARE(shownNumbers(), QList<int>{3});
        QTest::keyClick(field(), Qt::Key_Backspace);
        filter()->finishSearch();
        QCOMPARE(shownNumbers(), matchingNumbers(QStringLiteral("ann")));
        QCOMPARE(shownNumbers(), QList<int>{3});
    }

    void anEditedCardThatWasNotShownIsFoundByANarrowerQuery() {
        open(kFiveCards);
        // The last row may lie below a short list: in view first, as the user scrolls to it.
        list()->scrollTo(rows()->index(4, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->textBlockRect(4).center());
        QCOMPARE(state().selectedIndex, 4);
        search(QStringLiteral("c"));
        QCOMPARE(shownNumbers(), QList<int>{5});
        // The selected card, still in the editor, is renamed so that it would match "ca".
        auto* name = f.find<QLineEdit>("nameField");
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Carl"));
        field()->setFocus();
        QTest::keyClick(field(), Qt::Key_A);
        filter()->finishSearch();
        QCOMPARE(shownNumbers(), matchingNumbers(QStringLiteral("ca")));
        QCOMPARE(shownNumbers(), QList<int>{5});
    }

    // Searches in slices of no time at all: every slice looks at a few hundred cards, and
    // the keystrokes come while a search still runs.
    void slicedSearchesFindWhatTheRuleFinds() {
        log::Capture quiet;
        open(manyCards(3000));
        filter()->setSliceMilliseconds(0);
        QTest::keyClicks(field(), QStringLiteral("09"));
        QVERIFY(filter()->isSearching());
        QVERIFY(filter()->rowCount() < 3000);
        QTest::keyClicks(field(), QStringLiteral("12 0012"));  // extends the running search
        QTRY_VERIFY(!filter()->isSearching());
        QCOMPARE(shownNumbers(), matchingNumbers(QStringLiteral("0912 0012")));
        QCOMPARE(filter()->rowCount(), 100);  // 0912 001200 to 0912 001299

        // Backspaces take back kept results or search again; every step ends right.
        for (const QString& expected : {QStringLiteral("0912 001"), QStringLiteral("0912 00")}) {
            QTest::keyClick(field(), Qt::Key_Backspace);
            QTRY_VERIFY(!filter()->isSearching());
            QCOMPARE(field()->text(), expected);
            QCOMPARE(shownNumbers(), matchingNumbers(expected));
        }
        // A query that does not extend the last one while a search runs.
        field()->setText(QStringLiteral("person 29"));
        QVERIFY(filter()->isSearching());
        field()->setText(QStringLiteral("person 1"));
        QTRY_VERIFY(!filter()->isSearching());
        QCOMPARE(shownNumbers(), matchingNumbers(QStringLiteral("person 1")));

        // A card added during a search: the search starts again and ends right.
        field()->setText(QStringLiteral("person"));
        QVERIFY(filter()->isSearching());
        f.page->addCard();
        QTRY_VERIFY(!filter()->isSearching());
        QCOMPARE(shownNumbers(), matchingNumbers(QStringLiteral("person")));
        QCOMPARE(count()->text(), QStringLiteral("符合 3,000 筆，共 3,001 筆"));
    }

    // The number is laid out by its own width: "120" is not cut to the width of a row's "1".
    void aRowIsLaidOutForItsCardsNumber() {
        log::Capture quiet;
        open(manyCards(120));
        const int widthOfOne = list()->numberRect(0).width();
        search(QStringLiteral("person 119"));
        QCOMPARE(shownNumbers(), QList<int>{120});
        QVERIFY2(list()->numberRect(0).width() > 2 * widthOfOne,
                 qPrintable(QString::number(list()->numberRect(0).width())));
    }

    void openingAnotherFileSearchesItsCards() {
        open(kFiveCards);
        search(QStringLiteral("0912"));
        open(manyCards(20));
        filter()->finishSearch();
        QCOMPARE(shownNumbers(), matchingNumbers(QStringLiteral("0912")));
        QCOMPARE(filter()->rowCount(), 20);
    }
};

QTEST_MAIN(SearchTest)
#include "search_test.moc"
