// Drives the card editing panel as a user would: types into its real fields, presses its
// buttons and moves the keyboard focus, then checks what reached the card and the change
// reports.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <list>
#include <memory>

#include "card/card_details.h"
#include "card/card_properties.h"
#include "editor/card_editor.h"
#include "editor/editor_line_edit.h"
#include "editor/photo_view.h"
#include "shell/l10n_qt.h"

using qf::CardEditor;
using qf::Svcard;

namespace {

// English is the language init() installs before every test; the two Chinese locales are switched
// to later by the language tests.
const qf::Locale english{"en", std::nullopt, std::nullopt};
const qf::Locale simplifiedChinese{"zh", std::nullopt, "CN"};
const qf::Locale traditionalChinese{"zh", std::nullopt, "TW"};

// A card as a file gives it: the text after "BEGIN:VCARD".
std::string cardText(const std::string& body) {
    // Builds a card whose FN carries outer spaces and whose N holds only a given name. For
    // example, cardText("TEL;CELL:1\n") gives "\nVERSION:3.0\nN:;Ann;;;\nFN: Ann
    // \nTEL;CELL:1\nEND:VCARD\n", so tests can compare a whole raw text against cardText of the
    // expected body.
    return "\nVERSION:3.0\nN:;Ann;;;\nFN: Ann   \n" + body + "END:VCARD\n";
}

bool holds(const Svcard& card, const std::string& text) {
    // A plain substring search of the raw text. Callers put a leading "\n" in the needle so that
    // it matches only at the start of a line, not inside another property's value.
    return card.rawText().find(text) != std::string::npos;
}

}  // namespace

// Each private slot builds its own cards and panel, drives real key, mouse and focus events, then
// checks the card's raw text, its parsed details and the count of cardWritten reports. init()
// restores English and clears the report hooks. cleanup() destroys the window before the cards,
// because removing the panel's focus can still write into its card.
class CardEditorTest : public QObject {
    Q_OBJECT

  private:
    // A window holding the panel under test and another field to move the focus to.
    std::unique_ptr<QWidget> window;
    // leave() moves the focus here. The tests show that a field's text reaches the card only when
    // its focus goes away, or when a commit or a new card is handed over.
    QLineEdit* elsewhere = nullptr;
    // A QPointer, so that the removal test can check that deleting the panel left no dangling
    // pointer. The panel is a child of window, so resetting window also deletes it.
    QPointer<CardEditor> editor;
    int changes = 0;  // the change reports of the panel
    // Cards outlive the window, as the document outlives its views: closing a window takes
    // the focus from its field, which writes.
    std::list<Svcard> cards;
    // Called with each change report: what the card held at that moment.
    std::function<void()> onReport;

    // With the default connection inside one thread, the lambda runs while the panel emits.
    // onReport therefore sees the card as it is at the moment of the report, which is how
    // nameTypedIsWrittenWhenFocusLeaves shows that the write happens before the signal.
    void record(CardEditor* panel) {
        connect(panel, &CardEditor::cardWritten, this, [this] {
            ++changes;
            if (onReport) onReport();
        });
    }

    // Shows a new panel for the card, waits for the delayed name and for an active window.
    CardEditor* show(Svcard* card, bool waitForName = true) {
        // Assigning a new window destroys any earlier one, and with it the earlier panel.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        elsewhere = new QLineEdit(window.get());
        elsewhere->setObjectName("elsewhere");
        layout->addWidget(elsewhere);
        // The panel is given the card pointer and the window as parent. No card is copied here, so
        // the card must stay alive for as long as the panel may write into it.
        editor = new CardEditor(card, window.get());
        record(editor);
        layout->addWidget(editor);
        window->resize(560, 1400);
        window->show();
        window->activateWindow();
        // Only a warning, so that the run goes on where the platform does not grant activation.
        // Tests that need real focus will then fail at their own checks.
        if (!QTest::qWaitForWindowActive(window.get())) qWarning("window not active");
        // Waits past the panel's delayed name. aNewPanelWaitsBeforeShowingTheName shows the name
        // still absent after 60 ms, and thePendingDelayOfARemovedPanelDoesNothing waits 250 ms for
        // the same timer.
        if (waitForName) QTest::qWait(200);
        return editor;
    }

    qf::EditorLineEdit* field(const QString& name) {
        auto* f = editor->findChild<qf::EditorLineEdit*>(name);
        // qFatal stops the whole run instead of returning null, because every caller dereferences
        // the result at once.
        if (!f) qFatal("no field %s", qPrintable(name));
        return f;
    }
    QPlainTextEdit* note() { return editor->findChild<QPlainTextEdit*>("noteField"); }
    QComboBox* combo(const QString& name) {
        // The same lookup rule as field(): a missing list ends the run rather than crashing later
        // on a null pointer.
        auto* c = editor->findChild<QComboBox*>(name);
        if (!c) qFatal("no list %s", qPrintable(name));
        return c;
    }
    void press(const QString& name) {
        auto* button = editor->findChild<QAbstractButton*>(name);
        if (!button) qFatal("no button %s", qPrintable(name));
        // Clicking a hidden button would test nothing a user can do, so the button's visibility is
        // checked first.
        QVERIFY2(button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString label(const char* name) {
        auto* l = editor->findChild<QLabel*>(name);
        // A missing label gives a text no real label has, so a comparison fails with a readable
        // value instead of crashing.
        return l ? l->text() : QStringLiteral("<none>");
    }

    // Focuses the field, replaces its whole text by typing, leaves the text focused.
    void typeInto(QLineEdit* f, const QString& text) {
        // The mouse focus reason imitates a click into the field. The following check makes sure
        // the focus really arrived before any keys are sent.
        f->setFocus(Qt::MouseFocusReason);
        QVERIFY(f->hasFocus());
        f->selectAll();
        // Backspace is sent only when there is something selected to delete. typeInto(f, "")
        // therefore just empties the field, and the focus stays in it until leave().
        if (!f->text().isEmpty()) QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, text);
    }
    void typeIntoNote(const QString& text) {
        note()->setFocus(Qt::MouseFocusReason);
        note()->selectAll();
        // The same steps as typeInto for the multi-line note, which is a QPlainTextEdit and not a
        // QLineEdit.
        if (!note()->toPlainText().isEmpty()) QTest::keyClick(note(), Qt::Key_Backspace);
        QTest::keyClicks(note(), text);
    }
    // Chooses an entry of a list as the keyboard does: opens it, walks to the entry, Return.
    void choose(QComboBox* list, int index) {
        list->setFocus(Qt::MouseFocusReason);
        // F4 opens a QComboBox's popup, so the choice goes through the list view and its signals,
        // not through setCurrentIndex.
        QTest::keyClick(list, Qt::Key_F4);
        QAbstractItemView* view = list->view();
        QTRY_VERIFY(view->isVisible());
        // Counts arrow presses from the row the popup opened on. For example, a current row of 0
        // and a target of 2 gives two Down presses, and a current row of 5 with a target of 0
        // gives five Up presses.
        const int steps = index - view->currentIndex().row();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(view, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Return);
        // Waits for the popup to close after Return, then checks that the list really took the
        // entry.
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(list->currentIndex(), index);
    }
    void leave() { elsewhere->setFocus(Qt::MouseFocusReason); }

    // A std::list keeps every earlier card at the same address when more are added. Tests hold
    // Svcard& references across several makeCard calls, and a vector could move those cards.
    Svcard& makeCard(const std::string& text) { return cards.emplace_back(text); }

  private slots:
    void init() {
        // Some tests install Chinese locales, so each test starts from English again.
        qf::installS(qf::S::load(english));
        changes = 0;
        onReport = nullptr;
    }
    void cleanup() {
        // The window goes first: losing the focus can write into a card, so the cards must still
        // exist while the window closes.
        window.reset();
        cards.clear();
        onReport = nullptr;
    }

    void nameTypedIsWrittenWhenFocusLeaves() {
        Svcard& card = makeCard(cardText("TEL;CELL:555\n"));
        show(&card);
        QCOMPARE(field("nameField")->text(), QString("Ann"));
        QString nameAtReport;
        // Captures the card by reference. init() and cleanup() clear onReport so that it never
        // outlives this card.
        onReport = [&] { nameAtReport = QString::fromStdString(card.name1()); };

        typeInto(field("nameField"), "  Bob Lee ");
        QCOMPARE(card.name1(), std::string("Ann"));  // nothing is written while typing
        QCOMPARE(changes, 0);

        // The typed value keeps its spaces, so FN becomes "  Bob Lee " exactly, while name1()
        // gives it without the outer spaces.
        leave();
        // FN as typed, spaces kept; the name shown is FN without its outer spaces.
        QVERIFY2(holds(card, "\nFN:  Bob Lee \n"), card.rawText().c_str());
        QCOMPARE(card.name1(), std::string("Bob Lee"));
        QCOMPARE(changes, 1);
        QCOMPARE(nameAtReport, QString("Bob Lee"));  // written before the report
    }

    void emptiedNameEmptiesTheCardsName() {
        Svcard& card = makeCard(cardText(""));
        show(&card);
        typeInto(field("nameField"), "");
        leave();
        QCOMPARE(changes, 1);
        // An emptied name leaves an N with all its parts empty and an empty FN; neither line is
        // removed.
        QVERIFY2(holds(card, "\nN:;;;;\nFN:\n"), card.rawText().c_str());
        QCOMPARE(card.name1(), std::string());
        QCOMPARE(field("nameField")->text(), QString());
    }

    // Showing a card, and clicking into a field and out again, change nothing in it: no
    // line is written back, and there is no report.
    void clickingInAndOutChangesNothing_data() {
        QTest::addColumn<QString>("fieldName");
        // Lists fields of every kind, including familyNameField and nicknameField, which appear
        // only once "More" is open.
        for (const char* name :
             {"nameField", "phoneField0", "emailField0", "addressStreet0", "addressLocality0",
              "organisationField", "titleField", "birthdayField", "urlField0", "familyNameField",
              "nicknameField", "noteField"})
            QTest::newRow(name) << name;
    }
    void clickingInAndOutChangesNothing() {
        QFETCH(QString, fieldName);
        // A version 2.1 card with quoted-printable N, a grouped e-mail with a label, an address, a
        // date, a URL and an unknown X- property. Any field that rewrote its line on a mere focus
        // change would alter this exact text.
        Svcard& card = makeCard(
            "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E9=99=B3;=E5=A4=A7"
            "=E6=96=87;;;\nTEL;CELL;PREF:0912 345 678\nitem1.EMAIL;type=INTERNET:a@b.tw\n"
            "item1.X-ABLabel:_$!<Other>!$_\nADR;HOME:;;1 Main St;Taipei;;100;Taiwan\n"
            "ORG:Acme;Sales\nTITLE:Boss\nBDAY:1604-05-06\nURL:http://x.tw\nNICKNAME:Al\n"
            "NOTE:hi=0Athere\nX-ODD:kept\nEND:VCARD\n");
        // A copy of the text as read, compared byte for byte after showing the card and after a
        // click in and out.
        const std::string read = card.rawText();
        show(&card);
        QCOMPARE(card.rawText(), read);  // showing it changed nothing
        // Opens the hidden name parts, so that every row's widget is visible and can take a mouse
        // click.
        editor->findChild<QToolButton*>("moreButton")->setChecked(true);
        QWidget* widget = editor->findChild<QWidget*>(fieldName);
        QVERIFY(widget && widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton);
        QVERIFY(widget->hasFocus());
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        QVERIFY(!widget->hasFocus());
        QCOMPARE(card.rawText(), read);
        QCOMPARE(changes, 0);
    }

    void emptyNameRuleFollowsTheLanguage_data() {
        // Data row columns: the index into supportedLocales(), the given name stored in the card,
        // and the text the name field must show.
        QTest::addColumn<int>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // The rows show that a stored word standing for an empty name depends on the language. In
        // the row with locale 0, "Empty" shows blank, while in 1 and 2 the other word does.
        // "Emptier" shows itself, so only the whole word counts.
        QTest::newRow("English Empty") << 0 << "Empty"
                                       << "";
        QTest::newRow("English 空的") << 0 << "空的"
                                      << "空的";
        QTest::newRow("Simplified Empty") << 1 << "Empty"
                                          << "Empty";
        QTest::newRow("Simplified 空的") << 1 << "空的"
                                         << "";
        QTest::newRow("Traditional Empty") << 2 << "Empty"
                                           << "Empty";
        QTest::newRow("Traditional 空的") << 2 << "空的"
                                          << "";
        QTest::newRow("English Emptier") << 0 << "Emptier"
                                         << "Emptier";
    }
    void emptyNameRuleFollowsTheLanguage() {
        QFETCH(int, locale);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // Installed before the panel is built, so the new panel reads this locale's rule.
        qf::installS(qf::S::load(qf::supportedLocales().at(locale)));
        Svcard& card = makeCard("\nVERSION:3.0\nN:;" + name.toStdString() + ";;;\nEND:VCARD\n");
        show(&card);
        QCOMPARE(field("nameField")->text(), shown);
        // The cursor sits at the end of what is shown, with nothing selected, so that typing
        // appends.
        QCOMPARE(field("nameField")->cursorPosition(), static_cast<int>(shown.size()));
        QVERIFY(!field("nameField")->hasSelectedText());

        // Leaving the field unchanged writes nothing.
        field("nameField")->setFocus();
        leave();
        QCOMPARE(changes, 0);
        // The blank shown for the stored word is not written back: the card still holds the word
        // after the focus leaves.
        QCOMPARE(QString::fromStdString(card.name1()), name);
    }

    void textsFollowTheLanguage() {
        Svcard& card = makeCard("\nVERSION:3.0\nN:;Empty;;;\nTEL;HOME:1\nEND:VCARD\n");
        show(&card);
        QCOMPARE(field("nameField")->text(), QString());
        QCOMPARE(label("nameLabel"), QString("Name"));
        QCOMPARE(field("nameField")->accessibleName(), QString("Name"));
        QCOMPARE(combo("phoneKind0")->currentText(), QString("Home"));
        QCOMPARE(editor->findChild<QPushButton*>("phoneAdd")->text(), QString("+ Add telephone"));

        // Each entry holds the locale, the name label, the home kind of a telephone, and the add
        // button text.
        const std::tuple<const qf::Locale*, QString, QString, QString> others[] = {
            {&simplifiedChinese, "姓名", "住宅", "+ 添加电话"},
            {&traditionalChinese, "姓名", "住家", "+ 新增電話"}};
        for (const auto& [locale, name, home, add] : others) {
            qf::installS(qf::S::load(*locale));
            QEvent change(QEvent::LanguageChange);
            // Sent straight to the panel, which must then redo its labels, its list entries and
            // its button texts in place.
            QApplication::sendEvent(editor, &change);
            QCOMPARE(label("nameLabel"), name);
            QCOMPARE(combo("phoneKind0")->currentText(), home);
            QCOMPARE(editor->findChild<QPushButton*>("phoneAdd")->text(), add);
        }
        // The empty-name rule of the new language applies.
        QCOMPARE(field("nameField")->text(), QString("Empty"));
    }

    void aNewPanelWaitsBeforeShowingTheName() {
        Svcard& card = makeCard(cardText("TEL;CELL:555\nNOTE:hi\n"));
        // Skips the wait in show(), so the checks below run before the delayed name arrives.
        show(&card, false);
        // The fields at once, the name only after the delay.
        QCOMPARE(field("phoneField0")->text(), QString("555"));
        QCOMPARE(note()->toPlainText(), QString("hi"));
        QCOMPARE(field("nameField")->text(), QString());
        QTest::qWait(60);
        QCOMPARE(field("nameField")->text(), QString());
        // Polls for up to one second, so the check depends on the delay having passed and not on
        // its exact length.
        QTRY_COMPARE_WITH_TIMEOUT(field("nameField")->text(), QString("Ann"), 1000);

        // A handed card shows at once.
        Svcard& other = makeCard("\nVERSION:3.0\nN:;Bea;;;\nTEL;CELL:777\nEND:VCARD\n");
        // A card handed to an existing panel gets no delay. Since nothing was typed, handing it
        // over writes nothing into either card.
        editor->setCard(&other);
        QCOMPARE(field("nameField")->text(), QString("Bea"));
        QCOMPARE(field("phoneField0")->text(), QString("777"));
        QCOMPARE(note()->toPlainText(), QString());
        QCOMPARE(changes, 0);
    }

    void thePendingDelayOfARemovedPanelDoesNothing() {
        Svcard& card = makeCard(cardText(""));
        int reports = 0;
        // No parent and never shown: the panel is deleted while its name delay is still pending.
        // The 250 ms wait below lets any timer that survived it fire.
        auto* panel = new CardEditor(&card);
        connect(panel, &CardEditor::cardWritten, this, [&] { ++reports; });
        delete panel;
        QTest::qWait(250);
        QCOMPARE(reports, 0);
    }

    void everyTelephoneHasARow_data() {
        QTest::addColumn<QString>("telephones");
        QTest::addColumn<int>("rows");
        // Data row columns: the TEL lines placed into the card and the number of telephone rows
        // expected. A card without TEL lines gets no empty row.
        QTest::newRow("none") << "" << 0;
        QTest::newRow("one") << "TEL;CELL:1\n" << 1;
        QTest::newRow("six") << "TEL:1\nTEL:2\nTEL:3\nTEL:4\nTEL:5\nTEL:6\n" << 6;
    }
    void everyTelephoneHasARow() {
        QFETCH(QString, telephones);
        QFETCH(int, rows);
        Svcard& card = makeCard(cardText(telephones.toStdString()));
        const std::string read = card.rawText();
        show(&card);
        QCOMPARE(editor->phoneRowCount(), rows);
        for (int i = 0; i < rows; ++i)
            QCOMPARE(field(QString("phoneField%1").arg(i))->text(), QString::number(i + 1));
        // Filling the rows must not touch the card's text.
        QCOMPARE(card.rawText(), read);
    }

    // A card without a telephone shows none and gains one only when one is typed.
    void addTelephoneOpensARowThatWritesANewLine() {
        Svcard& card = makeCard(cardText("NOTE:n\n"));
        const std::string read = card.rawText();
        show(&card);
        QCOMPARE(editor->phoneRowCount(), 0);
        press("phoneAdd");
        QCOMPARE(editor->phoneRowCount(), 1);
        QVERIFY(field("phoneField0")->hasFocus());
        // An empty row that loses the focus writes no TEL line and sends no report.
        leave();  // an empty row writes nothing
        QCOMPARE(card.rawText(), read);
        QCOMPARE(changes, 0);

        // Entry 2 is written as TYPE=WORK, as the exact text below shows.
        choose(combo("phoneKind0"), 2);  // work
        typeInto(field("phoneField0"), "(02) 2345-6789 ext. 12");
        leave();
        QCOMPARE(changes, 1);
        // The new line goes after the last existing property, just before END:VCARD, and the
        // number is written as typed.
        QCOMPARE(card.rawText(), std::string("\nVERSION:3.0\nN:;Ann;;;\nFN: Ann   \nNOTE:n\n"
                                             "TEL;TYPE=WORK:(02) 2345-6789 ext. 12\nEND:VCARD\n"));
        QCOMPARE(editor->phoneRowCount(), 1);
        QCOMPARE(combo("phoneKind0")->currentIndex(), 2);
    }

    void anOpenRowIsTakenBackByItsRemoveButton() {
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        press("phoneAdd");
        QCOMPARE(editor->phoneRowCount(), 2);
        // The added row is index 1. Removing it while empty writes nothing, so no report is sent.
        press("phoneRemove1");
        QCOMPARE(editor->phoneRowCount(), 1);
        QCOMPARE(changes, 0);
    }

    // A number is text: what is typed and pasted stays as it is, but for line breaks and
    // other control characters.
    void theTelephoneFieldKeepsWhatIsTyped_data() {
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("shown");
        // Data row columns: the text inserted into the field and the text it must then hold.
        QTest::newRow("extension") << "(02) 2345-6789 ext. 12"
                                   << "(02) 2345-6789 ext. 12";
        QTest::newRow("vanity") << "1-800-FLOWERS"
                                << "1-800-FLOWERS";
        QTest::newRow("international") << "+44 (0)20 7946 0000"
                                       << "+44 (0)20 7946 0000";
        QTest::newRow("Chinese extension") << "02-2345-6789 分機 12"
                                           << "02-2345-6789 分機 12";
        // Carriage return, line feed and tab are dropped: "12\r\n34\t5" becomes "12345".
        QTest::newRow("line breaks and tab") << "12\r\n34\t5"
                                             << "12345";
    }
    void theTelephoneFieldKeepsWhatIsTyped() {
        QFETCH(QString, inserted);
        QFETCH(QString, shown);
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        auto* f = field("phoneField0");
        f->setFocus();
        f->selectAll();
        // insert() skips key events, so the filtering must also work on text put in at once.
        f->insert(inserted);  // as a paste does
        QCOMPARE(f->text(), shown);
        leave();
        // Only the value changes; the line keeps its CELL parameter.
        QCOMPARE(card.rawText(), cardText("TEL;CELL:" + shown.toStdString() + "\n"));
    }

    void typingKeepsTheCursorAfterTheSameCharacters() {
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        auto* f = field("phoneField0");
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, "12ab3");
        QCOMPARE(f->text(), QString("12ab3"));
        f->setCursorPosition(2);
        f->insert("x\n9");
        // The line feed is dropped. From position 2 of "12ab3", inserting "x\n9" gives "12x9ab3",
        // with the cursor after the two kept characters, at 2 + 2 = 4.
        QCOMPARE(f->text(), QString("12x9ab3"));
        QCOMPARE(f->cursorPosition(), 4);
    }

    // The kind a telephone's list shows follows its type words; choosing another rewrites
    // only the kind's words and keeps the others.
    void telephoneKindsFollowTheTypes_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("written");
        // Data row columns: the TEL line, the list index it shows, the index chosen, and the line
        // expected afterwards. The rows show 0 for cell, 1 for home, 2 for work, 3 for fax, 4 for
        // pager, and 5 for a line without a kind word.
        QTest::newRow("home voice to work")
            << "TEL;TYPE=HOME,VOICE:1" << 1 << 2 << "TEL;TYPE=WORK,VOICE:1";
        QTest::newRow("cell to fax") << "TEL;TYPE=cell:1" << 0 << 3 << "TEL;TYPE=FAX:1";
        // WORK and FAX together show as fax. Choosing pager drops both, because each is a kind
        // word.
        QTest::newRow("work fax is a fax")
            << "TEL;TYPE=WORK;TYPE=FAX:1" << 3 << 4 << "TEL;TYPE=PAGER:1";
        QTest::newRow("no type to mobile") << "TEL:1" << 5 << 0 << "TEL;TYPE=CELL:1";
        // PREF is not a kind, so it stays when CELL is replaced by the kind of index 5, which adds
        // no word.
        QTest::newRow("pref kept, to other")
            << "TEL;TYPE=PREF,CELL:1" << 0 << 5 << "TEL;TYPE=PREF:1";
    }
    void telephoneKindsFollowTheTypes() {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(int, chosen);
        QFETCH(QString, written);
        // A telephone before the line under test makes it row 1, and the NOTE after it shows that
        // the neighbouring lines stay untouched.
        Svcard& card = makeCard(cardText("TEL;CELL:0\n" + line.toStdString() + "\nNOTE:n\n"));
        show(&card);
        QCOMPARE(combo("phoneKind1")->currentIndex(), kind);
        choose(combo("phoneKind1"), chosen);
        // Choosing a kind writes at once, with no focus change needed.
        QCOMPARE(changes, 1);
        QVERIFY2(holds(card, "\nTEL;CELL:0\n" + written.toStdString() + "\nNOTE:n\n"),
                 card.rawText().c_str());
    }

    void aNumberIsWrittenIntoItsOwnLineAndAnEmptiedOneGoes() {
        Svcard& card = makeCard(cardText("TEL;CELL:111\nTEL;WORK:222\nTEL;HOME:333\n"));
        show(&card);
        // The new number replaces the value of the second line only, keeping its WORK parameter
        // and its place.
        typeInto(field("phoneField1"), "999");
        leave();
        QVERIFY2(holds(card, "\nTEL;CELL:111\nTEL;WORK:999\nTEL;HOME:333\n"),
                 card.rawText().c_str());

        typeInto(field("phoneField0"), "");
        leave();
        QCOMPARE(changes, 2);
        // Emptying row 0 removes its line, and the later rows move up: row 0 now shows 999.
        QVERIFY2(holds(card, "\nFN: Ann   \nTEL;WORK:999\nTEL;HOME:333\n"), card.rawText().c_str());
        QCOMPARE(editor->phoneRowCount(), 2);
        QCOMPARE(field("phoneField0")->text(), QString("999"));

        // A remove button on a row that holds a line writes at once and sends its own report:
        // HOME:333 goes.
        press("phoneRemove1");
        QCOMPARE(changes, 3);
        QCOMPARE(card.rawText(), cardText("TEL;WORK:999\n"));
        QCOMPARE(editor->phoneRowCount(), 1);
    }

    void emailsAreAddedEditedAndRemoved() {
        Svcard& card =
            makeCard(cardText("item1.EMAIL;TYPE=INTERNET:a@b.tw\n"
                              "item1.X-ABLabel:_$!<Other>!$_\nEMAIL;TYPE=WORK:w@b.tw\n"));
        show(&card);
        QCOMPARE(field("emailField0")->text(), QString("a@b.tw"));
        // An Apple-style group label is read as kind 2 (other); TYPE=WORK is read as kind 1.
        QCOMPARE(combo("emailKind0")->currentIndex(), 2);  // other
        QCOMPARE(combo("emailKind1")->currentIndex(), 1);  // work

        typeInto(field("emailField0"), "ann@b.tw");
        leave();
        // The group and its label stay.
        QVERIFY2(holds(card, "\nitem1.EMAIL;TYPE=INTERNET:ann@b.tw\nitem1.X-ABLabel:"),
                 card.rawText().c_str());
        choose(combo("emailKind1"), 0);
        QVERIFY2(holds(card, "\nEMAIL;TYPE=HOME:w@b.tw\n"), card.rawText().c_str());

        press("emailAdd");
        QTest::keyClicks(field("emailField2"), "new@b.tw");
        leave();
        // The new row was never given a kind, and it is written with TYPE=HOME after the last
        // e-mail.
        QVERIFY2(holds(card, "\nEMAIL;TYPE=HOME:w@b.tw\nEMAIL;TYPE=HOME:new@b.tw\n"),
                 card.rawText().c_str());

        press("emailRemove0");
        QVERIFY(!holds(card, "ann@b.tw"));
        // The label of item1 is kept after its e-mail goes.
        QVERIFY(holds(card, "X-ABLabel"));  // only the e-mail line went
        // Reports for the edit, the kind choice, the new address and the removal: four in all.
        QCOMPARE(changes, 4);
    }

    void addressesWriteTheirPartsAndKeepTheOthers() {
        Svcard& card =
            makeCard(cardText("ADR;TYPE=HOME:PO 1;Apt 2;1 Main St;Taipei;;100;Taiwan\n"));
        show(&card);
        QCOMPARE(field("addressStreet0")->text(), QString("1 Main St"));
        QCOMPARE(field("addressCountry0")->text(), QString("Taiwan"));
        typeInto(field("addressRegion0"), "Taipei City");
        leave();
        // The post office box and the extended address the editor does not show stay.
        QVERIFY2(holds(card,
                       "\nADR;TYPE=HOME:PO 1;Apt 2;1 Main St;Taipei;Taipei City;100;"
                       "Taiwan\n"),
                 card.rawText().c_str());

        press("addressAdd");
        QVERIFY(field("addressStreet1")->hasFocus());
        choose(combo("addressKind1"), 1);
        // The ";" typed into one part is escaped, so the part boundaries stay where they are.
        typeInto(field("addressStreet1"), "2 Side Rd; Unit 3");
        // Tab moves from street to locality, the order the fields are shown in.
        QTest::keyClick(field("addressStreet1"), Qt::Key_Tab);
        QVERIFY(field("addressLocality1")->hasFocus());
        QTest::keyClicks(field("addressLocality1"), "Hsinchu");
        leave();
        // Parts never typed into are written empty; kind 1 is WORK.
        QVERIFY2(holds(card, "\nADR;TYPE=WORK:;;2 Side Rd\\; Unit 3;Hsinchu;;;\n"),
                 card.rawText().c_str());

        // Emptying every part removes the line.
        for (const char* part : {"addressStreet1", "addressLocality1"}) {
            typeInto(field(part), "");
            leave();
        }
        QVERIFY2(!holds(card, "Hsinchu"), card.rawText().c_str());
        // Five reports in all: the region change, the new address, and the two emptyings.
        QCOMPARE(changes, 5);
    }

    void organisationTitleBirthdayAndWebSites() {
        Svcard& card = makeCard(cardText("ORG:Acme;Sales\n"));
        show(&card);
        QCOMPARE(field("organisationField")->text(), QString("Acme"));
        typeInto(field("organisationField"), "Acme, Inc.");
        leave();
        // Only the first ORG part, the organisation, is shown and rewritten; the comma is escaped
        // and Sales stays.
        QVERIFY2(holds(card, "\nORG:Acme\\, Inc.;Sales\n"), card.rawText().c_str());

        typeInto(field("titleField"), "Chief");
        leave();
        QVERIFY2(holds(card, "\nTITLE:Chief\n"), card.rawText().c_str());

        typeInto(field("birthdayField"), "05-06");  // no year
        leave();
        // A birthday without a year is written as "--05-06", and the field then shows that form.
        QVERIFY2(holds(card, "\nBDAY:--05-06\n"), card.rawText().c_str());
        QCOMPARE(field("birthdayField")->text(), QString("--05-06"));
        const std::string before = card.rawText();
        typeInto(field("birthdayField"), "1990-02-30");  // no such day: not written
        leave();
        QCOMPARE(card.rawText(), before);
        // An impossible date is not written, and the field keeps what was typed so that it can be
        // corrected.
        QCOMPARE(field("birthdayField")->text(), QString("1990-02-30"));
        typeInto(field("birthdayField"), "1990-02-28");
        leave();
        QVERIFY2(holds(card, "\nBDAY:1990-02-28\n"), card.rawText().c_str());

        press("urlAdd");
        QTest::keyClicks(field("urlField0"), "https://acme.example/a,b");
        leave();
        // The comma inside a URL is written as it is, unescaped.
        QVERIFY2(holds(card, "\nURL:https://acme.example/a,b\n"), card.rawText().c_str());

        for (const char* name : {"titleField", "birthdayField", "urlField0"}) {
            typeInto(field(name), "");
            leave();
        }
        QCOMPARE(card.rawText(), cardText("ORG:Acme\\, Inc.;Sales\n"));
        // Reports for organisation, title, two birthdays, URL and three emptyings: eight, since
        // the invalid date wrote nothing.
        QCOMPARE(changes, 8);
    }

    void groupsAreTags() {
        Svcard& card = makeCard(cardText("CATEGORIES:Friends,Work\n"));
        show(&card);
        auto* first = editor->findChild<QToolButton*>("groupTag0");
        QVERIFY(first);
        // startsWith, because a tag's text carries more after the group name.
        QVERIFY(first->text().startsWith("Friends"));
        typeInto(field("groupField"), "Family, far");
        QTest::keyClick(field("groupField"), Qt::Key_Return);
        // Return adds the typed text as a single group: its comma is escaped rather than splitting
        // it into two groups.
        QVERIFY2(holds(card, "\nCATEGORIES:Friends,Work,Family\\, far\n"), card.rawText().c_str());
        QCOMPARE(field("groupField")->text(), QString());
        // Clicking a tag removes that group.
        press("groupTag0");
        QVERIFY2(holds(card, "\nCATEGORIES:Work,Family\\, far\n"), card.rawText().c_str());
        QCOMPARE(changes, 2);
    }

    // The name's parts behind "More": a part typed rewrites N and an FN that showed N's
    // name; the nickname its own line.
    void namePartsAndNickname() {
        Svcard& card = makeCard("\nVERSION:3.0\nN:Doe;John;;;\nFN:John Doe\nEND:VCARD\n");
        show(&card);
        QVERIFY(!field("familyNameField")->isVisible());
        press("moreButton");
        QVERIFY(field("familyNameField")->isVisible());
        QCOMPARE(field("familyNameField")->text(), QString("Doe"));
        // The prefix goes into N's fourth part. FN matched N's name before, so it is rebuilt as
        // "Dr. John Doe".
        typeInto(field("prefixField"), "Dr.");
        leave();
        QCOMPARE(card.rawText(),
                 std::string("\nVERSION:3.0\nN:Doe;John;;Dr.;\nFN:Dr. John Doe\nEND:VCARD\n"));
        QCOMPARE(field("nameField")->text(), QString("Dr. John Doe"));
        typeInto(field("nicknameField"), "JD, Johnny");
        leave();
        // The nickname is split at the comma and the space after it is trimmed, giving two values.
        QVERIFY2(holds(card, "\nNICKNAME:JD,Johnny\n"), card.rawText().c_str());

        // An FN of its own stays.
        typeInto(field("nameField"), "The Doctor");
        leave();
        typeInto(field("givenNameField"), "Jon");
        leave();
        QVERIFY2(holds(card, "\nN:Doctor;Jon;;Dr.;\n"), card.rawText().c_str());
        // FN no longer matched N's name, so changing a part leaves it alone.
        QCOMPARE(card.name1(), std::string("The Doctor"));
    }

    void aPhotoIsSetFromAFileScaledAndRemoved() {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.png");
        // A 1600 by 800 picture: it is stored as a JPEG of 512 by 256, the larger side brought to
        // 512 and the 2:1 shape kept.
        QImage big(1600, 800, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(path));
        Svcard& card = makeCard(cardText("NOTE:n\n"));
        show(&card);
        QVERIFY(!editor->findChild<QPushButton*>("photoRemove")->isVisible());
        std::optional<QString> answer = path;
        // The chooser lambda reads answer by reference, so each later assignment changes what the
        // next press returns. A nullopt answer stands for a cancelled choice.
        editor->setPhotoChooser([&] { return answer; });
        press("photoChoose");
        QCOMPARE(changes, 1);
        const qf::CardDetails details = qf::readCardDetails(card);
        QVERIFY(details.photo);
        QCOMPARE(details.photo->mime, std::string("image/jpeg"));
        const QImage stored = QImage::fromData(QByteArray::fromStdString(details.photo->bytes));
        QCOMPARE(stored.size(), QSize(512, 256));
        QVERIFY2(holds(card, "\nPHOTO;ENCODING=b;TYPE=JPEG:"), card.rawText().c_str());
        // The photo is added without disturbing the note.
        QVERIFY(holds(card, "NOTE:n\n"));

        // A cancelled choice and a file that is no picture change nothing.
        const std::string withPhoto = card.rawText();
        answer.reset();
        press("photoChoose");
        answer = dir.filePath("missing.png");
        press("photoChoose");
        QCOMPARE(card.rawText(), withPhoto);
        // An unreadable file shows a message label instead of changing the card.
        QVERIFY(editor->findChild<QLabel*>("photoProblem")->isVisible());

        press("photoRemove");
        // Removing gives back exactly the text from before the photo: two reports in all.
        QCOMPARE(card.rawText(), cardText("NOTE:n\n"));
        QCOMPARE(changes, 2);
    }

    void aLinkedPhotoIsNamedNotFetched() {
        Svcard& card = makeCard(cardText("PHOTO;VALUE=uri:http://192.0.2.1/p.jpg\n"));
        show(&card);
        auto* link = editor->findChild<QLabel*>("photoLink");
        QVERIFY(link->isVisible());
        // A photo given by URI is shown as its address in a label; the card's text is not turned
        // into a picture.
        QVERIFY(link->text().contains("http://192.0.2.1/p.jpg"));
    }

    void aQuotedPrintableNoteIsShownAndWrittenReadable() {
        Svcard& card = makeCard(cardText(
            "TEL;CELL:1\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0=E5=A5=BD\n"));
        show(&card);
        // A quoted-printable note must appear decoded in the editor.
        QCOMPARE(note()->toPlainText(), QString("你好"));
        QCOMPARE(label("noteLabel"), QString("Note"));
        QCOMPARE(note()->accessibleName(), QString("Note"));

        // A note typed into a 3.0 card is written with its escapes, not quoted-printable.
        typeIntoNote("hi, you");
        leave();
        // A note changed in a version 3.0 card is written plainly with its comma escaped, not
        // quoted-printable.
        QVERIFY2(holds(card, "\nNOTE:hi\\, you\n"), card.rawText().c_str());
    }

    // A field holds any length of text: a long note is shown whole.
    void aLongNoteIsShownWhole() {
        const std::string text(40000, 'n');
        Svcard& card = makeCard(cardText("TEL;CELL:1\nNOTE:" + text + "\n"));
        show(&card);
        // All 40000 characters reach the field; nothing is cut.
        QCOMPARE(note()->toPlainText().size(), qsizetype{40000});
        note()->setFocus();
        // Ctrl+End moves to the end of the whole text, so "!" is appended after the last
        // character.
        QTest::keyClick(note(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(note(), "!");
        leave();
        QCOMPARE(card.note(), std::optional<std::string>(text + "!"));
    }

    void aNoteIsAddedAndAnEmptiedOneGoes() {
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        typeIntoNote("met at the fair; a=1");
        leave();
        // A version 3.0 card holds the ";" escaped; the editor shows it plain.
        QCOMPARE(card.note(), std::optional<std::string>("met at the fair\\; a=1"));
        QCOMPARE(changes, 1);

        typeIntoNote("");
        leave();
        // An emptied note removes its NOTE line, giving back exactly the earlier text.
        QCOMPARE(card.rawText(), cardText("TEL;CELL:1\n"));
        QCOMPARE(changes, 2);
    }

    // The note holds several lines, typed with Return; the card writes them escaped, never
    // a line of their own. The name holds one line.
    void lineBreaks() {
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        typeIntoNote("one");
        QTest::keyClick(note(), Qt::Key_Return);
        QTest::keyClicks(note(), "END:VCARD");
        leave();
        // Return in the note is written as the escape "\n". The typed "END:VCARD" stays inside the
        // NOTE value, so it cannot end the card.
        QCOMPARE(card.rawText(), cardText("TEL;CELL:1\nNOTE:one\\nEND:VCARD\n"));

        typeInto(field("nameField"), "");
        // insert() puts raw text with CR and LF into the one-line name; they are dropped, so the
        // name stays on one line.
        field("nameField")->insert("12\r\n34\nEND:VCARD\r5");
        leave();
        QCOMPARE(card.name1(), std::string("1234END:VCARD5"));
        // The FN keeps its place. The only line that ends the card is the last one.
        QVERIFY2(holds(card, "\nFN:1234END:VCARD5\nTEL;CELL:1\nNOTE:one\\nEND:VCARD\nEND:VCARD\n"),
                 card.rawText().c_str());
    }

    void aMultiLineQuotedPrintableNoteIsShownOnItsLines() {
        Svcard& card = makeCard(
            "\nVERSION:2.1\nN:;Ann;;;\nTEL;CELL:1\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"
            "line 1=0D=0Aline 2=0A3\nEND:VCARD\n");
        show(&card);
        // Both break sequences in the stored value show as one line break each.
        QCOMPARE(note()->toPlainText(), QString("line 1\nline 2\n3"));
        note()->setFocus();
        QTest::keyClick(note(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(note(), "!");
        leave();
        // Version 2.1 writes the changed note quoted-printable.
        QCOMPARE(Svcard::decodeQuotedPrintable(card.note().value_or("")),
                 std::string("line 1\nline 2\n3!"));
    }

    // Version 3.0 and 4.0 values carry escapes: the editor shows the text they stand for.
    void escapedValuesAreShownAsText() {
        Svcard& card = makeCard(
            "\nVERSION:3.0\nN:;Doe\\, Jr.;;;\nFN: Doe\\, Jr.   \nTEL;CELL:1\n"
            "NOTE:line one\\nline two\\, more\nEND:VCARD\n");
        show(&card);
        // Stored escapes are removed for display: "\," shows as ",", and "\n" as a real line
        // break.
        QCOMPARE(field("nameField")->text(), QString("Doe, Jr."));
        QCOMPARE(note()->toPlainText(), QString("line one\nline two, more"));

        typeInto(field("nameField"), "Doe; Jr.");
        leave();
        // A Western name: the last word is the family name, the rest the given names.
        QVERIFY2(holds(card, "\nN:Jr.;Doe\\;;;;\n"), card.rawText().c_str());
        QCOMPARE(card.name1(), std::string("Doe; Jr."));
    }

    // A card with an FN line but no N line shows its FN and keeps a typed name.
    void aCardWithoutNameLineShowsAndKeepsItsName() {
        Svcard& card = makeCard("\nVERSION:3.0\nFN:Binary JPEG\nNOTE:seen\nEND:VCARD\n");
        show(&card);
        QCOMPARE(field("nameField")->text(), QString("Binary JPEG"));
        typeInto(field("nameField"), "Ann, Lee");
        leave();
        // The typed FN is escaped, and a new N line is inserted right after FN. "Ann," is given
        // and "Lee" is family.
        QCOMPARE(card.rawText(), std::string("\nVERSION:3.0\nFN:Ann\\, Lee\nN:Lee;Ann\\,;;;\n"
                                             "NOTE:seen\nEND:VCARD\n"));
        QCOMPARE(field("nameField")->text(), QString("Ann, Lee"));
    }

    // The window hands the panel another card while a field still holds typed text (a tick
    // or a list click that took no focus): the text goes into the card it was typed for.
    void handingAnotherCardWritesTypedTextIntoTheOldCard_data() {
        QTest::addColumn<QString>("fieldName");
        // Data row column: the field typed into before a new card is handed over. phoneField1 and
        // emailField0 match the card's second telephone and first e-mail.
        QTest::newRow("name") << "nameField";
        QTest::newRow("phone") << "phoneField1";
        QTest::newRow("e-mail") << "emailField0";
        QTest::newRow("note") << "noteField";
    }
    void handingAnotherCardWritesTypedTextIntoTheOldCard() {
        QFETCH(QString, fieldName);
        Svcard& first = makeCard(cardText("TEL;CELL:1\nTEL;WORK:2\nEMAIL:a@b\nNOTE:n1\n"));
        Svcard& second = makeCard(
            "\nVERSION:3.0\nN:;Bea;;;\nTEL;CELL:7\nTEL;WORK:8\nEMAIL:c@d\nNOTE:n2\nEND:VCARD\n");
        const std::string secondText = second.rawText();
        show(&first);
        if (fieldName == "noteField")
            typeIntoNote("42");
        else
            typeInto(field(fieldName), "42");
        editor->setCard(&second);
        QCOMPARE(changes, 1);
        const qf::CardDetails details = qf::readCardDetails(first);
        // One test body serves every row, so it accepts the typed value in whichever field the row
        // used.
        const bool written = details.name == "42" || details.note == "42" ||
                             details.telephones.at(1).number == "42" ||
                             details.emails.at(0).address == "42";
        QVERIFY2(written, first.rawText().c_str());
        // The new card is untouched, and the panel shows its values with nothing left to write.
        QCOMPARE(second.rawText(), secondText);
        QCOMPARE(field("nameField")->text(), QString("Bea"));
        QCOMPARE(note()->toPlainText(), QString("n2"));
        QCOMPARE(field("phoneField1")->text(), QString("8"));
        QCOMPARE(field("emailField0")->text(), QString("c@d"));
        QVERIFY(!editor->hasUnwrittenChange());
    }

    void handingACardAfterACommitLeavesTheOldCardAlone() {
        auto first = std::make_unique<Svcard>(cardText("TEL;CELL:1\n"));
        Svcard& second = makeCard("\nVERSION:3.0\nN:;Bea;;;\nTEL;CELL:7\nEND:VCARD\n");
        const std::string secondText = second.rawText();
        show(first.get());
        typeInto(field("nameField"), "Cy");
        // Writes the focused field's text and returns true; the focus stays in the field.
        QVERIFY(editor->commitFocusedField());
        QCOMPARE(first->name1(), std::string("Cy"));
        // The window may drop the card it committed into before it hands the next one.
        first.reset();
        editor->setCard(&second);
        QCOMPARE(changes, 1);
        QCOMPARE(field("nameField")->text(), QString("Bea"));
        QVERIFY(field("nameField")->hasFocus());
        // The shown name is unchanged, so leaving the field writes nothing into the second card.
        leave();
        QCOMPARE(second.rawText(), secondText);
    }

    void aFocusedRowThatDisappearsWritesNothingIntoTheNewCard() {
        Svcard& first = makeCard(cardText("TEL;CELL:1\nTEL;WORK:2\n"));
        // The second card has one telephone and CRLF line ends. The focused row 1 has no
        // counterpart there and is removed.
        Svcard& second = makeCard("\nVERSION:3.0\r\nN:;Bea;;;\r\nTEL;CELL:7\r\nEND:VCARD\r\n");
        const std::string secondText = second.rawText();
        show(&first);
        field("phoneField1")->setFocus();
        editor->setCard(&second);
        QCOMPARE(editor->phoneRowCount(), 1);
        // Lets the removed row's deferred deletion run. Its loss of focus must not write into the
        // new card.
        QTest::qWait(0);  // the row taken away goes
        QCOMPARE(second.rawText(), secondText);
        QCOMPARE(changes, 0);
    }

    void commitFocusedField() {
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        // False when no field of the panel has focus.
        QVERIFY(!editor->commitFocusedField());  // no field has focus
        typeInto(field("phoneField0"), "5");
        QVERIFY(editor->commitFocusedField());
        QCOMPARE(qf::readCardDetails(card).telephones.at(0).number, std::string("5"));
        QCOMPARE(changes, 1);
        QVERIFY(field("phoneField0")->hasFocus());  // the focus stays where it was
        // False again: the committed text already matches the card.
        QVERIFY(!editor->commitFocusedField());     // nothing new to write
    }

    void aLanguageChangeKeepsTypedText() {
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        typeIntoNote("typed");
        qf::installS(qf::S::load(simplifiedChinese));
        QEvent change(QEvent::LanguageChange);
        // The typed note is written before the texts change and is kept in the field: one report.
        QApplication::sendEvent(window.get(), &change);  // reaches the panel through its parent
        QCOMPARE(card.note(), std::optional<std::string>("typed"));
        QCOMPARE(note()->toPlainText(), QString("typed"));
        QCOMPARE(label("noteLabel"), QString("备注"));
        QCOMPARE(changes, 1);
    }

    void removingThePanelWhileAFieldHasFocusWritesNothing_data() {
        // The same four rows as the hand-over test.
        handingAnotherCardWritesTypedTextIntoTheOldCard_data();
    }
    void removingThePanelWhileAFieldHasFocusWritesNothing() {
        QFETCH(QString, fieldName);
        auto card = std::make_unique<Svcard>(cardText("TEL;CELL:1\nTEL;WORK:2\nEMAIL:a@b\n"));
        show(card.get());
        if (fieldName == "noteField")
            typeIntoNote("99");
        else
            typeInto(field(fieldName), "99");
        // The card goes first and the panel is deleted afterwards, while a field holds typed text.
        // Neither step may write or report.
        card.reset();  // the document let go of the card
        delete editor.data();
        QVERIFY(editor.isNull());
        QCOMPARE(changes, 0);
        // The window and its other field stay alive after the panel alone is removed.
        QVERIFY(elsewhere->isVisible());
    }

    // The Tab key walks the fields in the order they show, new rows included.
    void tabWalksTheFieldsInOrder() {
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        std::vector<QWidget*> chain = editor->tabChain();
        // Applies the panel's own order to Qt's tab chain.
        for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
        field("phoneField0")->setFocus();
        QTest::keyClick(field("phoneField0"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("phoneKind0"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("phoneRemove0"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("phoneAdd"));
        QSignalSpy chainChanges(editor.data(), &CardEditor::tabChainChanged);
        // Space presses the focused add button. The new row changes the tab chain once and takes
        // the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(chainChanges.size(), 1);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("phoneField1"));
    }
};

// QTEST_MAIN creates the application and runs each private slot with init() and cleanup() around
// it. The moc include is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(CardEditorTest)
#include "card_editor_test.moc"
