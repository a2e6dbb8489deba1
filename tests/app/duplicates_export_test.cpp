// The window's Export and Find duplicates actions, through the fake platform.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include "dialogs/duplicates_dialog.h"
#include "document/save_text.h"
#include "export/export_table.h"
#include "list/list_card_view.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

// Cards 0 and 2 hold the same mobile number written two ways, and cards 1 and 3 the same name in
// normal and full-width letters. The tests expect exactly those two groups. Card 3 has no
// telephone, and card 2 adds a home number and a second note.
const QByteArray kCards =
    "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nTEL;TYPE=CELL:0912-345-678\nNOTE:first\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Bob;;;\nTEL;TYPE=CELL:0933111222\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;安;;;\nTEL;TYPE=CELL:+886 912 345 "
    "678\nTEL;TYPE=HOME:02-2345-6789\n"
    "NOTE:second\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;ｂｏｂ;;;\nEND:VCARD\n";

}  // namespace

class DuplicatesExportTest : public QObject {
    Q_OBJECT

  private:
    AppFixture f;
    std::unique_ptr<QTemporaryDir> dir;

    // Opens by a drop and checks that all four cards loaded, so the tests that follow can count on
    // those indexes.
    void open() {
        const QString path = dir->filePath(QStringLiteral("cards.vcf"));
        QVERIFY(writeAll(path, kCards));
        QVERIFY(FileDrag(f.find("dropArea"), {path}).enterAndDrop());
        QCOMPARE(f.page->state().cards.size(), std::size_t{4});
        // The list has drawn its rows: a card without telephone shown in the list has its
        // empty telephone line by now.
        QTest::qWait(20);
    }
    // The text buildOutputText makes from the current cards. Tests compare it before and after an
    // action to tell whether the document changed.
    std::string saved() const { return buildOutputText(f.page->state().cards); }
    // Sends the key sequence to the window's handle, so it goes through the window's shortcuts.
    void press(const QKeySequence& keys) {
        QTest::keySequence(f.page->window()->windowHandle(), keys);
    }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.app->frame()));
    }
    void cleanup() {
        f.stop();
        dir.reset();
    }

    void exportButtonAndShortcutWriteEachFormat() {
        open();
        auto* button = f.find<QPushButton>("exportButton");
        QVERIFY(button && button->isVisible());
        // The label is in the window's starting language.
        QCOMPARE(button->text(), QStringLiteral("匯出"));
        const std::string before = saved();

        const QString xlsx = dir->filePath(QStringLiteral("out.xlsx"));
        f.platform().setNextExportName(xlsx);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.platform().exportRequests.size(), std::size_t{1});
        const auto& request = f.platform().exportRequests.front();
        // One dialog offers all three formats in this order, and the extension of the chosen name
        // decides which is written.
        QCOMPARE(request.filters, (QStringList{QStringLiteral("Excel 活頁簿 (*.xlsx)"),
                                               QStringLiteral("CSV 檔案 (*.csv)"),
                                               QStringLiteral("vCard 檔案 (*.vcf)")}));
        QCOMPARE(request.proposedName, QStringLiteral("contacts-2024-03-07-09-05-01.xlsx"));
        // An xlsx file is a zip archive, so its first bytes are the zip header.
        QVERIFY(readAll(xlsx).startsWith("PK"));
        // Each successful export shows one notice.
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        QCOMPARE(f.platform().showing.front().text, QStringLiteral("匯出成功!"));

        const QString csv = dir->filePath(QStringLiteral("out.csv"));
        f.platform().setNextExportName(csv);
        press(QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(f.platform().exportRequests.size(), std::size_t{2});
        QCOMPARE(readAll(csv),
                 QByteArray::fromStdString(toCsv(buildExportTable(f.page->state().cards))));

        const QString vcf = dir->filePath(QStringLiteral("out.vcf"));
        f.platform().setNextExportName(vcf);
        QTest::mouseClick(button, Qt::LeftButton);
        // The vCard export must match byte for byte the text taken before any export.
        QCOMPARE(readAll(vcf), QByteArray::fromStdString(before));
        // Exporting reads the cards without changing them.
        QCOMPARE(saved(), before);
    }

    void cancelledOrFailedExportSaysSoAndWritesNothing() {
        open();
        f.platform().cancelNextExport();
        QTest::mouseClick(f.find<QPushButton>("exportButton"), Qt::LeftButton);
        // A cancelled dialog shows no notice at all.
        QVERIFY(f.platform().notices.empty());
        // The folder does not exist, so the write fails. The notice names only the file, not its
        // full path.
        f.platform().setNextExportName(dir->filePath(QStringLiteral("missing/out.xlsx")));
        QTest::mouseClick(f.find<QPushButton>("exportButton"), Qt::LeftButton);
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        QVERIFY(f.platform().showing.front().text.startsWith(QStringLiteral("匯出失敗: out.xlsx")));
    }

    void duplicatesDialogShowsGroupsAndMergesWithUndo() {
        open();
        const std::string before = saved();
        // Kept to prove that undo brings back the same card objects in the same places.
        std::vector<const Svcard*> addresses;
        for (const auto& card : f.page->state().cards) addresses.push_back(card.get());

        press(QKeySequence(Qt::CTRL | Qt::Key_D));
        DuplicatesDialog* dialog = f.page->duplicatesDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("尋找重複"));
        // The groups are found on another thread; the list shows a row per group.
        QTRY_VERIFY(!dialog->isSearching());
        QCOMPARE(dialog->groups().size(), std::size_t{2});
        // Indexes into the document's cards, in order. Card 0 groups with card 2 and card 1 with
        // card 3.
        QCOMPARE(dialog->groups()[0].cards, (std::vector<std::size_t>{0, 2}));
        QCOMPARE(dialog->groups()[1].cards, (std::vector<std::size_t>{1, 3}));
        auto* merge = dialog->findChild<QPushButton*>(QStringLiteral("mergeButton"));
        QVERIFY(merge && merge->isEnabled());
        QCOMPARE(dialog->list()->model()->rowCount(), 2);
        // The first row's text shows the other card's number and name, its telephones and its
        // note.
        const QString group = dialog->list()->model()->index(0, 0).data().toString();
        QVERIFY(group.contains(QStringLiteral("3. 安")));
        // (A work number alone would be an office switchboard shared by colleagues: no group.)
        QVERIFY(group.contains(QStringLiteral("+886 912 345 678, 02-2345-6789")));
        QVERIFY(group.contains(QStringLiteral("second")));

        // The merge acts on the current row, here the first group.
        dialog->list()->setCurrentIndex(dialog->list()->model()->index(0, 0));
        // Merge shows the merged card first; the merge happens once confirmed there.
        QTest::mouseClick(merge, Qt::LeftButton);
        // The first click only opens the preview, so the document is unchanged.
        QCOMPARE(saved(), before);
        auto* preview = dialog->findChild<QPushButton*>(QStringLiteral("mergeConfirmButton"));
        QVERIFY(preview && preview->isVisible());
        QTest::mouseClick(preview, Qt::LeftButton);
        const auto& cards = f.page->state().cards;
        // Two cards became one: four cards go to three, and the merged card takes the first card's
        // place.
        QCOMPARE(cards.size(), std::size_t{3});
        QCOMPARE(f.page->list()->model()->rowCount(), 3);
        // The merged card keeps the home number and drops the second way of writing the shared
        // mobile, so that number appears once.
        QCOMPARE(cards[0]->rawText().find("TEL;TYPE=HOME:02-2345-6789") != std::string::npos, true);
        QCOMPARE(cards[0]->rawText().find("+886 912 345 678"), std::string::npos);
        QCOMPARE(cards[0]->note(), std::optional<std::string>("first / second"));
        QCOMPARE(f.page->state().selectedIndex, 0);
        // The dialog shows what is left.
        QTRY_VERIFY(!dialog->isSearching());
        QCOMPARE(dialog->groups().size(), std::size_t{1});
        // The remaining group is Bob with the full-width name, which moved from index 3 to 2 when
        // card 2 was merged away.
        QCOMPARE(dialog->groups()[0].cards, (std::vector<std::size_t>{1, 2}));

        // The whole merge is one undo step.
        QCOMPARE(f.page->undoStack()->count(), 1);
        f.page->undoStack()->undo();
        QCOMPARE(saved(), before);
        QCOMPARE(f.page->list()->model()->rowCount(), 4);
        for (std::size_t i = 0; i < addresses.size(); ++i) QCOMPARE(cards[i].get(), addresses[i]);
        QTRY_VERIFY(!dialog->isSearching());
        // The search runs again after the undo and finds both groups.
        QCOMPARE(dialog->groups().size(), std::size_t{2});
        f.page->undoStack()->redo();
        QCOMPARE(cards.size(), std::size_t{3});
        QCOMPARE(cards[0]->note(), std::optional<std::string>("first / second"));
        QVERIFY(f.page->isModified());
        QVERIFY(f.page->window()->isWindowModified());

        // The merge is a step of the document's undo: Ctrl+Z in the window takes it back,
        // the filtered list shows every card again and the document is as opened.
        dialog->close();
        f.page->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.page->window()));
        // One step on the stack, so one Ctrl+Z returns to the opened state.
        QCOMPARE(f.page->undoStack()->index(), 1);
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.page->undoStack()->index(), 0);
        QCOMPARE(saved(), before);
        QCOMPARE(f.page->list()->model()->rowCount(), 4);
        // The undo index is back at the opened state, so the document and the mark are clean
        // again.
        QVERIFY(!f.page->isModified());
        QVERIFY(!f.page->window()->isWindowModified());
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(cards.size(), std::size_t{3});
        QCOMPARE(f.page->list()->model()->rowCount(), 3);
    }

    void noDuplicatesSaysSoInEachLanguage() {
        const QString path = dir->filePath(QStringLiteral("one.vcf"));
        QVERIFY(writeAll(path, "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nEND:VCARD\n"));
        QVERIFY(FileDrag(f.find("dropArea"), {path}).enterAndDrop());
        // Expected texts for each language in the window's order, starting with the language it
        // opens in.
        const struct {
            QString none;
            QString button;
        } steps[] = {
            {QStringLiteral("沒有找到重複的聯絡人"), QStringLiteral("尋找重複")},
            {QStringLiteral("No duplicate contacts found"), QStringLiteral("Find duplicates")},
            {QStringLiteral("没有找到重复的联系人"), QStringLiteral("查找重复")}};
        for (const auto& step : steps) {
            QTest::mouseClick(f.find<QPushButton>("duplicatesButton"), Qt::LeftButton);
            auto* none = f.find<QLabel>("noDuplicates");
            QTRY_VERIFY(none && none->isVisible());
            QCOMPARE(none->text(), step.none);
            QCOMPARE(f.find<QPushButton>("duplicatesButton")->text(), step.button);
            // Accepting closes the dialog before the next click, and tapLanguage moves to the next
            // language.
            f.page->duplicatesDialog()->accept();
            f.page->tapLanguage();
        }
    }

    void shortcutsDoNothingWithoutDocument() {
        // With no document open, both shortcuts do nothing: no export dialog is asked for and no
        // duplicates dialog is created.
        press(QKeySequence(Qt::CTRL | Qt::Key_E));
        press(QKeySequence(Qt::CTRL | Qt::Key_D));
        QVERIFY(f.platform().exportRequests.empty());
        QVERIFY(!f.page->duplicatesDialog());
    }
};

QTEST_MAIN(DuplicatesExportTest)
#include "duplicates_export_test.moc"
