// What the user typed is what is saved, and nothing the user did not ask for happens to the
// cards: numbers typed and pasted as they are, emptied fields removing their lines, Delete on
// the ticked cards the search shows, Save writing the kind its name says, several files
// dropped, and duplicates merged only as the preview shows and the user chose.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUndoStack>

#include "dialogs/delete_confirmation.h"
#include "dialogs/duplicates_dialog.h"
#include "dialogs/merge_preview_dialog.h"
#include "document/save_text.h"
#include "editor/card_editor.h"
#include "editor/editor_line_edit.h"
#include "export/export_table.h"
#include "list/card_filter_model.h"
#include "list/card_list_model.h"
#include "list/list_card_view.h"
#include "log.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

const QByteArray kJohn =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;;;\r\nFN:John Smith\r\n"
    "TEL;TYPE=CELL:0912-345-678\r\nTEL;TYPE=WORK:02-2345-6789\r\nNOTE:old note\r\nEND:VCARD\r\n";

const QByteArray kFive =
    "BEGIN:VCARD\nVERSION:3.0\nN:陳;大文;;;\nFN:陳大文\nTEL:0911\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:Smith;John;;;\nFN:John Smith\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann;;;\nFN:Ann Lee\nTEL:0911\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:\nTEL:0911\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:Roe;Richard;;;\nFN:Richard Roe\nEND:VCARD\n";

}  // namespace

class UserDataTest : public QObject {
    Q_OBJECT

  private:
    AppFixture f;
    std::unique_ptr<QTemporaryDir> dir;
    log::Capture quiet;

    const MyHomePageState& state() const { return f.page->state(); }
    ListCardView* list() const { return f.page->list(); }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir->filePath(name);
        if (!writeAll(path, bytes)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    void open(const QByteArray& bytes) {
        QVERIFY(FileDrag(f.find("dropArea"), {file(QStringLiteral("cards.vcf"), bytes)})
                    .enterAndDrop());
    }
    EditorLineEdit* field(const QString& name) const {
        return f.page->editor()->findChild<EditorLineEdit*>(name);
    }
    // Text as the user enters it: ASCII as keystrokes, other characters committed one by one
    // as an input method does.
    static void enter(QWidget* target, const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(target, QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QCoreApplication::sendEvent(target, &commit);
            }
        }
    }
    void search(const QString& text) {
        auto* searchField = f.find<QLineEdit>("searchField");
        searchField->clear();
        enter(searchField, text);
        list()->filterModel()->finishSearch();
    }
    // Switches the window's language: Traditional Chinese, English, Simplified Chinese, ...
    void nextLanguage() { f.app->changeLanguage(); }
    std::string raw(std::size_t card) const { return state().cards[card]->rawText(); }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.app->frame()));
        f.app->frame()->activateWindow();
    }
    void cleanup() {
        f.stop();
        dir.reset();
    }

    // The telephone field keeps what is typed or pasted, as the card keeps it; only line
    // breaks and control characters are refused, on typing and on paste alike.
    void telephoneFieldKeepsWhatIsTypedAndPasted_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("kept");
        const struct {
            const char* tag;
            QString input;
            QString kept;
        } cases[] = {
            {"extension", QStringLiteral("(02) 2345-6789 ext. 12"),
             QStringLiteral("(02) 2345-6789 ext. 12")},
            {"trunk prefix", QStringLiteral("+44 (0)20 7946 0000"),
             QStringLiteral("+44 (0)20 7946 0000")},
            {"vanity number", QStringLiteral("1-800-FLOWERS"), QStringLiteral("1-800-FLOWERS")},
            {"dots, slash, x", QStringLiteral("089.12/34 x 5"), QStringLiteral("089.12/34 x 5")},
            {"Chinese extension", QStringLiteral("02-2345-6789 分機 12"),
             QStringLiteral("02-2345-6789 分機 12")},
            {"dial signs", QStringLiteral("*31#0912,345;6"), QStringLiteral("*31#0912,345;6")},
        };
        for (const auto& c : cases) {
            QTest::addRow("typed: %s", c.tag) << c.input << false << c.kept;
            QTest::addRow("pasted: %s", c.tag) << c.input << true << c.kept;
        }
        QTest::addRow("pasted: line breaks")
            << QStringLiteral("0912\n345\r\n678") << true << QStringLiteral("0912345678");
        QTest::addRow("pasted: tab, bell, DEL, NEL, line separator")
            << QStringLiteral(
                   "02\t2345\a67\x7f"
                   "89\u0085 \u2028x1")
            << true << QStringLiteral("0223456789 x1");
    }
    void telephoneFieldKeepsWhatIsTypedAndPasted() {
        QFETCH(QString, input);
        QFETCH(bool, paste);
        QFETCH(QString, kept);
        open(kJohn);
        EditorLineEdit* phone = field(QStringLiteral("phoneField0"));
        QVERIFY(phone && phone->isVisible());
        phone->setFocus();
        phone->selectAll();
        QTest::keyClick(phone, Qt::Key_Backspace);
        if (paste) {
            QApplication::clipboard()->setText(input);
            QTest::keyClick(phone, Qt::Key_V, Qt::ControlModifier);
        } else {
            enter(phone, input);
        }
        QCOMPARE(phone->text(), kept);
        list()->setFocus();  // leaving the field writes it
        const std::vector<TelephoneEntry> phones = state().cards[0]->typedTelephone();
        QCOMPARE(QString::fromStdString(phones.at(0).number), kept);
        QCOMPARE(f.page->undoStack()->count(), 1);
        QVERIFY(raw(0).find("TEL;TYPE=WORK:02-2345-6789\r\n") != std::string::npos);
    }

    // Emptying a field removes its value, as one step that Ctrl+Z takes back byte for byte.
    // The rows below an emptied number still write their own lines.
    void emptyingAFieldRemovesItsValue_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("added");
        QTest::addRow("first number")
            << QStringLiteral("phoneField0") << QStringList{QStringLiteral("TEL;TYPE=CELL")}
            << QStringList{};
        QTest::addRow("second number")
            << QStringLiteral("phoneField1") << QStringList{QStringLiteral("TEL;TYPE=WORK")}
            << QStringList{};
        QTest::addRow("note") << QStringLiteral("noteField") << QStringList{QStringLiteral("NOTE")}
                              << QStringList{};
        QTest::addRow("name") << QStringLiteral("nameField")
                              << QStringList{QStringLiteral("Smith"), QStringLiteral("John")}
                              << QStringList{QStringLiteral("\r\nN:;;;;\r\n"),
                                             QStringLiteral("\r\nFN:\r\n")};
    }
    void emptyingAFieldRemovesItsValue() {
        QFETCH(QString, fieldName);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, added);
        open(kJohn);
        const std::string before = raw(0);
        // The one-line fields and the note's several lines.
        auto* emptied = f.page->editor()->findChild<QWidget*>(fieldName);
        QVERIFY(emptied);
        auto* line = qobject_cast<QLineEdit*>(emptied);
        auto* lines = qobject_cast<QPlainTextEdit*>(emptied);
        QVERIFY(line || lines);
        // The name shows after a short delay.
        QTRY_VERIFY(!(line ? line->text() : lines->toPlainText()).isEmpty());
        emptied->setFocus();
        if (line)
            line->selectAll();
        else
            lines->selectAll();
        QTest::keyClick(emptied, Qt::Key_Backspace);
        QVERIFY(f.page->isModified());
        list()->setFocus();
        for (const QString& text : gone)
            QVERIFY2(raw(0).find(text.toStdString()) == std::string::npos, qPrintable(text));
        for (const QString& text : added)
            QVERIFY2(raw(0).find(text.toStdString()) != std::string::npos, qPrintable(text));
        QCOMPARE(f.page->undoStack()->count(), 1);
        if (fieldName == QStringLiteral("nameField")) {
            QCOMPARE(state().cards[0]->name1(), std::string());
            QCOMPARE(list()->model()->index(0, 0).data().toString(), QStringLiteral("空的"));
        }
        if (fieldName == QStringLiteral("phoneField0")) {
            // The work number moved up a row and still writes its own line.
            EditorLineEdit* work = field(QStringLiteral("phoneField0"));
            QCOMPARE(work->text(), QStringLiteral("02-2345-6789"));
            QCOMPARE(f.page->editor()->phoneRowCount(), 1);
            work->setFocus();
            work->end(false);
            QTest::keyClicks(work, QStringLiteral(" x 9"));
            list()->setFocus();
            QVERIFY(raw(0).find("TEL;TYPE=WORK:02-2345-6789 x 9\r\n") != std::string::npos);
            f.page->undo();
        }
        f.page->undo();
        QCOMPARE(raw(0), before);
        QVERIFY(!f.page->isModified());
    }

    // An empty field left empty writes nothing: no step, no change.
    void leavingAnEmptyFieldChangesNothing() {
        open("BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:\nEND:VCARD\n");
        const std::string before = raw(0);
        EditorLineEdit* name = field(QStringLiteral("nameField"));
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Backspace);
        list()->setFocus();
        QCOMPARE(raw(0), before);
        QCOMPARE(f.page->undoStack()->count(), 0);
        QVERIFY(!f.page->isModified());
    }

    // Delete acts on the ticked cards the search shows. The ticks it hides are kept, and the
    // side panel counts them in the window's language.
    void deleteActsOnTheTickedCardsShown() {
        open(kFive);
        for (int row : {0, 2, 4}) f.clickTick(row);
        search(QStringLiteral("0911"));
        auto* hidden = f.find<QLabel>("hiddenTicksLabel");
        auto* deleteButton = f.find<QPushButton>("deleteButton");
        QVERIFY(!hidden->isHidden());  // in the side panel, which opens over the editor
        QVERIFY(deleteButton->isEnabled());
        const QString counts[] = {QStringLiteral("搜尋隱藏的已勾選聯絡人：1"),
                                  QStringLiteral("Ticked but hidden by the search: 1"),
                                  QStringLiteral("搜索隐藏的已勾选联系人：1")};
        for (const QString& count : counts) {
            QCOMPARE(hidden->text(), count);
            nextLanguage();
        }

        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Delete);
        auto* confirmation = f.find<DeleteConfirmation>("deleteConfirmation");
        QVERIFY(confirmation->isVisible());
        QCOMPARE(f.find<QLabel>("deleteConfirmationQuestion")->text(),
                 QStringLiteral("刪除 2 位聯絡人：陳大文、Ann Lee？"));
        f.click("dialogDeleteButton");
        QCOMPARE(state().cards.size(), std::size_t{3});
        QCOMPARE(state().cards[0]->name1(), std::string("John Smith"));
        QCOMPARE(state().cards[2]->name1(), std::string("Richard Roe"));
        QCOMPARE(ticks(state()), (std::vector<bool>{false, false, true}));
        QCOMPARE(list()->cardModel()->checkedCount(), 1);

        // Only hidden ticks left: Delete has nothing to act on.
        QVERIFY(hidden->isVisible());
        QVERIFY(!deleteButton->isEnabled());
        QTest::keyClick(list(), Qt::Key_Delete);
        QVERIFY(!confirmation->isVisible());
        f.page->deleteChecked();
        QCOMPARE(state().cards.size(), std::size_t{3});

        // The search ends: every tick is shown again.
        search(QString());
        QVERIFY(!hidden->isVisible());
        QVERIFY(deleteButton->isEnabled());
        f.page->undo();
        QCOMPARE(state().cards.size(), std::size_t{5});
    }

    // The confirmation names how many cards go and the first three of them.
    void deleteConfirmationNamesTheCards_data() {
        QTest::addColumn<int>("language");  // languages switched from Traditional Chinese
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("question");
        QTest::addRow("one, English")
            << 1 << QList<int>{1} << QStringLiteral("Delete 1 contact: John Smith?");
        QTest::addRow("three, English")
            << 1 << QList<int>{0, 1, 3}
            << QStringLiteral("Delete 3 contacts: 陳大文, John Smith, Empty?");
        QTest::addRow("four, English")
            << 1 << QList<int>{0, 1, 2, 4}
            << QStringLiteral("Delete 4 contacts: 陳大文, John Smith, Ann Lee, \u2026?");
        QTest::addRow("four, Simplified Chinese")
            << 2 << QList<int>{0, 1, 2, 4}
            << QStringLiteral("删除 4 位联系人：陳大文、John Smith、Ann Lee、\u2026？");
        QTest::addRow("one, Traditional Chinese")
            << 0 << QList<int>{3} << QStringLiteral("刪除 1 位聯絡人：空的？");
    }
    void deleteConfirmationNamesTheCards() {
        QFETCH(int, language);
        QFETCH(QList<int>, ticked);
        QFETCH(QString, question);
        open(kFive);
        for (int i = 0; i < language; ++i) nextLanguage();
        for (int place : ticked) list()->cardModel()->setChecked(place, true);
        f.page->askToDeleteChecked();
        QVERIFY(f.find("deleteConfirmation")->isVisible());
        QCOMPARE(f.find<QLabel>("deleteConfirmationQuestion")->text(), question);
    }

    // Save offers vCard, Excel workbook and CSV and writes the kind the chosen name ends in;
    // a name without an ending gets the chosen kind's. Only a vCard file becomes the
    // document's file: after a workbook or a table the document keeps its file and its mark.
    void saveWritesTheKindItsNameSays_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("kind");  // ExportFormat
        QTest::addRow("vCard") << QStringLiteral("out.vcf") << 0 << QStringLiteral("out.vcf")
                               << int(ExportFormat::vcf);
        QTest::addRow("vCard chosen, no ending")
            << QStringLiteral("out") << 0 << QStringLiteral("out.vcf") << int(ExportFormat::vcf);
        QTest::addRow("workbook chosen, no ending")
            << QStringLiteral("out") << 1 << QStringLiteral("out.xlsx") << int(ExportFormat::xlsx);
        QTest::addRow("CSV chosen, no ending")
            << QStringLiteral("out") << 2 << QStringLiteral("out.csv") << int(ExportFormat::csv);
        QTest::addRow("CSV by name, vCard chosen")
            << QStringLiteral("OUT.CSV") << 0 << QStringLiteral("OUT.CSV")
            << int(ExportFormat::csv);
        QTest::addRow("workbook by name, CSV chosen")
            << QStringLiteral("out.xlsx") << 2 << QStringLiteral("out.xlsx")
            << int(ExportFormat::xlsx);
        QTest::addRow("another ending is vCard")
            << QStringLiteral("out.txt") << 1 << QStringLiteral("out.txt")
            << int(ExportFormat::vcf);
    }
    void saveWritesTheKindItsNameSays() {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(int, kind);
        open(kFive);
        const QString opened = f.page->document().currentFile();
        f.page->addCard();
        const std::string vcard = buildOutputText(state().cards);
        f.platform().setNextSaveName(dir->filePath(typed), filter);
        QVERIFY(f.page->save());
        QCOMPARE(f.platform().saveRequests.back().filters,
                 (QStringList{QStringLiteral("vCard 檔案 (*.vcf)"),
                              QStringLiteral("Excel 活頁簿 (*.xlsx)"),
                              QStringLiteral("CSV 檔案 (*.csv)")}));
        const QString path = dir->filePath(written);
        const QByteArray bytes = readAll(path);
        switch (static_cast<ExportFormat>(kind)) {
            case ExportFormat::vcf:
                QCOMPARE(bytes, QByteArray::fromStdString(vcard));
                QCOMPARE(f.page->document().currentFile(), path);
                QVERIFY(!f.page->isModified());
                return;
            case ExportFormat::xlsx:
                QVERIFY(bytes.startsWith("PK"));
                break;
            case ExportFormat::csv:
                QCOMPARE(bytes, QByteArray::fromStdString(toCsv(buildExportTable(state().cards))));
                break;
        }
        QCOMPARE(f.page->document().currentFile(), opened);
        QVERIFY(f.page->isModified());
        QCOMPARE(f.platform().showing.back().text,
                 QStringLiteral("已寫入「%1」。表格保存的欄位比 vCard 少：文件仍標示為未儲存。")
                     .arg(written));
        // The next save proposes the vCard file's folder again.
        f.platform().cancelNextSave();
        f.page->save();
        QCOMPARE(f.platform().saveRequests.back().start, opened);
    }

    // Several files dropped at once: the first opens, and a notice names the others, which
    // are not opened. One file dropped says nothing more.
    void severalFilesDroppedOpenTheFirstAndNameTheOthers() {
        const QString a = file(QStringLiteral("a.vcf"), kJohn);
        const QString b = file(QStringLiteral("b.vcf"), kFive);
        const QString c = file(QStringLiteral("c.csv"), "名字,手機\nAnn,0912\n");
        QVERIFY(FileDrag(f.find("dropArea"), {a, b, c}).enterAndDrop());
        QCOMPARE(f.page->document().currentFile(), a);
        QCOMPARE(state().cards.size(), std::size_t{1});
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        QCOMPARE(f.platform().showing.front().text,
                 QStringLiteral("一次只開啟一個檔案。未開啟：b.vcf、c.csv"));

        f.platform().notices.clear();
        QVERIFY(FileDrag(f.find("dropArea"), {b}).enterAndDrop());
        QCOMPARE(state().cards.size(), std::size_t{5});
        QVERIFY(f.platform().notices.empty());
    }

    // The number region comes from the numbers and the system's locale, never from the
    // window's language: the groups found are the same in every language.
    void duplicatesFollowTheSystemLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("language");
        QTest::addColumn<std::vector<std::size_t>>("group");
        const std::vector<std::size_t> taiwanese{0, 1};
        const std::vector<std::size_t> german{2, 3};
        for (int language : {0, 1, 2}) {
            QTest::addRow("zh_TW.UTF-8, language %d", language)
                << QStringLiteral("zh_TW.UTF-8") << language << taiwanese;
            QTest::addRow("de_DE, language %d", language)
                << QStringLiteral("de_DE") << language << german;
        }
    }
    void duplicatesFollowTheSystemLocale() {
        QFETCH(QString, locale);
        QFETCH(int, language);
        QFETCH(std::vector<std::size_t>, group);
        f.platform().setSystemLocale(locale);
        open(
            "BEGIN:VCARD\nVERSION:3.0\nFN:Ann\nTEL:0912-345-678\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:3.0\nFN:Bob\nTEL:+886 912 345 678\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:3.0\nFN:Cy\nTEL:+49 30 1234567\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:3.0\nFN:Dee\nTEL:030 1234567\nEND:VCARD\n");
        for (int i = 0; i < language; ++i) nextLanguage();
        f.page->findDuplicates();
        DuplicatesDialog* dialog = f.page->duplicatesDialog();
        // The groups are found on another thread.
        QTRY_COMPARE(dialog->groups().size(), std::size_t{1});
        QCOMPARE(dialog->groups()[0].cards, group);
    }

    // Merge shows the card it makes first; the user picks whose name it keeps and unticks
    // the cards of another person, who stay as they are. One step, undone byte for byte.
    void mergeShowsTheResultAndMergesOnlyWhatTheUserChose() {
        open(
            "BEGIN:VCARD\nVERSION:3.0\nN:陳;大文;;;\nFN:陳大文\nTEL;TYPE=CELL:0912-345-678\n"
            "NOTE:first\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:3.0\nN:Chen;David;;;\nFN:David Chen\n"
            "TEL;TYPE=CELL:+886 912 345 678\nTEL;TYPE=HOME:02-2700-1234\n"
            "EMAIL:david@example.com\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:3.0\nN:Wang;Mary;;;\nFN:Mary Wang\nTEL;TYPE=CELL:0912345678\n"
            "NOTE:his mother\nEND:VCARD\n");
        const std::vector<std::string> before = texts(state());
        f.page->findDuplicates();
        DuplicatesDialog* duplicates = f.page->duplicatesDialog();
        QTRY_COMPARE(duplicates->groups().size(), std::size_t{1});  // found on another thread
        QCOMPARE(duplicates->groups()[0].cards, (std::vector<std::size_t>{0, 1, 2}));
        QTest::mouseClick(duplicates->findChild<QPushButton*>(QStringLiteral("mergeButton")),
                          Qt::LeftButton);
        // Nothing merged yet: the preview asks.
        QCOMPARE(texts(state()), before);
        auto* preview = duplicates->findChild<MergePreviewDialog*>();
        QVERIFY(preview && preview->isVisible());
        auto* result = preview->findChild<QLabel*>(QStringLiteral("mergeResult"));
        const auto shows = [result](const char* text) {
            return result->text().contains(QString::fromUtf8(text));
        };
        QVERIFY(shows("<b>陳大文</b>"));
        QVERIFY(shows("02-2700-1234 (住家)"));
        QVERIFY(shows("david@example.com"));
        QVERIFY(shows("first / his mother"));

        QTest::mouseClick(preview->findChild<QRadioButton*>(QStringLiteral("mergeKeepName1")),
                          Qt::LeftButton);
        QTest::mouseClick(preview->findChild<QCheckBox*>(QStringLiteral("mergeSamePerson2")),
                          Qt::LeftButton);
        QVERIFY(shows("<b>David Chen</b>"));
        QVERIFY(!shows("his mother"));
        QVERIFY(!preview->findChild<QRadioButton*>(QStringLiteral("mergeKeepName2"))->isEnabled());

        f.click("mergeConfirmButton");
        QCOMPARE(state().cards.size(), std::size_t{2});
        QCOMPARE(state().cards[0]->name1(), std::string("David Chen"));
        QVERIFY(raw(0).find("02-2700-1234") != std::string::npos);
        QCOMPARE(raw(1), before[2]);
        QCOMPARE(f.page->undoStack()->count(), 1);
        f.page->undo();
        QCOMPARE(texts(state()), before);
    }

    // Fewer than two cards ticked: no merge offered; the chosen name follows the ticks.
    void mergeNeedsTwoCards() {
        open(
            "BEGIN:VCARD\nVERSION:3.0\nFN:Ann\nTEL:0912-345-678\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:3.0\nFN:Ann B\nTEL:0912345678\nEND:VCARD\n");
        f.page->askToMerge({0, 1});
        auto* preview = f.page->findChild<MergePreviewDialog*>();
        QVERIFY(preview && preview->isVisible());
        auto* merge = preview->findChild<QPushButton*>(QStringLiteral("mergeConfirmButton"));
        auto* tooFew = preview->findChild<QLabel*>(QStringLiteral("mergeTooFew"));
        QVERIFY(merge->isEnabled());
        QVERIFY(!tooFew->isVisible());
        QTest::mouseClick(preview->findChild<QCheckBox*>(QStringLiteral("mergeSamePerson0")),
                          Qt::LeftButton);
        QVERIFY(!merge->isEnabled());
        QVERIFY(tooFew->isVisible());
        QVERIFY(preview->findChild<QRadioButton*>(QStringLiteral("mergeKeepName1"))->isChecked());
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("mergeCancelButton")),
                          Qt::LeftButton);
        QCOMPARE(state().cards.size(), std::size_t{2});
        QCOMPARE(f.page->undoStack()->count(), 0);
    }
};

QTEST_MAIN(UserDataTest)
#include "user_data_test.moc"
