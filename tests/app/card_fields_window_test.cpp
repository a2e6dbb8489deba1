// Every field of the card editor inside the real window: typed with real keys, written as
// one undo step that Ctrl+Z takes back and Ctrl+Shift+Z does again, and saved with every
// line nobody edited as it was read, byte for byte.
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "editor/card_editor.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

// Checks the card editor inside the running window against a two-card file: each field is selected
// with the mouse, retyped with real keys and left with Tab, and the test then checks the first
// card's text, one undo, one redo and a saved copy. Each test starts a fresh fixture and temporary
// folder in init(), drops the file onto the window and waits until the editor shows the first
// card. The expected file is always kFile with a single fragment swapped, so any change to an
// untouched line fails. kFile holds a grouped e-mail with its label, an unknown property with an
// odd parameter and an escaped semicolon, and a second card in version 2.1.
const QByteArray kFile =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\n"
    "item1.EMAIL;TYPE=INTERNET:john@old.example\r\nitem1.X-ABLabel:Private\r\n"
    "TEL;TYPE=CELL:0912 345 678\r\nADR;TYPE=HOME:;;1 Main St;Taipei;;100;Taiwan\r\n"
    "ORG:Acme;Sales\r\nTITLE:Clerk\r\nBDAY:1980-01-02\r\nURL:http://old.example\r\n"
    "CATEGORIES:Friends\r\nX-CUSTOM;odd=1:kept\\;as is\r\nNOTE:old note\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Roe;Rita;;;\r\nTEL;CELL:0911\r\nEND:VCARD\r\n";

}  // namespace

class CardFieldsWindowTest : public QObject {
    Q_OBJECT

  private:
    AppFixture f;
    // Recreated in init() and dropped in cleanup() only after the fixture stops, so each test
    // reads and saves in an empty folder.
    std::unique_ptr<QTemporaryDir> dir;

    // Returns null when no editor is open yet; callers check the pointer before using it.
    QWidget* editorWidget(const QString& name) const {
        CardEditor* editor = f.page->editor();
        return editor ? editor->findChild<QWidget*>(name) : nullptr;
    }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        f.start();
        QVERIFY(QTest::qWaitForWindowActive(f.app->frame()));
        const QString path = dir->filePath(QStringLiteral("people.vcf"));
        QVERIFY(writeAll(path, kFile));
        // Opens the file the way a user would, by a drag that enters and drops on the drop area;
        // QTRY_COMPARE below keeps polling until the loaded card shows.
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        QVERIFY(f.page->editor());
        QTRY_COMPARE(static_cast<QLineEdit*>(editorWidget("nameField"))->text(),
                     QStringLiteral("John Doe"));
    }
    void cleanup() {
        f.stop();
        dir.reset();
    }

    // Each row replaces the first occurrence of before in kFile with after; after is empty when
    // the edited line should disappear.
    void eachFieldIsOneStepAndSavedAlone_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("before");  // the text of the file the edit replaces
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("name") << "nameField"
                              << "Jon Dough" << QByteArray("N:Doe;John;;;\r\nFN:John Doe\r\n")
                              << QByteArray("N:Dough;Jon;;;\r\nFN:Jon Dough\r\n");
        QTest::newRow("family name") << "familyNameField"
                                     << "Dow" << QByteArray("N:Doe;John;;;\r\nFN:John Doe\r\n")
                                     << QByteArray("N:Dow;John;;;\r\nFN:John Dow\r\n");
        // The card has no nickname yet, so the new line is expected just before the first
        // END:VCARD, after the note.
        QTest::newRow("nickname") << "nicknameField"
                                  << "JD" << QByteArray("NOTE:old note\r\nEND:VCARD")
                                  << QByteArray("NOTE:old note\r\nNICKNAME:JD\r\nEND:VCARD");
        QTest::newRow("e-mail") << "emailField0"
                                << "john@new.example"
                                << QByteArray("item1.EMAIL;TYPE=INTERNET:john@old.example\r\n")
                                << QByteArray("item1.EMAIL;TYPE=INTERNET:john@new.example\r\n");
        // Only the EMAIL line goes; the item1.X-ABLabel line of the same group stays in the
        // expected file.
        QTest::newRow("e-mail emptied")
            << "emailField0"
            << "" << QByteArray("item1.EMAIL;TYPE=INTERNET:john@old.example\r\n") << QByteArray();
        QTest::newRow("telephone")
            << "phoneField0"
            << "+886 912-345-678 #9" << QByteArray("TEL;TYPE=CELL:0912 345 678\r\n")
            << QByteArray("TEL;TYPE=CELL:+886 912-345-678 #9\r\n");
        QTest::newRow("city") << "addressLocality0"
                              << "Taichung" << QByteArray(";1 Main St;Taipei;;")
                              << QByteArray(";1 Main St;Taichung;;");
        // The comma typed into the organisation is written escaped as \, while the second
        // component, Sales, is kept.
        QTest::newRow("organisation") << "organisationField"
                                      << "Acme, Inc." << QByteArray("ORG:Acme;Sales\r\n")
                                      << QByteArray("ORG:Acme\\, Inc.;Sales\r\n");
        QTest::newRow("job title")
            << "titleField"
            << "Manager" << QByteArray("TITLE:Clerk\r\n") << QByteArray("TITLE:Manager\r\n");
        QTest::newRow("birthday without year")
            << "birthdayField"
            << "--03-04" << QByteArray("BDAY:1980-01-02\r\n") << QByteArray("BDAY:--03-04\r\n");
        QTest::newRow("web site") << "urlField0"
                                  << "https://new.example/" << QByteArray("URL:http://old.example")
                                  << QByteArray("URL:https://new.example/");
        // A new group is appended to the existing list, giving Friends,Hiking rather than
        // replacing Friends.
        QTest::newRow("group added") << "groupField"
                                     << "Hiking" << QByteArray("CATEGORIES:Friends\r\n")
                                     << QByteArray("CATEGORIES:Friends,Hiking\r\n");
        QTest::newRow("note") << "noteField"
                              << "new, note" << QByteArray("NOTE:old note\r\n")
                              << QByteArray("NOTE:new\\, note\r\n");
    }
    void eachFieldIsOneStepAndSavedAlone() {
        QFETCH(QString, fieldName);
        QFETCH(QString, typed);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QByteArray expected = kFile;
        const qsizetype at = expected.indexOf(before);
        QVERIFY(at >= 0);
        expected.replace(at, before.size(), after);

        // The name parts and the nickname sit behind the More button and must be revealed before
        // they can be found and clicked.
        if (fieldName.endsWith("NameField") || fieldName == "nicknameField") f.click("moreButton");
        QWidget* field = editorWidget(fieldName);
        QVERIFY2(field, qPrintable(fieldName));
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, 8));
        // A plain text edit takes clicks on its viewport, not on itself, so the note needs a
        // second click there before its text is selected.
        if (auto* note = qobject_cast<QPlainTextEdit*>(field)) {
            QTest::mouseClick(note->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
            note->selectAll();
        } else {
            static_cast<QLineEdit*>(field)->selectAll();
        }
        QVERIFY(field->hasFocus());
        // Backspace removes the whole selection, so the typed text replaces the field rather than
        // being added to it.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        f.key(Qt::Key_Tab);  // leaving the field writes it

        // rawText() is compared with "BEGIN:VCARD" put in front; only a prefix of expected is
        // checked because expected also holds the second card.
        const Svcard& card = *f.page->state().cards.at(0);
        const QByteArray written = "BEGIN:VCARD" + QByteArray::fromStdString(card.rawText());
        QVERIFY2(QByteArray(expected).startsWith(written), written.constData());
        f.key(Qt::Key_Z, Qt::ControlModifier);
        // Searching from index 1 skips the first card's own BEGIN:VCARD, so left() yields exactly
        // the first card as read, which one Ctrl+Z must restore.
        QCOMPARE("BEGIN:VCARD" + QByteArray::fromStdString(card.rawText()),
                 kFile.left(kFile.indexOf("BEGIN:VCARD", 1)));
        // Ctrl+Shift+Z must bring back the same bytes the edit wrote, proving the edit was a
        // single undo step.
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE("BEGIN:VCARD" + QByteArray::fromStdString(card.rawText()), written);

        const QString out = dir->filePath(QStringLiteral("out.vcf"));
        f.platform().setNextSaveName(out);
        f.key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readAll(out), expected);
    }

    // The wheel over a list of kinds scrolls the editor and changes nothing in the card: the
    // list takes the wheel only once it has the focus.
    void theWheelOverAKindScrollsAndChangesNothing() {
        const std::string before = f.page->state().cards.at(0)->rawText();
        for (const char* name : {"phoneKind0", "emailKind0"}) {
            auto* kind = qobject_cast<QComboBox*>(editorWidget(name));
            QVERIFY2(kind, name);
            const int shown = kind->currentIndex();
            // The wheel is sent straight to the list without giving it focus; angleDelta (0, -120)
            // is one notch down.
            const QPoint at = kind->rect().center();
            QWheelEvent wheel(at, kind->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(kind, &wheel);
            QCOMPARE(kind->currentIndex(), shown);
        }
        QCOMPARE(f.page->state().cards.at(0)->rawText(), before);
    }

    // A field left without a change, and showing every card, write nothing.
    void lookingChangesNothing() {
        // Each field is clicked and left with Tab without typing; leaving must not write the field
        // back.
        for (const char* name : {"emailField0", "addressStreet0", "birthdayField", "noteField"}) {
            QWidget* field = editorWidget(name);
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, 8));
            f.key(Qt::Key_Tab);
        }
        // Showing the second card and then the first again must not rewrite either card.
        f.clickText(1);
        f.clickText(0);
        const QString out = dir->filePath(QStringLiteral("out.vcf"));
        f.platform().setNextSaveName(out);
        f.key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readAll(out), kFile);
    }
};

QTEST_MAIN(CardFieldsWindowTest)
#include "card_fields_window_test.moc"
