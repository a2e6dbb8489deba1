// Drives the card editing panel as a user would: types into its real fields and moves the
// keyboard focus, then checks what reached the card and the change callback.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <list>
#include <memory>

#include "editor/card_editor.h"
#include "editor/editor_line_edit.h"
#include "editor/info_editor_cell.h"
#include "editor/phone_editor_cell.h"
#include "shell/l10n_qt.h"

using qf::CardEditor;
using qf::Svcard;

namespace {

const qf::Locale english{"en", std::nullopt, std::nullopt};
const qf::Locale simplifiedChinese{"zh", std::nullopt, "CN"};
const qf::Locale traditionalChinese{"zh", std::nullopt, "TW"};

// A card as a file gives it: the text after "BEGIN:VCARD".
std::string cardText(const std::string& body) {
    return "\nVERSION:3.0\nN:;Ann;;;\nFN: Ann   \n" + body + "END:VCARD\n";
}

}  // namespace

class CardEditorTest : public QObject {
    Q_OBJECT

  private:
    // A window holding the panel under test and another field to move the focus to.
    std::unique_ptr<QWidget> window;
    QLineEdit* elsewhere = nullptr;
    QPointer<CardEditor> editor;
    int changes = 0;  // the change reports of the panel
    // Cards outlive the window, as the document outlives its views: closing a window takes
    // the focus from its field, which writes.
    std::list<Svcard> cards;
    // Called with each change report: what the card held at that moment.
    std::function<void()> onReport;

    // Records each change report of the panel.
    void record(CardEditor* panel) {
        connect(panel, &CardEditor::cardWritten, this, [this] {
            ++changes;
            if (onReport) onReport();
        });
    }

    // Shows a new panel for the card, waits for the delayed name and for an active window.
    CardEditor* show(Svcard* card, bool waitForName = true) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        elsewhere = new QLineEdit(window.get());
        elsewhere->setObjectName("elsewhere");
        layout->addWidget(elsewhere);
        editor = new CardEditor(card, window.get());
        record(editor);
        layout->addWidget(editor);
        window->resize(500, 500);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) qWarning("window not active");
        if (waitForName) QTest::qWait(200);
        return editor;
    }

    qf::EditorLineEdit* field(const char* name) {
        auto* f = editor->findChild<qf::EditorLineEdit*>(name);
        if (!f) qFatal("no field %s", name);
        return f;
    }
    QString label(const char* name) {
        auto* l = editor->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }

    // Focuses the field, replaces its whole text by typing, leaves the text focused.
    void typeInto(QLineEdit* f, const QString& text) {
        f->setFocus(Qt::MouseFocusReason);
        QVERIFY(f->hasFocus());
        f->selectAll();
        if (!f->text().isEmpty()) QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, text);
    }
    void leave() { elsewhere->setFocus(Qt::MouseFocusReason); }

    Svcard& makeCard(const std::string& text) { return cards.emplace_back(text); }

  private slots:
    void init() {
        qf::installS(qf::S::load(english));
        changes = 0;
        onReport = nullptr;
    }
    void cleanup() {
        window.reset();
        cards.clear();
        onReport = nullptr;
    }

    void nameTypedIsWrittenWhenFocusLeaves() {
        Svcard& card = makeCard(cardText("TEL;CELL:555\n"));
        show(&card);
        QCOMPARE(field("nameField")->text(), QString("Ann"));
        QString nameAtReport;
        onReport = [&] { nameAtReport = QString::fromStdString(card.name1()); };

        typeInto(field("nameField"), "  Bob Lee ");
        QCOMPARE(card.name1(), std::string("Ann"));  // nothing is written while typing
        QCOMPARE(changes, 0);

        leave();
        // FN as typed, spaces kept; the name shown is FN without its outer spaces.
        QVERIFY2(card.rawText().find("\nFN:  Bob Lee \n") != std::string::npos,
                 card.rawText().c_str());
        QCOMPARE(card.name1(), std::string("Bob Lee"));
        QCOMPARE(changes, 1);
        QCOMPARE(nameAtReport, QString("Bob Lee"));  // written before the report
    }

    void emptiedNameLeavesTheCardAlone() {
        Svcard& card = makeCard(cardText(""));
        show(&card);
        typeInto(field("nameField"), "");
        leave();
        QCOMPARE(card.name1(), std::string("Ann"));
        QCOMPARE(changes, 0);
        QCOMPARE(field("nameField")->text(), QString());  // until the next refresh
        editor->refreshData();
        QCOMPARE(field("nameField")->text(), QString("Ann"));
    }

    void clickingInAndOutWritesTheLoadedValuesBack() {
        Svcard& card = makeCard(cardText("TEL;CELL:555\nNOTE:hi\n"));
        show(&card);
        for (const char* name : {"nameField", "phoneField0", "noteField"}) {
            changes = 0;
            QTest::mouseClick(field(name), Qt::LeftButton);
            QVERIFY2(field(name)->hasFocus(), name);
            QTest::mouseClick(elsewhere, Qt::LeftButton);
            QVERIFY2(!field(name)->hasFocus(), name);
            QCOMPARE(changes, 1);
        }
        QCOMPARE(card.name1(), std::string("Ann"));
        QCOMPARE(card.typedTelephone().at(0).number, std::string("555"));
        QCOMPARE(card.note(), std::optional<std::string>("hi"));
    }

    void emptyNameRuleFollowsTheLanguage_data() {
        QTest::addColumn<int>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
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
        qf::installS(qf::S::load(qf::supportedLocales().at(locale)));
        Svcard& card = makeCard("\nVERSION:3.0\nN:;" + name.toStdString() + ";;;\nEND:VCARD\n");
        show(&card);
        QCOMPARE(field("nameField")->text(), shown);
        QCOMPARE(field("nameField")->cursorPosition(), static_cast<int>(shown.size()));
        QVERIFY(!field("nameField")->hasSelectedText());

        // Leaving the empty field writes nothing.
        field("nameField")->setFocus();
        leave();
        QCOMPARE(changes, shown.isEmpty() ? 0 : 1);
        QCOMPARE(QString::fromStdString(card.name1()), name);
    }

    void emptyNameRuleIsReappliedAtALanguageChange() {
        Svcard& card = makeCard("\nVERSION:3.0\nN:;Empty;;;\nEND:VCARD\n");
        show(&card);
        QCOMPARE(field("nameField")->text(), QString());
        QCOMPARE(label("nameLabel"), QString("First name  "));
        QCOMPARE(field("nameField")->accessibleName(), QString("First name"));

        qf::installS(qf::S::load(simplifiedChinese));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(editor, &change);
        QCOMPARE(field("nameField")->text(), QString("Empty"));
        QCOMPARE(label("nameLabel"), QString("名字  "));
        QCOMPARE(field("nameField")->accessibleName(), QString("名字"));
    }

    void aNewPanelWaitsBeforeShowingTheName() {
        Svcard& card = makeCard(cardText("TEL;CELL:555\nNOTE:hi\n"));
        show(&card, false);
        // Rows at once, the name only after the delay.
        QCOMPARE(field("phoneField0")->text(), QString("555"));
        QCOMPARE(field("noteField")->text(), QString("hi"));
        QCOMPARE(field("nameField")->text(), QString());
        QTest::qWait(60);
        QCOMPARE(field("nameField")->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(field("nameField")->text(), QString("Ann"), 1000);

        // A handed card shows at once.
        Svcard& other = makeCard("\nVERSION:3.0\nN:;Bea;;;\nTEL;CELL:777\nEND:VCARD\n");
        editor->setCard(&other);
        QCOMPARE(field("nameField")->text(), QString("Bea"));
        QCOMPARE(field("phoneField0")->text(), QString("777"));
        QCOMPARE(field("noteField")->text(), QString());
        QCOMPARE(changes, 0);
    }

    void thePendingDelayOfARemovedPanelDoesNothing() {
        Svcard& card = makeCard(cardText(""));
        int reports = 0;
        auto* panel = new CardEditor(&card);
        connect(panel, &CardEditor::cardWritten, this, [&] { ++reports; });
        delete panel;
        QTest::qWait(250);
        QCOMPARE(reports, 0);
    }

    void atMostFourTelephoneRows_data() {
        QTest::addColumn<QString>("telephones");
        QTest::addColumn<int>("rows");
        QTest::newRow("none: one empty cell row") << "" << 1;
        QTest::newRow("one") << "TEL;CELL:1\n" << 1;
        QTest::newRow("three") << "TEL;CELL:1\nTEL;WORK:2\nTEL;HOME:3\n" << 3;
        QTest::newRow("six") << "TEL:1\nTEL:2\nTEL:3\nTEL:4\nTEL:5\nTEL:6\n" << 4;
    }
    void atMostFourTelephoneRows() {
        QFETCH(QString, telephones);
        QFETCH(int, rows);
        Svcard& card = makeCard(cardText(telephones.toStdString()));
        show(&card);
        QCOMPARE(editor->phoneRowCount(), rows);
        for (int i = 0; i < CardEditor::maxPhoneRows; ++i) {
            auto* row = editor->findChild<qf::PhoneEditorCell*>(QString("phoneRow%1").arg(i));
            QVERIFY(row);
            QCOMPARE(row->isVisible(), i < rows);
        }
        if (rows == 4) {
            QCOMPARE(field("phoneField0")->text(), QString("1"));
            QCOMPARE(field("phoneField3")->text(), QString("4"));
        }
        // The note row is last.
        auto* note = editor->findChild<QWidget*>("noteRow");
        auto* lastPhone = editor->findChild<QWidget*>(QString("phoneRow%1").arg(rows - 1));
        QVERIFY(note->geometry().top() >= lastPhone->geometry().bottom());
    }

    void aCardWithoutTelephoneGetsAnEmptyPhoneRow() {
        Svcard& card = makeCard("\nVERSION:3.0\nN:;Ann;;;\nEND:VCARD\n");
        show(&card);
        QCOMPARE(editor->phoneRowCount(), 1);
        QCOMPARE(label("phoneLabel0"), QString("Phone  "));
        QCOMPARE(field("phoneField0")->text(), QString());

        typeInto(field("phoneField0"), "555-0100");
        leave();
        QVERIFY2(card.rawText().find("TEL;CELL:5550100") != std::string::npos,
                 card.rawText().c_str());
        QCOMPARE(changes, 1);
    }

    void aCardWithoutEndShowsNoTelephoneRow() {
        Svcard& card = makeCard("\nVERSION:3.0\nN:;Ann;;;\n");
        show(&card);
        QCOMPARE(editor->phoneRowCount(), 0);
        auto* name = editor->findChild<QWidget*>("nameRow");
        auto* note = editor->findChild<QWidget*>("noteRow");
        QCOMPARE(note->geometry().top(), name->geometry().bottom() + 1);
    }

    void theNumberFilterWorksOnUserChangesOnly_data() {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("paste with signs") << ""
                                          << "+1 (2) 3-4 ext"
                                          << "+1234";
        QTest::newRow("dial signs kept") << ""
                                         << "*#,;"
                                         << "*#,;";
        QTest::newRow("letters dropped") << ""
                                         << "abc"
                                         << "";
        QTest::newRow("loaded space goes at first change") << "1 2"
                                                           << "3"
                                                           << "123";
        QTest::newRow("full-width digits dropped") << ""
                                                   << "１2"
                                                   << "2";
    }
    void theNumberFilterWorksOnUserChangesOnly() {
        QFETCH(QString, loaded);
        QFETCH(QString, inserted);
        QFETCH(QString, shown);
        Svcard& card = makeCard(cardText("TEL;CELL:" + loaded.toStdString() + "\n"));
        show(&card);
        auto* f = field("phoneField0");
        QCOMPARE(f->text(), loaded);  // shown as the card has it
        f->setFocus();
        f->end(false);
        f->insert(inserted);  // as a paste does
        QCOMPARE(f->text(), shown);
        QCOMPARE(f->cursorPosition(), static_cast<int>(shown.size()));
    }

    void pastingAndTypingThroughKeys() {
        Svcard& card = makeCard(cardText("TEL;CELL:\n"));
        show(&card);
        auto* f = field("phoneField0");
        f->setFocus();
        QTest::keyClicks(f, "12ab3");
        QCOMPARE(f->text(), QString("123"));
        QApplication::clipboard()->setText("+1 (2) 3-4 ext");
        if (QApplication::clipboard()->text() != "+1 (2) 3-4 ext")
            QSKIP("no clipboard on this platform");
        f->selectAll();
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f->text(), QString("+1234"));
        // A change in the middle keeps the cursor after the same characters.
        f->setCursorPosition(2);
        QTest::keyClicks(f, "x9");
        QCOMPARE(f->text(), QString("+19234"));
        QCOMPARE(f->cursorPosition(), 3);
    }

    // The home and work rows are named by the telephone's kind in every language (not by the
    // catalogue's address and company texts); the accessible names follow the labels.
    void telephoneLabelsFollowTheTypes_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("simplified");
        QTest::addColumn<QString>("traditional");
        QTest::newRow("home voice") << "TEL;HOME;VOICE:1"
                                    << "Home  "
                                    << "住宅  "
                                    << "住家  ";
        QTest::newRow("work") << "TEL;TYPE=work:1"
                              << "Work  "
                              << "单位  "
                              << "公司  ";
        QTest::newRow("cell") << "TEL;CELL:1"
                              << "Phone  "
                              << "手机  "
                              << "手機  ";
        QTest::newRow("no type") << "TEL:1"
                                 << "Phone  "
                                 << "手机  "
                                 << "手機  ";
        QTest::newRow("home and work") << "TEL;WORK;HOME:1"
                                       << "Home  "
                                       << "住宅  "
                                       << "住家  ";
    }
    void telephoneLabelsFollowTheTypes() {
        QFETCH(QString, line);
        QFETCH(QString, english);
        QFETCH(QString, simplified);
        QFETCH(QString, traditional);
        Svcard& card = makeCard(cardText("TEL;CELL:0\n" + line.toStdString() + "\n"));
        show(&card);
        QCOMPARE(label("phoneLabel1"), english);
        QCOMPARE(field("phoneField1")->accessibleName(), english.trimmed() + " 2");

        const std::pair<const qf::Locale*, QString> others[] = {
            {&qf::supportedLocales().at(1), simplified}, {&traditionalChinese, traditional}};
        for (const auto& [locale, expected] : others) {
            qf::installS(qf::S::load(*locale));
            QEvent change(QEvent::LanguageChange);
            QApplication::sendEvent(editor, &change);
            QCOMPARE(label("phoneLabel1"), expected);
            QCOMPARE(field("phoneField1")->accessibleName(), expected.trimmed() + " 2");
        }
    }

    void aNumberIsWrittenIntoItsOwnLine() {
        Svcard& card = makeCard(cardText("TEL;CELL:111\nTEL;WORK:222\nTEL;HOME:333\n"));
        show(&card);
        typeInto(field("phoneField1"), "999");
        leave();
        const auto entries = card.typedTelephone();
        QCOMPARE(entries.at(0).number, std::string("111"));
        QCOMPARE(entries.at(1).number, std::string("999"));
        QCOMPARE(entries.at(2).number, std::string("333"));
        QVERIFY(card.rawText().find("TEL;WORK:999\n") != std::string::npos);

        // An emptied field keeps the number.
        changes = 0;
        typeInto(field("phoneField2"), "");
        leave();
        QCOMPARE(card.typedTelephone().at(2).number, std::string("333"));
        QCOMPARE(changes, 0);
    }

    void aQuotedPrintableNoteIsShownAndWrittenReadable() {
        Svcard& card = makeCard(cardText(
            "TEL;CELL:1\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0=E5=A5=BD\n"));
        show(&card);
        QCOMPARE(field("noteField")->text(), QString("你好"));
        QCOMPARE(label("noteLabel"), QString("Note "));
        QCOMPARE(field("noteField")->accessibleName(), QString("Note"));
        // Clicking in and out leaves the line as it was read.
        const std::string read = card.rawText();
        field("noteField")->setFocus();
        leave();
        QCOMPARE(card.rawText(), read);

        // A note typed into a 3.0 card is written with its escapes, not quoted-printable.
        typeInto(field("noteField"), "hi, you");
        leave();
        QVERIFY2(card.rawText().find("\nNOTE:hi\\, you\n") != std::string::npos,
                 card.rawText().c_str());
    }

    // A field holds any length of text: a long note shown and left unchanged is written
    // back whole, not cut at a length limit of the field.
    void aLongNoteIsShownAndWrittenWhole() {
        const std::string note(40000, 'n');
        Svcard& card = makeCard(cardText("TEL;CELL:1\nNOTE:" + note + "\n"));
        show(&card);
        QCOMPARE(field("noteField")->text().size(), qsizetype{40000});
        field("noteField")->setFocus();
        leave();
        QCOMPARE(card.note(), std::optional<std::string>(note));
    }

    void aCardWithoutNoteGainsOne() {
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        QCOMPARE(field("noteField")->text(), QString());
        typeInto(field("noteField"), "met at the fair; a=1");
        leave();
        // A version 3.0 card holds the ";" escaped; the editor shows it plain.
        QCOMPARE(card.note(), std::optional<std::string>("met at the fair\\; a=1"));
        QCOMPARE(card.noteText(), std::string("met at the fair; a=1"));
        QCOMPARE(changes, 1);

        // Emptied again, the note stays.
        typeInto(field("noteField"), "");
        leave();
        QCOMPARE(card.note(), std::optional<std::string>("met at the fair\\; a=1"));
    }

    // The name and phone fields hold one line, as the card lines they are written into do.
    // The note keeps its line breaks, which the card writes escaped: never a line of its own.
    void pastedLineBreaksAreDropped_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::newRow("name") << "nameField";
        QTest::newRow("note") << "noteField";
        QTest::newRow("phone") << "phoneField0";
    }
    void pastedLineBreaksAreDropped() {
        QFETCH(QString, fieldName);
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        const std::size_t lineCount = card.lines().size();
        auto* f = field(fieldName.toLatin1().constData());
        typeInto(f, "");
        f->insert("12\r\n34\nEND:VCARD\r5");
        leave();
        QCOMPARE(changes, 1);
        if (fieldName == "nameField") {
            QCOMPARE(f->text(), QString("1234END:VCARD5"));
            QCOMPARE(card.name1(), std::string("1234END:VCARD5"));
            QCOMPARE(card.lines().size(), lineCount);
        } else if (fieldName == "noteField") {
            QCOMPARE(f->text(), QString("12\r\n34\nEND:VCARD\r5"));
            QCOMPARE(card.note(), std::optional<std::string>("12\\n34\\nEND:VCARD\\n5"));
            QCOMPARE(card.noteText(), std::string("12\n34\nEND:VCARD\n5"));
            QCOMPARE(card.lines().size(), lineCount + 1);  // the new NOTE line
        } else {
            QCOMPARE(f->text(), QString("12345"));
            QCOMPARE(card.typedTelephone().at(0).number, std::string("12345"));
            QCOMPARE(card.lines().size(), lineCount);
        }
    }

    void aMultiLineNoteIsWrittenBackOnOneLine() {
        Svcard& card = makeCard(cardText(
            "TEL;CELL:1\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:line 1=0D=0Aline 2=0A3\n"));
        show(&card);
        const std::vector<std::string> lines = card.lines();
        QCOMPARE(field("noteField")->text(), QString("line 1\r\nline 2\n3"));

        // Clicking in and out writes the note back readable and the card keeps its lines.
        field("noteField")->setFocus();
        leave();
        QCOMPARE(card.lines().size(), lines.size());
        QVERIFY2(card.rawText().find("\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:line "
                                     "1=0D=0Aline 2=0A3\nEND:VCARD") != std::string::npos,
                 card.rawText().c_str());
        QCOMPARE(Svcard::decodeQuotedPrintable(card.note().value_or("")),
                 std::string("line 1\r\nline 2\n3"));

        // A change by the user keeps the line breaks; version 3.0 writes them escaped.
        field("noteField")->setFocus();
        field("noteField")->end(false);
        QTest::keyClicks(field("noteField"), "!");
        QCOMPARE(field("noteField")->text(), QString("line 1\r\nline 2\n3!"));
        leave();
        QCOMPARE(card.note(), std::optional<std::string>("line 1\\nline 2\\n3!"));
        QCOMPARE(card.lines().size(), lines.size());
    }

    // Version 3.0 and 4.0 values carry escapes: the editor shows the text they stand for,
    // and fields left unchanged write back the escapes the card held.
    void escapedValuesAreShownAsText() {
        Svcard& card = makeCard(
            "\nVERSION:3.0\nN:;Doe\\, Jr.;;;\nFN: Doe\\, Jr.   \nTEL;CELL:1\n"
            "NOTE:line one\\nline two\\, more\nEND:VCARD\n");
        show(&card);
        QCOMPARE(field("nameField")->text(), QString("Doe, Jr."));
        QCOMPARE(field("noteField")->text(), QString("line one\nline two, more"));

        field("noteField")->setFocus();
        leave();
        field("nameField")->setFocus();
        leave();
        QCOMPARE(card.note(), std::optional<std::string>("line one\\nline two\\, more"));
        QVERIFY2(card.rawText().find("\nN:;Doe\\, Jr.;;;\n") != std::string::npos,
                 card.rawText().c_str());

        typeInto(field("nameField"), "Doe; Jr.");
        leave();
        // A Western name: the last word is the family name, the rest the given names.
        QVERIFY2(card.rawText().find("\nN:Jr.;Doe\\;;;;\n") != std::string::npos,
                 card.rawText().c_str());
        QCOMPARE(card.name1(), std::string("Doe; Jr."));
    }

    // A card with an FN line but no N line shows its FN and keeps a typed name.
    void aCardWithoutNameLineShowsAndKeepsItsName() {
        Svcard& card = makeCard("\nVERSION:3.0\nFN:Binary JPEG\nNOTE:seen\nEND:VCARD\n");
        show(&card);
        QCOMPARE(field("nameField")->text(), QString("Binary JPEG"));

        // Clicking in and out changes nothing.
        const std::string shown = card.rawText();
        field("nameField")->setFocus();
        leave();
        QCOMPARE(card.rawText(), shown);

        // The N line goes after FN (a Western name: the last word is the family name); the
        // telephone row moves with its line.
        typeInto(field("nameField"), "Ann, Lee");
        leave();
        QCOMPARE(card.name1(), std::string("Ann, Lee"));
        QCOMPARE(card.rawText(), std::string("\nVERSION:3.0\nFN:Ann\\, Lee\nN:Lee;Ann\\,;;;\n"
                                             "NOTE:seen\nTEL;CELL:\nEND:VCARD\n"));
        typeInto(field("phoneField0"), "555");
        leave();
        QCOMPARE(card.typedTelephone().at(0).number, std::string("555"));
        QCOMPARE(card.note(), std::optional<std::string>("seen"));
        QCOMPARE(field("nameField")->text(), QString("Ann, Lee"));
    }

    void infoTypeAndTitle() {
        QCOMPARE(qf::toString(qf::InfoType::note), std::string("InfoType.note"));
        Svcard& card = makeCard(cardText(""));
        qf::InfoEditorCell cell(&card, qf::InfoType::note);
        QCOMPARE(cell.getTitle(), QString("Note"));
        qf::installS(qf::S::load(simplifiedChinese));
        QCOMPARE(cell.getTitle(), QString("备注"));
    }

    // The window hands the panel another card while a field still holds typed text (a tick
    // or a list click that took no focus): the text goes into the card it was typed for.
    void handingAnotherCardWritesTypedTextIntoTheOldCard_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::newRow("name") << "nameField";
        QTest::newRow("phone") << "phoneField1";
        QTest::newRow("note") << "noteField";
    }
    void handingAnotherCardWritesTypedTextIntoTheOldCard() {
        QFETCH(QString, fieldName);
        Svcard& first = makeCard(cardText("TEL;CELL:1\nTEL;WORK:2\nNOTE:n1\n"));
        Svcard& second =
            makeCard("\nVERSION:3.0\nN:;Bea;;;\nTEL;CELL:7\nTEL;WORK:8\nNOTE:n2\nEND:VCARD\n");
        const std::string secondText = second.rawText();
        show(&first);
        auto* f = field(fieldName.toLatin1().constData());
        typeInto(f, "42");
        editor->setCard(&second);
        QCOMPARE(changes, 1);
        const bool written = first.name1() == "42" || first.note() == std::string("42") ||
                             first.typedTelephone().at(1).number == "42";
        QVERIFY2(written, first.rawText().c_str());
        QCOMPARE(second.rawText(), secondText);
        QCOMPARE(field("nameField")->text(), QString("Bea"));
        QCOMPARE(field("noteField")->text(), QString("n2"));
        QCOMPARE(field("phoneField1")->text(), QString("8"));
        QVERIFY(!f->hasUnwrittenEdit());
    }

    void handingACardAfterACommitLeavesTheOldCardAlone() {
        auto first = std::make_unique<Svcard>(cardText("TEL;CELL:1\n"));
        Svcard& second = makeCard("\nVERSION:3.0\nN:;Bea;;;\nTEL;CELL:7\nEND:VCARD\n");
        show(first.get());
        typeInto(field("nameField"), "Cy");
        QVERIFY(editor->commitFocusedField());
        QCOMPARE(first->name1(), std::string("Cy"));
        // The window may drop the card it committed into before it hands the next one.
        first.reset();
        editor->setCard(&second);
        QCOMPARE(changes, 1);
        QCOMPARE(field("nameField")->text(), QString("Bea"));
        QVERIFY(field("nameField")->hasFocus());
        leave();  // writes the loaded name back into the card now shown
        QCOMPARE(second.name1(), std::string("Bea"));
    }

    void aFocusedRowThatDisappearsWritesNothingIntoTheNewCard() {
        Svcard& first = makeCard(cardText("TEL;CELL:1\nTEL;WORK:2\n"));
        Svcard& second = makeCard("\nVERSION:3.0\r\nN:;Bea;;;\r\nTEL;CELL:7\r\nEND:VCARD\r\n");
        const std::string secondText = second.rawText();
        show(&first);
        field("phoneField1")->setFocus();
        editor->setCard(&second);
        QCOMPARE(editor->phoneRowCount(), 1);
        QCOMPARE(second.rawText(), secondText);
        QCOMPARE(changes, 0);
    }

    void commitFocusedField() {
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        QVERIFY(!editor->commitFocusedField());  // no field has focus
        QCOMPARE(changes, 0);

        typeInto(field("phoneField0"), "");
        QVERIFY(!editor->commitFocusedField());  // an empty field writes nothing
        QCOMPARE(card.typedTelephone().at(0).number, std::string("1"));

        QTest::keyClicks(field("phoneField0"), "5");
        QVERIFY(editor->commitFocusedField());
        QCOMPARE(card.typedTelephone().at(0).number, std::string("5"));
        QCOMPARE(changes, 1);
        QVERIFY(field("phoneField0")->hasFocus());  // the focus stays where it was
    }

    void aLanguageChangeKeepsTypedText() {
        Svcard& card = makeCard(cardText("TEL;CELL:1\n"));
        show(&card);
        typeInto(field("noteField"), "typed");
        qf::installS(qf::S::load(simplifiedChinese));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(window.get(), &change);  // reaches the panel through its parent
        QCOMPARE(card.note(), std::optional<std::string>("typed"));
        QCOMPARE(field("noteField")->text(), QString("typed"));
        QCOMPARE(label("noteLabel"), QString("备注 "));
        QCOMPARE(label("phoneLabel0"), QString("手机  "));
        QCOMPARE(changes, 1);
    }

    void removingThePanelWhileAFieldHasFocusWritesNothing_data() {
        handingAnotherCardWritesTypedTextIntoTheOldCard_data();
    }
    void removingThePanelWhileAFieldHasFocusWritesNothing() {
        QFETCH(QString, fieldName);
        auto card = std::make_unique<Svcard>(cardText("TEL;CELL:1\nTEL;WORK:2\n"));
        show(card.get());
        typeInto(field(fieldName.toLatin1().constData()), "99");
        card.reset();  // the document let go of the card
        delete editor.data();
        QVERIFY(editor.isNull());
        QCOMPARE(changes, 0);
        QVERIFY(elsewhere->isVisible());
    }
};

QTEST_MAIN(CardEditorTest)
#include "card_editor_test.moc"
