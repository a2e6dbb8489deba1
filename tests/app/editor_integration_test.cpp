// The card editor inside the real window: text typed into a field reaches the card before
// any other action of the window (a click on another card, a tick, Add, the language label,
// saving by button or shortcut, a drop) runs.
#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>

#include "editor/card_editor.h"
#include "editor/editor_line_edit.h"
#include "list/card_list_model.h"
#include "list/list_card_view.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

const QByteArray kTwoCards =
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Ann;;;\r\nFN:Ann\r\nTEL;CELL:555-0100\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;Bob;;;\r\nTEL;TYPE=WORK:555-0200\r\nNOTE:old\r\n"
    "END:VCARD\r\n";

}  // namespace

class EditorIntegrationTest : public QObject {
    Q_OBJECT

  private:
    AppFixture f;
    std::unique_ptr<QTemporaryDir> dir;

    ListCardView* list() const { return f.page->list(); }
    CardListModel* model() const { return list()->cardModel(); }
    Svcard& card(int i) const { return *f.page->state().cards.at(static_cast<std::size_t>(i)); }
    EditorLineEdit* field(const char* name) const {
        CardEditor* editor = f.page->editor();
        return editor ? editor->findChild<EditorLineEdit*>(QLatin1String(name)) : nullptr;
    }
    QString noteText() const {
        return f.page->editor()
            ->findChild<QPlainTextEdit*>(QStringLiteral("noteField"))
            ->toPlainText();
    }
    void typeIntoNote(const QString& text) {
        auto* note = f.page->editor()->findChild<QPlainTextEdit*>(QStringLiteral("noteField"));
        QTest::mouseClick(note->viewport(), Qt::LeftButton, {}, note->viewport()->rect().center());
        QVERIFY(note->hasFocus());
        note->selectAll();
        QTest::keyClick(note, Qt::Key_Backspace);
        QTest::keyClicks(note, text);
    }
    QString listName(int row) const {
        return model()->index(row).data(CardListModel::NameRole).toString();
    }

    // Opens the two-card file by a drop and waits until the editor shows the first card.
    void openTwoCards() {
        const QString path = dir->filePath(QStringLiteral("two.vcf"));
        QVERIFY(writeAll(path, kTwoCards));
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        QVERIFY(f.page->editor());
        QTRY_COMPARE(field("nameField")->text(), QStringLiteral("Ann"));
    }

    // Clicks into the field and replaces its text by typing; the focus stays in the field.
    void typeInto(const char* name, const QString& text) {
        EditorLineEdit* f = field(name);
        QVERIFY2(f, name);
        QTest::mouseClick(f, Qt::LeftButton, {}, f->rect().center());
        QVERIFY2(f->hasFocus(), name);
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, text);
    }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        f.start();
        QVERIFY(QTest::qWaitForWindowActive(f.app->frame()));
    }
    void cleanup() {
        f.stop();
        dir.reset();
    }

    void nameTypedThenAnotherCardClickedGoesIntoTheCardLeft() {
        openTwoCards();
        typeInto("nameField", "Zed");
        QCOMPARE(listName(0), QStringLiteral("Ann"));  // nothing written while typing

        f.clickText(1);
        QCOMPARE(card(0).name1(), std::string("Zed"));
        QCOMPARE(card(1).name1(), std::string("Bob"));
        QCOMPARE(f.page->editor()->card(), &card(1));
        QCOMPARE(field("nameField")->text(), QStringLiteral("Bob"));  // shown at once
        QCOMPARE(field("phoneField0")->text(), QStringLiteral("555-0200"));
        QCOMPARE(noteText(), QStringLiteral("old"));
        QCOMPARE(listName(0), QStringLiteral("Zed"));
        QVERIFY(model()->index(1).data(CardListModel::SelectedRole).toBool());

        // Leaving the field now writes the name shown, into the card shown.
        f.click("addButton");
        QCOMPARE(card(1).name1(), std::string("Zed"));
        QCOMPARE(card(2).name1(), std::string("Bob"));
    }

    // A tap on another row takes the focus from the field: the card chosen is not written
    // by the next action (here Add), which would rewrite its FN line from its N value or
    // its whole text with the line breaks of a telephone edit.
    void cardChosenInTheListIsNotWrittenByTheNextAction_data() {
        QTest::addColumn<QByteArray>("fieldName");
        QTest::newRow("name") << QByteArray("nameField");
        QTest::newRow("phone") << QByteArray("phoneField0");
    }
    void cardChosenInTheListIsNotWrittenByTheNextAction() {
        QFETCH(QByteArray, fieldName);
        const QString path = dir->filePath(QStringLiteral("doe.vcf"));
        QVERIFY(writeAll(path,
                         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Ann;;;\r\nTEL;CELL:5\r\n"
                         "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;John;;\r\n"
                         "FN:John Doe\r\nTEL;CELL:1 2\r\nEND:VCARD\r\n"));
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        QTRY_COMPARE(field("nameField")->text(), QStringLiteral("Ann"));
        Svcard* john = &card(1);
        const std::string before = john->rawText();
        typeInto(fieldName.constData(), "7");
        f.clickText(1);
        QCOMPARE(f.page->editor()->card(), john);
        QVERIFY(!field(fieldName.constData())->hasFocus());
        f.click("addButton");
        QCOMPARE(john->rawText(), before);
    }

    void phoneAndNoteTypedThenAnotherCardClicked() {
        openTwoCards();
        typeInto("phoneField0", "+886 912");
        f.clickText(1);
        QCOMPARE(card(0).typedTelephone().at(0).number, std::string("+886 912"));
        QCOMPARE(model()->index(0).data(CardListModel::PhoneRole).toString(),
                 QStringLiteral("+886 912"));

        typeIntoNote("new note");
        f.clickText(0);
        QCOMPARE(card(1).note(), std::optional<std::string>("new note"));
        QCOMPARE(noteText(), QString());
    }

    void savingRightAfterTypingSavesTheTypedValue_data() {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("save button") << false;
        QTest::newRow("shortcut") << true;
    }
    void savingRightAfterTypingSavesTheTypedValue() {
        QFETCH(bool, byShortcut);
        openTwoCards();
        typeInto("nameField", "Zed Lee");
        const QString out = dir->filePath(QStringLiteral("out.vcf"));
        f.platform().setNextSaveName(out);
        if (byShortcut)
            QTest::keyClick(field("nameField"), Qt::Key_S, Qt::ControlModifier);
        else
            f.click("saveButton");
        QCOMPARE(f.platform().saveRequests.size(), std::size_t{1});
        const QByteArray saved = readAll(out);
        QVERIFY2(saved.contains("\nN:Lee;Zed;;;\r\n"), saved.constData());
        QCOMPARE(field("nameField")->text(), QStringLiteral("Zed Lee"));
    }

    void tickingABoxKeepsTypedText() {
        openTwoCards();
        typeInto("phoneField0", "123");
        f.clickTick(1);
        QVERIFY(card(1).checked);
        QCOMPARE(card(0).typedTelephone().at(0).number, std::string("123"));
        QCOMPARE(f.page->editor()->card(), &card(0));
        QCOMPARE(field("phoneField0")->text(), QStringLiteral("123"));
    }

    void tappingTheLanguageLabelKeepsTypedText() {
        openTwoCards();
        typeIntoNote("typed note");
        f.click("languageLabel");  // Traditional Chinese to English
        QCOMPARE(f.find<QLabel>("languageLabel")->text(), QStringLiteral("English"));
        QCOMPARE(card(0).note(), std::optional<std::string>("typed note"));
        QCOMPARE(noteText(), QStringLiteral("typed note"));
        CardEditor* editor = f.page->editor();
        QCOMPARE(editor->findChild<QLabel*>("noteLabel")->text(), QStringLiteral("Note"));
        QCOMPARE(editor->findChild<QLabel*>("nameLabel")->text(), QStringLiteral("Name"));
    }

    // The language label takes the focus like any click: the name field, reloaded in English,
    // shows the name that the "empty" rule hid in Chinese, and must not write it later.
    void theLanguageLabelTakesTheFocusFromTheField() {
        const QString path = dir->filePath(QStringLiteral("empty.vcf"));
        QVERIFY(writeAll(path, "BEGIN:VCARD\nVERSION:2.1\nN:;空的;;;\nEND:VCARD\n"));
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        QVERIFY(f.page->editor());
        QTest::qWait(200);
        const std::string before = card(0).rawText();
        QTest::mouseClick(field("nameField"), Qt::LeftButton);
        QVERIFY(field("nameField")->hasFocus());
        QCOMPARE(field("nameField")->text(), QString());
        f.click("languageLabel");  // Traditional Chinese to English
        QCOMPARE(field("nameField")->text(), QStringLiteral("空的"));
        QVERIFY(!field("nameField")->hasFocus());
        f.click("addButton");
        QCOMPARE(card(1).rawText(), before);
    }

    void addKeepsTypedTextInTheCardLeft() {
        openTwoCards();
        Svcard* ann = &card(0);
        typeInto("nameField", "Zed");
        f.click("addButton");
        QCOMPARE(&card(1), ann);
        QCOMPARE(ann->name1(), std::string("Zed"));
        QCOMPARE(listName(1), QStringLiteral("Zed"));
    }

    void droppingAFileWhileEditingOpensIt() {
        openTwoCards();
        typeInto("nameField", "Zed");
        const QString other = dir->filePath(QStringLiteral("other.vcf"));
        QVERIFY(writeAll(other, "BEGIN:VCARD\nVERSION:3.0\nN:;Cy;;;\nEND:VCARD\n"));
        // The typed name is a change: the drop asks first.
        f.platform().answerNextQuestion(UnsavedAnswer::Discard);
        FileDrag(f.find("dropArea"), {other}).enterAndDrop();
        QCOMPARE(f.platform().questions.size(), std::size_t{1});
        QCOMPARE(f.page->state().cards.size(), std::size_t{1});
        QCOMPARE(field("nameField")->text(), QStringLiteral("Cy"));
        QCOMPARE(card(0).name1(), std::string("Cy"));
    }
};

QTEST_MAIN(EditorIntegrationTest)
#include "editor_integration_test.moc"
