// The window's rough edges a new user meets first, driven through the real window: the list
// stays where it is while boxes are ticked, a click on a row gives the list the keys, and the
// window's shortcuts work from inside the text fields.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include "dialogs/duplicates_dialog.h"
#include "dialogs/encoding_question.h"
#include "l10n/l10n.h"
#include "list/list_card_view.h"
#include "shell/l10n_qt.h"
#include "widgets/side_panel.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

const QByteArray kThreeCards =
    "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nTEL;TYPE=CELL:0912345678\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Bob;;;\nTEL;TYPE=CELL:0933111222\nNOTE:hi\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Cy;;;\nEND:VCARD\n";

// A table with a column no card field takes.
const QByteArray kCsvWithHobby = "名字,手機,Hobby\nDee,0955000111,chess\nEve,0966000222,go\n";

// Too little Big5 text for the detector to decide: 名字 over 王小明.
const QByteArray kBig5Csv = QByteArray::fromHex("a657a6720d0aa4fda470a9fa0d0a");

}  // namespace

class FrictionTest : public QObject {
    Q_OBJECT

  private:
    AppFixture f;
    std::unique_ptr<QTemporaryDir> dir;

    ListCardView* list() const { return f.page->list(); }
    QString file(const char* name, const QByteArray& bytes) const {
        const QString path = dir->filePath(QLatin1String(name));
        writeAll(path, bytes);
        return path;
    }
    void openThreeCards() {
        QVERIFY(FileDrag(f.find("dropArea"), {file("three.vcf", kThreeCards)}).enterAndDrop());
        QCOMPARE(f.page->state().cards.size(), std::size_t{3});
    }
    // Where the tick box of row lies in the window.
    QRect tickInWindow(int row) const {
        const QRect box = list()->tickRect(row);
        return {list()->viewport()->mapTo(f.page->window(), box.topLeft()), box.size()};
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

    // The panel of Delete and Cancel opens beside the list without pushing it: the next tick
    // lands on the box it was meant for, not on the panel's Cancel.
    void tickingLeavesTheListInPlace() {
        openThreeCards();
        const QRect before = tickInWindow(1);
        f.clickTick(0);
        auto* panel = f.find<SidePanel>("sidePanel");
        QTRY_COMPARE(panel->width(), SidePanel::kOpenWidth);
        QCOMPARE(tickInWindow(1), before);
        const QRect panelInWindow(panel->mapTo(f.page->window(), QPoint()), panel->size());
        const QRect listInWindow(list()->mapTo(f.page->window(), QPoint()), list()->size());
        QVERIFY(!panelInWindow.intersects(listInWindow));
        QVERIFY(f.find<QPushButton>("cancelButton")->isVisible());
        // The panel covers what lies under it.
        QWidget* under = f.page->window()->childAt(panelInWindow.center());
        QVERIFY(under == panel || panel->isAncestorOf(under));

        f.clickTick(1);
        QCOMPARE(ticks(f.page->state()), (std::vector<bool>{true, true, false}));
    }

    // A click on a row's text gives the list the keys, so the arrows and End go on from the
    // row clicked, also from a field being edited.
    void aClickOnARowGivesTheListTheKeys() {
        openThreeCards();
        f.page->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.page->window()));
        auto* name = f.find<QLineEdit>("nameField");
        name->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return name->hasFocus(); }));
        f.clickText(1);
        QCOMPARE(f.page->state().selectedIndex, 1);
        QVERIFY(list()->hasFocus());
        f.key(Qt::Key_Down);
        QCOMPARE(f.page->state().selectedIndex, 2);
        f.key(Qt::Key_Home);
        QCOMPARE(f.page->state().selectedIndex, 0);
        f.key(Qt::Key_End);
        QCOMPARE(f.page->state().selectedIndex, 2);
    }

    // Export and Find duplicates answer their keys in every text field, where a line edit
    // would take Ctrl+E and Ctrl+D for moving to the end and deleting.
    void windowKeysWorkFromTheFields_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("search") << QStringLiteral("searchField");
        QTest::newRow("name") << QStringLiteral("nameField");
        QTest::newRow("telephone") << QStringLiteral("phoneField0");
        QTest::newRow("note") << QStringLiteral("noteField");
    }
    void windowKeysWorkFromTheFields() {
        QFETCH(QString, field);
        openThreeCards();
        auto* edit = f.page->window()->findChild<QWidget*>(field);
        QVERIFY(edit && edit->isVisible());
        // The text and the cursor at its start, in a one-line field or the note's several.
        const auto typeAndGoHome = [edit] {
            edit->setFocus();
            if (auto* line = qobject_cast<QLineEdit*>(edit)) {
                if (line->text().isEmpty()) line->setText(QStringLiteral("abc"));
                line->setCursorPosition(0);
            } else if (auto* text = qobject_cast<QPlainTextEdit*>(edit)) {
                if (text->toPlainText().isEmpty()) text->setPlainText(QStringLiteral("abc"));
                text->moveCursor(QTextCursor::Start);
            }
        };
        typeAndGoHome();
        f.platform().cancelNextExport();
        QTest::keyClick(edit, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(f.platform().exportRequests.size(), std::size_t{1});
        typeAndGoHome();
        QTest::keyClick(edit, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(f.page->duplicatesDialog() && f.page->duplicatesDialog()->isVisible());
    }

    // Both a vCard file and a CSV table of undecided encoding ask the same question: each
    // encoding named in words in the interface's language with the file read in it; the
    // answer opens the file in that encoding, Cancel changes nothing.
    void undecidedEncodingsAreAskedInWords_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("preview");
        QTest::newRow("vCard") << QStringLiteral(QUILLFOLD_TEST_DATA_DIR
                                                 "/encoding/big5_short_undeclared.vcf")
                               << QStringLiteral("王小明");
        QTest::newRow("CSV") << QString() << QStringLiteral("王小明");
    }
    void undecidedEncodingsAreAskedInWords() {
        QFETCH(QString, path);
        QFETCH(QString, preview);
        if (path.isEmpty()) path = file("people.csv", kBig5Csv);
        openThreeCards();
        const auto cards = addresses(f.page->state());

        f.platform().cancelNextEncoding();
        QVERIFY(FileDrag(f.find("dropArea"), {path}).enterAndDrop());
        QCOMPARE(f.platform().encodingRequests.size(), std::size_t{1});
        const auto& options = f.platform().encodingRequests[0].options;
        const auto big5 = std::find_if(options.begin(), options.end(), [](const auto& option) {
            return option.encoding == QStringLiteral("BIG5");
        });
        QVERIFY(big5 != options.end());
        QCOMPARE(big5->label, QStringLiteral("繁體中文（Big5）"));
        QCOMPARE(big5->names, QStringList{preview});
        for (const EncodingOption& option : options) QVERIFY(!option.label.isEmpty());
        QCOMPARE(addresses(f.page->state()), cards);
        QVERIFY(f.platform().showing.empty());

        f.platform().setNextEncoding(QStringLiteral("BIG5"));
        QVERIFY(FileDrag(f.find("dropArea"), {path}).enterAndDrop());
        QCOMPARE(f.page->state().cards.size(), std::size_t{1});
        QCOMPARE(f.page->state().cards[0]->name1(), std::string("王小明"));
        // An imported table has no file to save to; a vCard file is the document's file.
        if (path.endsWith(QStringLiteral(".vcf")))
            QCOMPARE(f.page->state().filePath, path.toStdString());
    }

    // The question shows an option's name in words where it has one.
    void theQuestionShowsTheEncodingInWords() {
        EncodingQuestion question(
            QStringLiteral("old.csv"),
            {{QStringLiteral("GB18030"), {QStringLiteral("王小明")}, QStringLiteral("简体中文")},
             {QStringLiteral("KOI8-R"), {}, {}}},
            f.page);
        QCOMPARE(question.list()->item(0)->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("简体中文\n王小明"));
        QVERIFY(question.list()
                    ->item(1)
                    ->data(Qt::AccessibleTextRole)
                    .toString()
                    .startsWith(QStringLiteral("KOI8-R\n")));
        QCOMPARE(question.chosenEncoding(), QStringLiteral("GB18030"));
    }

    // Importing while cards are open asks whether to add the imported cards to them (one
    // step, which Undo takes back) or to replace them; Cancel changes nothing. The notice
    // names the columns no card took.
    void importAsksToAddOrReplace_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("add") << static_cast<int>(ImportAnswer::Add)
                             << QStringList{"Ann", "Bob", "Cy", "Dee", "Eve"};
        QTest::newRow("replace") << static_cast<int>(ImportAnswer::Replace)
                                 << QStringList{"Dee", "Eve"};
        QTest::newRow("cancel") << static_cast<int>(ImportAnswer::Cancel)
                                << QStringList{"Ann", "Bob", "Cy"};
    }
    void importAsksToAddOrReplace() {
        QFETCH(int, answer);
        QFETCH(QStringList, names);
        openThreeCards();
        const QString opened = QString::fromStdString(f.page->state().filePath);
        const std::vector<std::string> before = texts(f.page->state());
        f.platform().answerNextImport(static_cast<ImportAnswer>(answer));
        const QString csv = file("more.csv", kCsvWithHobby);
        QVERIFY(FileDrag(f.find("dropArea"), {csv}).enterAndDrop());

        QCOMPARE(f.platform().importQuestions.size(), std::size_t{1});
        const ImportQuestion& asked = f.platform().importQuestions[0];
        QCOMPARE(asked.title, QStringLiteral("匯入聯絡人"));
        QVERIFY(asked.text.contains(QStringLiteral("「more.csv」")));
        QCOMPARE(asked.add, QStringLiteral("新增到這些聯絡人"));
        QCOMPARE(asked.replace, QStringLiteral("取代它們"));
        QStringList shown;
        for (const auto& card : f.page->state().cards)
            shown << QString::fromStdString(card->name1());
        QCOMPARE(shown, names);

        const auto kind = static_cast<ImportAnswer>(answer);
        if (kind == ImportAnswer::Cancel) {
            QVERIFY(f.platform().showing.empty());
            QCOMPARE(texts(f.page->state()), before);
            return;
        }
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        QVERIFY2(f.platform().showing[0].text.contains(QStringLiteral("未匯入的欄位：Hobby")),
                 qPrintable(f.platform().showing[0].text));
        if (kind == ImportAnswer::Add) {
            // The document is still the file opened, with changes; the first card added is
            // selected, and Undo takes the whole import back.
            QCOMPARE(QString::fromStdString(f.page->state().filePath), opened);
            QCOMPARE(f.page->state().selectedIndex, 3);
            QVERIFY(f.page->isModified());
            f.page->undo();
            QCOMPARE(texts(f.page->state()), before);
            QVERIFY(!f.page->isModified());
            f.page->redo();
            QCOMPARE(f.page->state().cards.size(), std::size_t{5});
        }
    }

    // Into an empty window, an import asks nothing.
    void importIntoAnEmptyWindowAsksNothing() {
        QVERIFY(FileDrag(f.find("dropArea"), {file("more.csv", kCsvWithHobby)}).enterAndDrop());
        QVERIFY(f.platform().importQuestions.empty());
        QCOMPARE(f.page->state().cards.size(), std::size_t{2});
    }

    // A file opened clears what earlier files said, an error included.
    void openingClearsOlderNotices() {
        QVERIFY(FileDrag(f.find("dropArea"), {file("broken.vcf", "no cards here")}).enterAndDrop());
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        QCOMPARE(f.platform().showing[0].ms, 0);
        openThreeCards();
        QVERIFY(f.platform().showing.empty());
    }

    // The list is as wide as the user drags the splitter, and stays so in the next window.
    void theListsWidthIsDraggedAndRemembered() {
        f.stop();
        const QString ini = dir->filePath(QStringLiteral("settings.ini"));
        int dragged = 0;
        for (int run = 0; run < 2; ++run) {
            QSettings settings(ini, QSettings::IniFormat);
            FakePlatform platform;
            MyApp app(platform, &settings);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(app.frame()));
            app.homePage()->openFile(file("three.vcf", kThreeCards));
            auto* splitter = app.frame()->findChild<QSplitter*>(QStringLiteral("listSplitter"));
            QVERIFY(splitter);
            QWidget* pane = splitter->widget(0);
            QTRY_VERIFY(pane->isVisible());
            if (run == 1) {
                QCOMPARE(pane->width(), dragged);
                break;
            }
            const int before = pane->width();
            // A drag of the handle 90 pixels to the right, as the mouse makes it.
            QSplitterHandle* handle = splitter->handle(1);
            const QPoint from = handle->rect().center();
            const QPoint to = from + QPoint(90, 0);
            const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButton button,
                                       Qt::MouseButtons held) {
                QMouseEvent event(type, QPointF(at), QPointF(handle->mapToGlobal(at)), button, held,
                                  Qt::NoModifier);
                QCoreApplication::sendEvent(handle, &event);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
            dragged = pane->width();
            QCOMPARE(dragged, before + 90);
            // The list and the search follow the column's width.
            QCOMPARE(app.homePage()->list()->width(), dragged);
        }
        f.start();
    }

    // The menu button of the title bar lists every action with its key, in the interface's
    // language, and runs the action chosen; every button names its action and key in a
    // tooltip.
    void theMenuListsEveryActionWithItsKey_data() {
        QTest::addColumn<int>("languageChanges");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("tooltips");  // export, save, language label, menu
        QTest::newRow("zh_TW") << 0
                               << QStringList{"新增檔案|Ctrl+N",
                                              "開啟…|Ctrl+O",
                                              "儲存…|Ctrl+S",
                                              "匯出…|Ctrl+E",
                                              "新增聯絡人|",
                                              "搜尋\tCtrl+F|",
                                              "尋找重複項目…|Ctrl+D",
                                              "刪除勾選的聯絡人…|{Del}",
                                              "復原|Ctrl+Z",
                                              "重做|Ctrl+Shift+Z",
                                              "切換語言|",
                                              "結束|Ctrl+Q"}
                               << QStringList{"匯出（Ctrl+E）", "保存（Ctrl+S）", "切換語言",
                                              "選單"};
        QTest::newRow("en") << 1
                            << QStringList{"New|Ctrl+N",
                                           "Open…|Ctrl+O",
                                           "Save…|Ctrl+S",
                                           "Export…|Ctrl+E",
                                           "Add contact|",
                                           "Search\tCtrl+F|",
                                           "Find duplicates…|Ctrl+D",
                                           "Delete ticked contacts…|{Del}",
                                           "Undo|Ctrl+Z",
                                           "Redo|Ctrl+Shift+Z",
                                           "Switch language|",
                                           "Quit|Ctrl+Q"}
                            << QStringList{"Export (Ctrl+E)", "Save (Ctrl+S)", "Switch language",
                                           "Menu"};
        QTest::newRow("zh_CN") << 2 << QStringList{"新建|Ctrl+N",        "打开…|Ctrl+O",
                                                   "保存…|Ctrl+S",       "导出…|Ctrl+E",
                                                   "添加联系人|",        "搜索\tCtrl+F|",
                                                   "查找重复项…|Ctrl+D", "删除勾选的联系人…|{Del}",
                                                   "撤销|Ctrl+Z",        "重做|Ctrl+Shift+Z",
                                                   "切换语言|",          "退出|Ctrl+Q"}
                               << QStringList{"导出（Ctrl+E）", "保存（Ctrl+S）", "切换语言",
                                              "菜单"};
    }
    void theMenuListsEveryActionWithItsKey() {
        QFETCH(int, languageChanges);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, tooltips);
        openThreeCards();
        for (int i = 0; i < languageChanges; ++i) f.app->changeLanguage();
        auto* button = f.find<QToolButton>("menuButton");
        QVERIFY(button && button->isVisible() && button->menu());
        QStringList listed;
        for (QAction* action : button->menu()->actions()) {
            if (action->isSeparator()) continue;
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
            listed << action->text() + QLatin1Char('|') +
                          action->shortcut().toString(QKeySequence::NativeText);
        }
        // Qt names the Delete key in the interface's language.
        entries.replaceInStrings(QStringLiteral("{Del}"),
                                 QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText));
        // The address book and the phone, whose words other tests check, are listed too.
        const S& s = textsOf(f.page);
        entries.insert(2,
                       QString::fromStdString(s.carddav_open()) + QStringLiteral("|Ctrl+Shift+O"));
        const int duplicates =
            entries.indexOf(QRegularExpression(QStringLiteral(".*\\|Ctrl\\+D$")));
        entries.insert(duplicates + 1,
                       QString::fromStdString(s.send_to_phone()) + QStringLiteral("|Ctrl+Shift+M"));
        QCOMPARE(listed, entries);
        QCOMPARE((QStringList{f.find("exportButton")->toolTip(), f.find("saveButton")->toolTip(),
                              f.find("languageLabel")->toolTip(), button->toolTip()}),
                 tooltips);
        for (const char* name :
             {"addButton", "loadedOpenButton", "duplicatesButton", "deleteButton", "cancelButton"})
            QVERIFY2(!f.find(name)->toolTip().isEmpty(), name);

        // Choosing an entry runs its action.
        f.platform().cancelNextExport();
        button->menu()->actions().at(4)->trigger();  // New, Open, Open address book, Save, Export
        QCOMPARE(f.platform().exportRequests.size(), std::size_t{1});
    }

    // Without a document, the entries that act on one are off.
    void theMenuOffersOnlyWhatAnEmptyWindowCanDo() {
        QStringList enabled;
        for (QAction* action : f.find<QToolButton>("menuButton")->menu()->actions())
            if (!action->isSeparator() && action->isEnabled()) enabled << action->text();
        QCOMPARE(enabled, (QStringList{"新增檔案", "開啟…",
                                       QString::fromStdString(textsOf(f.page).carddav_open()),
                                       "復原", "重做", "切換語言", "結束"}));
        QVERIFY(f.find("newButton")->toolTip().contains(QStringLiteral("Ctrl+N")));
    }

    // Find duplicates opens at once and looks for the groups on another thread, showing how
    // far it has come; Cancel stops the search and closes the dialog, which then shows no
    // groups. Groups are rows of a list, not a widget per card.
    void duplicatesAreFoundAwayFromTheWindowAndCanBeCancelled() {
        QByteArray text;
        for (int i = 0; i < 3000; ++i)
            text += "BEGIN:VCARD\nVERSION:3.0\nN:;Person " + QByteArray::number(i % 2000) +
                    ";;;\nTEL;TYPE=WORK:0912" + QByteArray::number(100000 + i) + "\nEND:VCARD\n";
        QVERIFY(FileDrag(f.find("dropArea"), {file("many.vcf", text)}).enterAndDrop());
        f.page->findDuplicates();
        DuplicatesDialog* dialog = f.page->duplicatesDialog();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isSearching());
        QVERIFY(f.find("duplicatesProgress")->isVisible());
        auto* cancel = f.find<QPushButton>("closeButton");
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        QVERIFY(!f.find<QPushButton>("mergeButton")->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->isSearching());
        QVERIFY(dialog->groups().empty());

        f.page->findDuplicates();
        QTRY_VERIFY(!dialog->isSearching());
        QCOMPARE(dialog->groups().size(), std::size_t{1000});
        QCOMPARE(cancel->text(), QStringLiteral("關閉"));
        QVERIFY(!f.find("duplicatesProgress")->isVisible());
        QVERIFY(dialog->findChildren<QLabel*>().size() < 5);
        // English names a work number as the editor does.
        f.app->changeLanguage();
        QVERIFY2(dialog->list()->model()->index(0, 0).data().toString().contains(
                     QStringLiteral("(Work)")),
                 qPrintable(dialog->list()->model()->index(0, 0).data().toString()));
    }

    // The export's titles are in the interface's language, and a fax number comes back from
    // the exported table as a fax number.
    void theExportSpeaksTheInterfacesLanguage() {
        QVERIFY(FileDrag(f.find("dropArea"),
                         {file("fax.vcf",
                               "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nTEL;TYPE=CELL:0912\n"
                               "TEL;TYPE=FAX:02-3\nEND:VCARD\n")})
                    .enterAndDrop());
        f.app->changeLanguage();  // English
        const QString csv = dir->filePath(QStringLiteral("out.csv"));
        f.platform().setNextExportName(csv);
        f.page->exportContacts();
        const QByteArray written = readAll(csv);
        QVERIFY2(written.startsWith("\xEF\xBB\xBFName,Mobile,Work,Home,Fax,Note\r\n"),
                 written.constData());
        f.platform().answerNextImport(ImportAnswer::Replace);
        QVERIFY(FileDrag(f.find("dropArea"), {csv}).enterAndDrop());
        QCOMPARE(f.page->state().cards.size(), std::size_t{1});
        const std::string text = f.page->state().cards[0]->rawText();
        QVERIFY2(text.find("FAX:02-3") != std::string::npos, text.c_str());
    }
};

QTEST_MAIN(FrictionTest)
#include "friction_test.moc"
