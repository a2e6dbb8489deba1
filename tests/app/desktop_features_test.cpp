// What every desktop editor does, driven through the real window and the fake platform: the
// title with the modified mark, the unsaved-changes question, undo and redo, the keyboard,
// Open in the loaded layout, the window's size and the language kept between runs.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QUndoStack>

#include "dialogs/delete_confirmation.h"
#include "editor/card_editor.h"
#include "editor/editor_line_edit.h"
#include "list/card_list_model.h"
#include "list/list_card_view.h"
#include "log.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

// Three vCard 2.1 cards with CRLF line ends, in the order Jane Doe, Bob, Cy, each with one
// telephone of a different type. The tests rely on that order: index 1 is Bob, and the first card
// selected after opening is Jane Doe.
const QByteArray kThreeCards =
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Jane Doe;;;\r\nFN:Jane Doe\r\nTEL;CELL:555-0100\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Bob;;;\r\nFN:Bob\r\nTEL;WORK:555-0101\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Cy;;;\r\nFN:Cy\r\nTEL;HOME:555-0102\r\nEND:VCARD\r\n";

// The document as the undo steps must give it back.
struct Picture {
    std::vector<std::string> texts;
    // Card pointers rather than copies, so an equal Picture also proves that undo and redo bring
    // back the same card objects and do not rebuild them.
    std::vector<Svcard*> addresses;
    std::vector<bool> ticks;
    // The selection index; -1 is only the default for a Picture built without state.
    int selected = -1;
    // The defaulted comparison is member by member, so two Pictures are equal only when texts,
    // addresses, ticks and selection all match.
    bool operator==(const Picture&) const = default;
};
// Snapshots the document through the support helpers, so a test can keep one before an action and
// compare it after undo or redo.
Picture picture(const MyHomePageState& state) {
    return {texts(state), addresses(state), ticks(state), state.selectedIndex};
}

}  // namespace

class DesktopFeaturesTest : public QObject {
    Q_OBJECT

  private:
    // Starts and stops the whole app for each test and gives the window, the page, the fake
    // platform and key presses sent to the window.
    AppFixture f;
    // A fresh temporary directory for each test, created in init and removed in cleanup, so files
    // written by one test never reach the next.
    std::unique_ptr<QTemporaryDir> dir;
    log::Capture quiet;

    QMainWindow* frame() const { return f.app->frame(); }
    const MyHomePageState& state() const { return f.page->state(); }
    ListCardView* list() const { return f.page->list(); }
    // A failed write stops the whole run with qFatal, because every later step would work on a
    // file that is not there.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir->filePath(name);
        if (!writeAll(path, bytes)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Opens the file by dropping it on the drop area, the way a user does. It returns the path so
    // a test can read back what was saved there or open it again.
    QString openThreeCards() {
        const QString path = file(QStringLiteral("three.vcf"), kThreeCards);
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        return path;
    }
    // Finds the field by object name inside the editor only, and yields null when there is no such
    // child.
    EditorLineEdit* field(const char* name) const {
        return f.page->editor()->findChild<EditorLineEdit*>(QLatin1String(name));
    }
    // Types into the name field and leaves it by Tab, which writes it into the card.
    // The list then takes the focus, which writes the field.
    void renameSelected(const QString& name) {
        EditorLineEdit* nameField = field("nameField");
        QTRY_VERIFY(!nameField->text().isEmpty());  // the name shows after a short delay
        nameField->setFocus();
        // Selecting everything first makes the typed name replace the old one and not add to it.
        nameField->selectAll();
        QTest::keyClicks(nameField, name);
        list()->setFocus();
    }
    void english() {
        // The window starts in Traditional Chinese; English comes next.
        f.app->changeLanguage();
        // Index 0 is English. One change from the starting language must land there, or the
        // English titles checked next would not match.
        QCOMPARE(f.app->localeIndex(), 0);
    }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        f.start();
        // The window must be shown and active before the tests send it key presses and shortcuts.
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
        frame()->activateWindow();
    }
    // The app stops first, and only then are the directory and the files it used removed.
    void cleanup() {
        f.stop();
        dir.reset();
    }

    void titleNamesTheFileAndMarksChanges() {
        english();
        // With no document the title is the application name alone, with no file part and no mark.
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Quillfold"));
        f.page->createNewFile();
        // "[*]" is the placeholder that Qt's window-modified mark replaces. The raw title keeps it
        // while isWindowModified decides whether it shows.
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Untitled[*] — Quillfold"));
        QVERIFY(!frame()->isWindowModified());

        openThreeCards();
        QCOMPARE(frame()->windowTitle(), QStringLiteral("three.vcf[*] — Quillfold"));
        QVERIFY(!frame()->isWindowModified());
        // Typed and not yet written counts; typing back the loaded text does not.
        EditorLineEdit* name = field("nameField");
        QTRY_COMPARE(name->text(), QStringLiteral("Jane Doe"));
        name->setFocus();
        QTest::keyClick(name, Qt::Key_X);
        // The mark follows the field's text against the loaded text. Typing X marks the window,
        // and Backspace back to "Jane Doe" clears it even though keys were pressed.
        QVERIFY(frame()->isWindowModified());
        QTest::keyClick(name, Qt::Key_Backspace);
        QVERIFY(!frame()->isWindowModified());
        QTest::keyClick(name, Qt::Key_X);
        f.key(Qt::Key_Tab);  // written
        QVERIFY(frame()->isWindowModified());

        // The file name itself holds "[*]". In the title it is doubled to "[*][*]" so it shows as
        // literal text, and only the last "[*]" stands for the modified mark.
        const QString saved = dir->filePath(QStringLiteral("saved [*] copy.vcf"));
        // The fake platform answers the next save dialog with this path, and the title then takes
        // the new file name.
        f.platform().setNextSaveName(saved);
        f.key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!frame()->isWindowModified());
        QCOMPARE(frame()->windowTitle(), QStringLiteral("saved [*][*] copy.vcf[*] — Quillfold"));
        // Undoing away from the saved state marks it; redoing back clears the mark.
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(frame()->isWindowModified());
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!frame()->isWindowModified());
        // Add and deletion mark it too.
        f.page->addCard();
        QVERIFY(frame()->isWindowModified());
    }

    // Each row gives the answer to the question, whether the save dialog that follows gets a name,
    // and whether the window should close and the file on disk get the new name.
    void closingAChangedDocumentAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveDialogAnswers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        QTest::newRow("cancel") << int(UnsavedAnswer::Cancel) << true << false << false;
        QTest::newRow("discard") << int(UnsavedAnswer::Discard) << true << true << false;
        QTest::newRow("save") << int(UnsavedAnswer::Save) << true << true << true;
        // Choosing Save but cancelling the save dialog must behave like Cancel: the window stays
        // and the file is untouched.
        QTest::newRow("save, dialog cancelled")
            << int(UnsavedAnswer::Save) << false << false << false;
    }
    void closingAChangedDocumentAsks() {
        QFETCH(int, answer);
        QFETCH(bool, saveDialogAnswers);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        english();
        // The opened file is also the save target, so whether it was written is checked by reading
        // it back for the new name.
        const QString path = openThreeCards();
        list()->setFocus();
        renameSelected(QStringLiteral("Changed"));
        // The answers are set before the close. The fake platform hands them out when the window
        // asks.
        f.platform().answerNextQuestion(static_cast<UnsavedAnswer>(answer));
        if (saveDialogAnswers)
            f.platform().setNextSaveName(path);
        else
            f.platform().cancelNextSave();
        f.key(Qt::Key_Q, Qt::ControlModifier);

        // Exactly one question in every row, including the cancelled save. The save dialog that
        // follows does not ask again.
        QCOMPARE(f.platform().questions.size(), std::size_t{1});
        const UnsavedQuestion& question = f.platform().questions[0];
        QCOMPARE(question.title, QStringLiteral("Unsaved changes"));
        QVERIFY2(question.text.contains(QStringLiteral("three.vcf")), qPrintable(question.text));
        QCOMPARE(question.save, QStringLiteral("Save"));
        QCOMPARE(question.discard, QStringLiteral("Discard"));
        QCOMPARE(question.cancel, QStringLiteral("Cancel"));
        QCOMPARE(frame()->isVisible(), !closed);
        QCOMPARE(readAll(path).contains("Changed"), written);
        // A window that stays open still holds the unsaved rename, so the mark must remain.
        if (!closed) QVERIFY(frame()->isWindowModified());
    }

    void closingAnUnchangedDocumentDoesNotAsk() {
        openThreeCards();
        // The document was only opened, so close succeeds at once and nothing is asked.
        QVERIFY(frame()->close());
        QVERIFY(f.platform().questions.empty());
    }

    void questionInEveryLanguage() {
        openThreeCards();
        // Adding a card makes the document changed, so every close below must ask.
        f.page->addCard();
        const QStringList titles = {QStringLiteral("未保存的變更"),
                                    QStringLiteral("Unsaved changes"),
                                    QStringLiteral("未保存的更改")};
        const QStringList discards = {QStringLiteral("捨棄"), QStringLiteral("Discard"),
                                      QStringLiteral("丢弃")};
        // Each close returns false, so the window stays. The question's texts follow the language
        // order from the start: Traditional Chinese, English, Simplified Chinese, with
        // changeLanguage moving one step after each check.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!frame()->close());
            QCOMPARE(f.platform().questions.back().title, titles[i]);
            QCOMPARE(f.platform().questions.back().discard, discards[i]);
            f.app->changeLanguage();
        }
    }

    // New, a drop and Open replace the document only after the question; Cancel keeps it.
    void replacingAChangedDocumentAsks() {
        const QString path = openThreeCards();
        f.page->addCard();
        const Picture before = picture(state());
        const QString other =
            file(QStringLiteral("other.vcf"), "BEGIN:VCARD\nN:;Zed;;;\nEND:VCARD\n");

        // New, a drop and Open each ask one question with no answer set, and none of them replaces
        // the document. Open never even reaches its file dialog, which is why openRequests stays
        // empty.
        f.key(Qt::Key_N, Qt::ControlModifier);
        FileDrag(f.find("dropArea"), {other}).enterAndDrop();
        f.key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f.platform().questions.size(), std::size_t{3});
        QVERIFY(f.platform().openRequests.empty());
        QVERIFY(picture(state()) == before);
        // The undo history survives the refused replacements as well.
        QVERIFY(f.page->undoStack()->canUndo());

        f.platform().answerNextQuestion(UnsavedAnswer::Discard);
        FileDrag(f.find("dropArea"), {other}).enterAndDrop();
        // other.vcf holds one card, so one card proves that the dropped file replaced the
        // document.
        QCOMPARE(state().cards.size(), std::size_t{1});
        QVERIFY(!frame()->isWindowModified());
        QVERIFY(!f.page->undoStack()->canUndo());  // opening is no step

        // Unchanged: Open asks nothing and its dialog is there in the loaded layout.
        f.platform().setNextFileName(path);
        // The Open button that the loaded layout shows, not the one on the empty start page.
        auto* open = f.find<QAbstractButton>("loadedOpenButton");
        QVERIFY(open->isVisible());
        QTest::mouseClick(open, Qt::LeftButton);
        // Still four. The fourth question was the discarded drop's, and Open on an unchanged
        // document adds none.
        QCOMPARE(f.platform().questions.size(), std::size_t{4});
        QCOMPARE(state().cards.size(), std::size_t{3});
        f.platform().answerNextQuestion(UnsavedAnswer::Discard);
        f.page->addCard();
        // The fifth question is answered Discard, and New leaves one blank card. The title is in
        // the starting language because this test never changed it.
        f.key(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(state().cards.size(), std::size_t{1});
        QCOMPARE(frame()->windowTitle(), QStringLiteral("未命名[*] — Quillfold"));
    }

    void undoAndRedoEveryChange() {
        openThreeCards();
        const Picture opened = picture(state());
        // Opening a file is not an undo step.
        QVERIFY(!f.page->undoStack()->canUndo());

        // A name written into the second card.
        f.page->selectCard(1);
        // Taken after the selection moves, because undoing the rename must also bring back the
        // selection on Bob.
        const Picture selected = picture(state());
        renameSelected(QStringLiteral("Robert"));
        const Picture renamed = picture(state());
        QCOMPARE(state().cards[1]->name1(), std::string("Robert"));
        f.page->undo();
        QVERIFY(picture(state()) == selected);
        // The editor shows the restored name, not the text that was last typed.
        QCOMPARE(field("nameField")->text(), QStringLiteral("Bob"));
        f.page->redo();
        QVERIFY(picture(state()) == renamed);
        QCOMPARE(field("nameField")->text(), QStringLiteral("Robert"));

        // Add: the blank card goes and comes back, selected.
        f.page->addCard();
        const Picture added = picture(state());
        f.page->undo();
        QVERIFY(picture(state()) == renamed);
        f.page->redo();
        QVERIFY(picture(state()) == added);

        // Deleting the ticked cards (not next to each other) as one step.
        list()->toggleTick(1);
        list()->toggleTick(3);
        f.page->selectCard(2);
        const Picture ticked = picture(state());
        f.page->deleteChecked();
        const Picture deleted = picture(state());
        // Four cards minus the two ticked leaves two.
        QCOMPARE(state().cards.size(), std::size_t{2});
        f.page->undo();
        QVERIFY(picture(state()) == ticked);
        QCOMPARE(list()->cardModel()->checkedCount(), 2);
        f.page->redo();
        QVERIFY(picture(state()) == deleted);

        // Back to the file as opened, byte for byte, and the mark is gone.
        for (int i = 0; i < 3; ++i) f.page->undo();
        // Only texts and addresses are compared, because the selection moved to Bob before the
        // rename and is not part of the file.
        QCOMPARE(texts(state()), opened.texts);
        QCOMPARE(addresses(state()), opened.addresses);
        // The undo index is back where the file was opened, so the mark clears.
        QVERIFY(!frame()->isWindowModified());
    }

    // Ctrl+Z in a field with typed text takes the typing back, and the field keeps the focus.
    void undoInAFocusedField() {
        openThreeCards();
        const std::string before = state().cards[0]->rawText();
        EditorLineEdit* name = field("nameField");
        QTRY_COMPARE(name->text(), QStringLiteral("Jane Doe"));
        name->setFocus();
        // Moves the cursor to the end without selecting, so Q is appended after "Jane Doe".
        name->end(false);
        QTest::keyClicks(name, "Q");
        f.key(Qt::Key_Z, Qt::ControlModifier);
        // The typed Q was never written into the card, so the card's raw text is as loaded.
        QCOMPARE(state().cards[0]->rawText(), before);
        QCOMPARE(field("nameField")->text(), QStringLiteral("Jane Doe"));
        QVERIFY(field("nameField")->hasFocus());
        // Ctrl+Y puts the typing back into the field.
        f.key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(field("nameField")->text(), QStringLiteral("Jane DoeQ"));
    }

    void listKeys() {
        openThreeCards();
        list()->setFocus();
        // Down from the first card selects the second, and the editor switches to that card.
        f.key(Qt::Key_Down);
        QCOMPARE(state().selectedIndex, 1);
        QCOMPARE(f.page->editor()->card(), state().cards[1].get());
        QCOMPARE(field("nameField")->text(), QStringLiteral("Bob"));
        f.key(Qt::Key_Down);
        // Down then Up returns to index 1, so neither key wraps or skips.
        f.key(Qt::Key_Up);
        QCOMPARE(state().selectedIndex, 1);
        // Space ticks the selected card only.
        f.key(Qt::Key_Space);
        QCOMPARE(ticks(state()), (std::vector<bool>{false, true, false}));
        // Delete asks first with the confirmation, and it takes focus so Tab and Return act on it.
        f.key(Qt::Key_Delete);
        auto* confirmation = f.find<DeleteConfirmation>("deleteConfirmation");
        QVERIFY(confirmation->isOpen());
        f.key(Qt::Key_Tab);  // Cancel -> Delete
        f.key(Qt::Key_Return);
        QVERIFY(!confirmation->isOpen());
        // Three cards minus the one ticked card leaves two.
        QCOMPARE(state().cards.size(), std::size_t{2});
        // Return presses a focused button.
        auto* add = f.find<QAbstractButton>("addButton");
        add->setFocus();
        f.key(Qt::Key_Return);
        QCOMPARE(state().cards.size(), std::size_t{3});
    }

    void tabWalksListFieldsThenSave() {
        openThreeCards();
        list()->setFocus();
        QStringList walked;
        // The walk stops at the language label or after 60 presses, so a focus chain that never
        // reaches the label ends the loop and does not hang.
        while (walked.size() < 60 && !walked.contains("languageLabel")) {
            f.key(Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        // The editor's fields in the order they show, then the save button.
        QCOMPARE(walked.mid(0, 4),
                 (QStringList{"nameField", "moreButton", "photoChoose", "phoneField0"}));
        QCOMPARE(walked.mid(walked.size() - 3),
                 (QStringList{"noteField", "saveButton", "languageLabel"}));
        // Checking greater than zero proves that phoneAdd was found at all and that it comes after
        // the first field.
        const qsizetype phones = walked.indexOf("phoneAdd");
        QVERIFY(phones > 0 && phones < walked.indexOf("emailAdd"));
        QVERIFY(walked.indexOf("emailAdd") < walked.indexOf("addressAdd"));
        QVERIFY(walked.indexOf("addressAdd") < walked.indexOf("organisationField"));
        QVERIFY(walked.indexOf("birthdayField") < walked.indexOf("urlAdd"));
        QVERIFY(walked.indexOf("urlAdd") < walked.indexOf("groupField"));
    }

    void everyControlHasAnAccessibleName() {
        openThreeCards();
        list()->toggleTick(0);
        for (QWidget* widget : frame()->findChildren<QWidget*>()) {
            // Only controls a user can see and reach by keyboard are checked. The ticked card
            // makes the side panel's controls part of the check.
            if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus) continue;
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    void windowFitsTheScreen() {
        const QSize available = frame()->screen()->availableGeometry().size();
        // The starting size is 1000×700 cut to the available screen. On an available area of
        // 1280×650, for example, it becomes 1000×650.
        QCOMPARE(frame()->size(), QSize(1000, 700).boundedTo(available));
        QCOMPARE(frame()->minimumSize(), MyApp::minimumWindowSize().boundedTo(available));
        openThreeCards();
        list()->toggleTick(0);  // the side panel takes its width as well
        // Checked at a middle size and at the smallest the window allows, with the side panel
        // open.
        for (const QSize size : {QSize(800, 600), MyApp::minimumWindowSize()}) {
            frame()->resize(size);
            QTest::qWait(250);  // the side panel's animation
            const QRect window = frame()->rect();
            for (const char* name :
                 {"saveButton", "languageLabel", "addButton", "loadedOpenButton"}) {
                QWidget* widget = f.find(name);
                // Maps the widget's corner into window coordinates so its rectangle can be
                // compared with the window's own.
                const QRect inWindow(widget->mapTo(frame(), QPoint()), widget->size());
                QVERIFY2(window.contains(inWindow), name);
            }
            // The save button floats beside the fields, never over one.
            QWidget* save = f.find("saveButton");
            const QRect saveRect(save->mapTo(frame(), QPoint()), save->size());
            for (EditorLineEdit* each : f.page->editor()->fields()) {
                if (!each->isVisible()) continue;
                const QRect fieldRect(each->mapTo(frame(), QPoint()), each->size());
                QVERIFY2(!saveRect.intersects(fieldRect), qPrintable(each->objectName()));
            }
        }
    }

    void languageIsRemembered() {
        // The fixture's app is stopped so that only the apps built below read and write this
        // settings file.
        f.stop();
        const QString ini = dir->filePath(QStringLiteral("settings.ini"));
        // Each app reads the index that the previous one stored: the first run starts at 2, and
        // each changeLanguage moves it on, 2 to 0 to 1.
        for (int expected : {2, 0, 1}) {
            QSettings settings(ini, QSettings::IniFormat);
            FakePlatform platform;
            MyApp app(platform, &settings);
            QCOMPARE(app.localeIndex(), expected);
            app.changeLanguage();
        }
        // Restarted so that cleanup has an app to stop.
        f.start();
    }
};

QTEST_MAIN(DesktopFeaturesTest)
#include "desktop_features_test.moc"
