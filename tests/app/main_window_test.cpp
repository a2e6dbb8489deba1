// Drives the real window through a fake platform: language, New, drops, ticks, deletion,
// Add, opening and saving.
#include <QAbstractButton>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "dialogs/delete_confirmation.h"
#include "document/save_text.h"
#include "editor/card_editor.h"
#include "list/card_list_model.h"
#include "list/list_card_view.h"
#include "log.h"
#include "platform/file_io.h"
#include "widgets/side_panel.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

// Three cards: a name and a number; neither (the number line is empty, a later one is not);
// a name without any telephone line. Lines end in CR LF and a blank line follows each card.
const QByteArray kThreeCards =
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Jane Doe;;;\r\nFN:Jane Doe\r\nTEL;CELL:555-0100\r\n"
    "END:VCARD\r\n\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;;;;\r\nTEL;CELL:\r\nTEL;WORK:555-0101\r\nEND:VCARD\r\n\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Nobody Phone;;;\r\nFN:Nobody Phone\r\nEND:VCARD\r\n";

// Two version 3.0 cards with bare LF line ends and no blank line between them: Ann has a cell
// number, Bob has only a name. A drop of this file onto the three-card document shows up as the
// card count changing from three to two.
const QByteArray kTwoOtherCards =
    "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nTEL;TYPE=CELL:555-0200\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Bob;;;\nEND:VCARD\n";

}  // namespace

// Each slot gets a fresh window and temporary folder from init, and cleanup takes them down again.
// Ticks, selections and the fake platform's recorded requests and notices therefore start empty in
// every test.
class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    // Tests read the page's state through f.page and read the recorded save, open and encoding
    // requests, dismissals and notices through f.platform().
    AppFixture f;
    // Reset only after f.stop() in cleanup, so the window is gone before the files it may have
    // opened are deleted.
    std::unique_ptr<QTemporaryDir> dir;

    // Writes bytes under the temporary folder and returns the full path. qFatal stops the whole
    // run, not just the current test, because every later step needs the file to be there.
    QString file(const QString& relative, const QByteArray& bytes) {
        const QString path = dir->filePath(relative);
        // Creates the parent folders first, so nested names such as "a.xls.d/people.vcf",
        // "taken.vcf/inside.txt" and "out/previous.vcf" can be written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!writeAll(path, bytes)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The page's list view; numberRect and viewport come from it for pixel and click positions.
    ListCardView* list() const { return f.page->list(); }
    // The card model behind the list, in document order; each test queries it by row and role.
    CardListModel* model() const { return list()->cardModel(); }
    // Opens the three-card fixture by a drop onto the window.
    QString openThreeCards() {
        // Returns the path so callers can check that the document keeps it, or that the save
        // dialog starts from it.
        const QString path = file(QStringLiteral("three.vcf"), kThreeCards);
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        return path;
    }

  private slots:
    // Clicks and grabs need the window to be exposed, so the test fails here if it never is.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.app->frame()));
    }
    // Stops the app before dropping the folder, the reverse of the order init uses.
    void cleanup() {
        f.stop();
        dir.reset();
    }

    void startsEmptyInTraditionalChinese() {
        // Index 2 is Traditional Chinese. The cycle test below shows one tap going from 2 to 0
        // (English), then to 1, then back to 2.
        QCOMPARE(f.app->localeIndex(), 2);
        QCOMPARE(f.app->frame()->windowTitle(), QStringLiteral("Quillfold"));
        QCOMPARE(f.find<QLabel>("titleLabel")->text(), QStringLiteral("Quillfold(ver_01)"));
        auto* language = f.find<QLabel>("languageLabel");
        QCOMPARE(language->text(), QStringLiteral("繁體中文"));
        // The title bar, and the label across its height, grow with the title's font.
        QCOMPARE(language->height(), f.find("titleBar")->height());
        // One line of the title font. For a 20 px line, the label must be 40 to 60 px tall.
        const int line = f.find<QLabel>("titleLabel")->fontMetrics().height();
        QVERIFY(language->height() >= 2 * line && language->height() <= 3 * line);
        // A tap leaves the focus where it was; the Tab key reaches the label.
        QCOMPARE(language->focusPolicy(), Qt::TabFocus);
        QCOMPARE(f.find<QPushButton>("newButton")->text(), QStringLiteral("新建"));
        QCOMPARE(f.find<QPushButton>("openButton")->text(), QStringLiteral("打開"));
        auto* hint = f.find<QLabel>("dragHint");
        QCOMPARE(hint->text(), QStringLiteral("拖動VCF或Excel文件到這裡"));
        // A pixel size, not a point size, so the check is exact and does not depend on the
        // screen's DPI.
        QCOMPARE(hint->font().pixelSize(), 25);
        // Before any file is opened, only the empty layout shows: no list, no save button, no
        // editor.
        QVERIFY(f.find("emptyLayout")->isVisible());
        QVERIFY(!f.find("loadedLayout")->isVisible());
        QVERIFY(!f.find("saveButton")->isVisible());
        QVERIFY(!f.page->editor());
        // Qt's own controls speak the language too, where Qt's texts are installed.
        if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                          QStringLiteral("/qtbase_zh_TW.qm")))
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                     QStringLiteral("取消"));
    }

    // The locale index advances by one per tap and wraps after 2, so from the starting index 2 the
    // first tap gives 0. None of this may touch the document, the ticks, the selection, the editor
    // or the side panel.
    void languageLabelCyclesAndKeepsDocument() {
        openThreeCards();
        f.clickText(1);
        f.clickTick(0);
        f.clickTick(2);
        // Card pointers, not texts, are captured, so a language change that rebuilt the cards
        // would fail the comparison even with the same content.
        const auto cards = addresses(f.page->state());
        const auto ticked = ticks(f.page->state());
        QCOMPARE(ticked, (std::vector<bool>{true, false, true}));
        CardEditor* editor = f.page->editor();
        QVERIFY(editor);

        // The texts expected after each tap. "empty" is the placeholder the model shows for card
        // 1, which has neither a name nor a number.
        struct Step {
            int index;
            QString language, add, empty, save;
        } steps[] = {{0, "English", "Add", "Empty", "Save"},
                     {1, "简体中文", "新增", "空的", "保存"},
                     {2, "繁體中文", "新增", "空的", "保存"}};
        auto* label = f.find<QLabel>("languageLabel");
        for (const Step& step : steps) {
            QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
            QCOMPARE(f.app->localeIndex(), step.index);
            QCOMPARE(label->text(), step.language);
            QCOMPARE(f.find<QPushButton>("addButton")->text(), step.add);
            // Row 1 is the nameless card, so its name column shows the placeholder, translated
            // again on every language change.
            QCOMPARE(model()->index(1).data(CardListModel::NameRole).toString(), step.empty);
            QCOMPARE(f.find("saveButton")->accessibleName(), step.save);
            QCOMPARE(f.find<QLabel>("titleLabel")->text(), QStringLiteral("Quillfold(ver_01)"));
            QCOMPARE(addresses(f.page->state()), cards);
            QCOMPARE(ticks(f.page->state()), ticked);
            QCOMPARE(f.page->state().selectedIndex, 1);
            // The same editor object stays, still bound to card 1, so no edit in progress is lost.
            QCOMPARE(f.page->editor(), editor);
            QCOMPARE(editor->card(), cards[1]);
            QVERIFY(f.find<SidePanel>("sidePanel")->isOpen());
        }
    }

    // Pressing changes how the button looks, but New only runs on release: the document stays
    // unloaded between press and release.
    void buttonsSinkWhilePressedAndActOnRelease() {
        auto* button = f.find<QPushButton>("newButton");
        // Two grabs are compared as images, so the pressed look must differ in at least one pixel.
        const QImage up = button->grab().toImage();
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        QVERIFY(button->isDown());
        QVERIFY(button->grab().toImage() != up);
        QVERIFY(!f.page->state().isLoaded());
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        QVERIFY(f.page->state().isLoaded());

        // The save button too.
        auto* save = f.find<QAbstractButton>("saveButton");
        const QImage saveUp = save->grab().toImage();
        QTest::mousePress(save, Qt::LeftButton, {}, save->rect().center());
        QVERIFY(save->grab().toImage() != saveUp);
        // No save is asked for while the button is held; the release makes exactly one request.
        QVERIFY(f.platform().saveRequests.empty());
        QTest::mouseRelease(save, Qt::LeftButton, {}, save->rect().center());
        QCOMPARE(f.platform().saveRequests.size(), std::size_t{1});
    }

    // New gives one blank card, selected, with no file path. Both of its columns show the
    // placeholder text.
    void newStartsOneBlankCard() {
        f.click("newButton");
        const MyHomePageState& state = f.page->state();
        QCOMPARE(state.cards.size(), std::size_t{1});
        QCOMPARE(state.selectedIndex, 0);
        QVERIFY(state.filePath.empty());
        QVERIFY(f.find("loadedLayout")->isVisible());
        QVERIFY(!f.find("emptyLayout")->isVisible());
        QVERIFY(f.find("saveButton")->isVisible());
        QVERIFY(f.page->editor());
        QCOMPARE(f.page->editor()->card(), state.cards[0].get());
        QCOMPARE(model()->rowCount(), 1);
        QCOMPARE(model()->index(0).data(CardListModel::NameRole).toString(),
                 QStringLiteral("空的"));
        QCOMPARE(model()->index(0).data(CardListModel::PhoneRole).toString(),
                 QStringLiteral("空的"));
    }

    void dragTintsEmptyLayoutAndDropOpensFile() {
        const QString path = file(QStringLiteral("three.vcf"), kThreeCards);
        QWidget* emptyLayout = f.find("emptyLayout");
        const QPoint probe(5, 5);
        // The colour at (5, 5) before any drag, for comparison while a drag hovers and after it
        // leaves.
        const QColor plain = emptyLayout->grab().toImage().pixelColor(probe);

        FileDrag drag(f.find("dropArea"), {path});
        QVERIFY(drag.enter());
        QVERIFY(f.page->state().dragging);
        const QColor tinted = emptyLayout->grab().toImage().pixelColor(probe);
        // Blue must exceed red by more than 60. For example, (100, 150, 200) passes and (150, 150,
        // 180) fails.
        QVERIFY2(tinted.blue() - tinted.red() > 60, qPrintable(tinted.name()));
        drag.leave();
        QVERIFY(!f.page->state().dragging);
        // Leaving restores the exact colour and opens nothing.
        QCOMPARE(emptyLayout->grab().toImage().pixelColor(probe), plain);
        QVERIFY(f.page->state().cards.empty());

        // A second enter on the same drag object, then a drop. The drop clears the dragging flag,
        // opens the file and selects the first card.
        QVERIFY(drag.enter());
        QVERIFY(drag.drop());
        QVERIFY(!f.page->state().dragging);
        QVERIFY(f.find("loadedLayout")->isVisible());
        QCOMPARE(f.page->state().filePath, path.toStdString());
        QCOMPARE(f.page->state().cards.size(), std::size_t{3});
        QCOMPARE(f.page->state().selectedIndex, 0);
        QVERIFY(model()->index(0).data(CardListModel::SelectedRole).toBool());
    }

    // The phone column is taken from the first telephone line: card 2's empty TEL;CELL shows the
    // placeholder even though its TEL;WORK has a number.
    void rowsShowNumbersNamesAndEmptyRules() {
        openThreeCards();
        struct Row {
            int number;
            QString name, phone;
        } expected[] = {{1, "Jane Doe", "555-0100"},
                        {2, "空的", "空的"},  // the first TEL line has no number
                        {3, "Nobody Phone", "空的"}};
        QCOMPARE(model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = model()->index(row);
            QCOMPARE(index.data(CardListModel::NumberRole).toInt(), expected[row].number);
            QCOMPARE(index.data(CardListModel::NameRole).toString(), expected[row].name);
            QCOMPARE(index.data(CardListModel::PhoneRole).toString(), expected[row].phone);
        }
        // A card shown without any telephone line gains none.
        QVERIFY(f.page->state().cards[2]->rawText().find("TEL;CELL:") == std::string::npos);
        // The rows are drawn: the numbers in blue over the white list.
        const QImage shot = list()->viewport()->grab().toImage();
        // Scans every pixel of the first row's number area and stops at the first one with blue
        // above 200 and red below 150.
        const QRect number = list()->numberRect(0);
        bool blue = false;
        for (int x = number.left(); x <= number.right() && !blue; ++x)
            for (int y = number.top(); y <= number.bottom() && !blue; ++y) {
                const QColor c = shot.pixelColor(x, y);
                blue = c.blue() > 200 && c.red() < 150;
            }
        QVERIFY(blue);
    }

    // The selection on card 2 and the tick on card 1 belong to the old document. The new one
    // starts with nothing ticked, card 0 selected and the side panel closed.
    void dropOntoLoadedWindowReplacesDocument() {
        openThreeCards();
        f.clickText(2);
        f.clickTick(1);
        const QString other = file(QStringLiteral("other.vcf"), kTwoOtherCards);
        // Dropped onto the list, inside the body.
        QVERIFY(FileDrag(list()->viewport(), {other}).enterAndDrop());
        const MyHomePageState& state = f.page->state();
        QCOMPARE(state.cards.size(), std::size_t{2});
        QCOMPARE(state.filePath, other.toStdString());
        QCOMPARE(state.selectedIndex, 0);
        QCOMPARE(ticks(state), (std::vector<bool>{false, false}));
        QCOMPARE(model()->rowCount(), 2);
        QVERIFY(!f.find<SidePanel>("sidePanel")->isOpen());
        QCOMPARE(f.page->editor()->card(), state.cards[0].get());
    }

    void dropOntoEditorFieldOpensTheFile() {
        openThreeCards();
        // QTRY waits until the editor has built a line edit to drop onto.
        QTRY_VERIFY(f.page->editor()->findChild<QLineEdit*>());
        // The editor may replace its rows when the document changes.
        QPointer<QLineEdit> field = f.page->editor()->findChild<QLineEdit*>();
        const QString other = file(QStringLiteral("other.vcf"), kTwoOtherCards);
        QVERIFY(FileDrag(field, {other}).enterAndDrop());
        QCOMPARE(f.page->state().filePath, other.toStdString());
        QCOMPARE(f.page->state().cards.size(), std::size_t{2});
        // If the field still exists, it must not have taken the dropped file's URL as typed text:
        // the drop opened the file instead.
        if (field) QVERIFY(!field->text().contains(QStringLiteral("file:")));
    }

    // The list holds three paths, the second one twice. Only the first opens, as the two-card
    // count and the path show.
    void dropOpensOnlyFirstFile() {
        const QString first = file(QStringLiteral("other.vcf"), kTwoOtherCards);
        const QString second = file(QStringLiteral("three.vcf"), kThreeCards);
        QVERIFY(FileDrag(f.find("dropArea"), {first, second, second}).enterAndDrop());
        QCOMPARE(f.page->state().cards.size(), std::size_t{2});
        QCOMPARE(f.page->state().filePath, first.toStdString());
    }

    void tickOpensSidePanelAndCancelUnticks() {
        openThreeCards();
        f.clickText(2);
        auto* panel = f.find<SidePanel>("sidePanel");
        // A closed panel has zero width.
        QCOMPARE(panel->width(), 0);

        // The number and the tick box do not select.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->numberRect(0).center());
        // Selection stays on card 2, and card 0 stays unticked.
        QCOMPARE(f.page->state().selectedIndex, 2);
        QVERIFY(!f.page->state().cards[0]->checked);

        f.clickTick(0);
        QVERIFY(f.page->state().cards[0]->checked);
        QCOMPARE(f.page->state().selectedIndex, 2);
        QVERIFY(panel->isOpen());
        // The panel grows to its open width over time, so QTRY polls for it.
        QTRY_COMPARE(panel->width(), SidePanel::kOpenWidth);
        auto* remove = f.find<QPushButton>("deleteButton");
        auto* cancel = f.find<QPushButton>("cancelButton");
        QVERIFY(remove->isVisible() && cancel->isVisible());
        // In the panel, Delete sits above Cancel; in the confirmation dialog below, Cancel sits
        // left of Delete.
        QVERIFY(remove->mapTo(panel, QPoint()).y() < cancel->mapTo(panel, QPoint()).y());
        QCOMPARE(remove->text(), QStringLiteral("刪除"));
        QCOMPARE(cancel->text(), QStringLiteral("取消"));

        // Unticking the only ticked card closes the panel.
        f.clickTick(0);
        QVERIFY(!f.page->state().cards[0]->checked);
        QVERIFY(!panel->isOpen());
        QTRY_COMPARE(panel->width(), 0);

        f.clickTick(0);
        f.clickTick(1);
        QTRY_COMPARE(panel->width(), SidePanel::kOpenWidth);
        // Cancel clears every tick but keeps the selected card.
        f.click("cancelButton");
        QCOMPARE(ticks(f.page->state()), (std::vector<bool>{false, false, false}));
        QCOMPARE(f.page->state().selectedIndex, 2);
        QVERIFY(!panel->isOpen());
        QTRY_COMPARE(panel->width(), 0);
    }

    void deleteConfirmationCanBeLeftWithoutDeleting() {
        openThreeCards();
        f.clickText(1);
        f.clickTick(0);
        f.clickTick(2);
        const auto cards = addresses(f.page->state());
        auto* dialog = f.find<DeleteConfirmation>("deleteConfirmation");
        // The panel must be fully open before its Delete button is clicked.
        QTRY_COMPARE(f.find<SidePanel>("sidePanel")->width(), SidePanel::kOpenWidth);

        f.click("deleteButton");
        QVERIFY(dialog->isVisible());
        QCOMPARE(f.find<QLabel>("deleteConfirmationTitle")->text(), QStringLiteral("刪除聯絡人"));
        QCOMPARE(f.find<QLabel>("deleteConfirmationHint")->text(),
                 QStringLiteral("即將刪除選中的聯絡人"));
        auto* cancel = f.find<QPushButton>("dialogCancelButton");
        auto* remove = f.find<QPushButton>("dialogDeleteButton");
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        QCOMPARE(remove->text(), QStringLiteral("刪除"));
        // Cancel is placed left of Delete in the dialog.
        QVERIFY(cancel->mapTo(dialog, QPoint()).x() < remove->mapTo(dialog, QPoint()).x());
        f.click("dialogCancelButton");
        QVERIFY(!dialog->isVisible());

        // A click inside the dialog keeps it; a click outside closes it.
        f.click("deleteButton");
        QTest::mouseClick(f.find("deleteConfirmationTitle"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!dialog->isVisible());

        // Escape closes it too.
        f.click("deleteButton");
        // keyClick needs a receiving widget, so Escape goes to whichever child of the dialog has
        // focus.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());

        // All three ways of leaving keep the cards, the ticks and the selection as they were.
        QCOMPARE(addresses(f.page->state()), cards);
        QCOMPARE(ticks(f.page->state()), (std::vector<bool>{true, false, true}));
        QCOMPARE(f.page->state().selectedIndex, 1);
    }

    // The selected card 0 is ticked too, so deleting it clears the selection and removes the
    // editor. Only the unticked card 1 remains.
    void deleteConfirmationDeletesTickedCards() {
        openThreeCards();
        f.clickText(0);
        f.clickTick(0);
        f.clickTick(2);
        // A raw pointer kept to check by identity that the same card object survives.
        Svcard* kept = f.page->state().cards[1].get();
        f.click("deleteButton");
        f.click("dialogDeleteButton");
        QVERIFY(!f.find("deleteConfirmation")->isVisible());
        const MyHomePageState& state = f.page->state();
        QCOMPARE(addresses(state), std::vector<Svcard*>{kept});
        QCOMPARE(state.selectedIndex, -1);
        QVERIFY(!f.page->editor());
        QCOMPARE(model()->rowCount(), 1);
        QVERIFY(!model()->index(0).data(CardListModel::SelectedRole).toBool());
        QVERIFY(!f.find<SidePanel>("sidePanel")->isOpen());
        QVERIFY(f.find("loadedLayout")->isVisible());
        QVERIFY(f.find("saveButton")->isVisible());

        // Deleting the last card keeps the loaded window, where Add still works.
        f.clickTick(0);
        f.click("deleteButton");
        f.click("dialogDeleteButton");
        // state is a reference to the page's state, so it shows the deletion made by the clicks
        // above.
        QVERIFY(state.cards.empty());
        QVERIFY(f.find("loadedLayout")->isVisible());
        // Add works with no cards at all: it makes card 0, selects it and opens an editor.
        f.click("addButton");
        QCOMPARE(state.cards.size(), std::size_t{1});
        QCOMPARE(state.selectedIndex, 0);
        QVERIFY(f.page->editor());
    }

    void addPutsBlankCardOnTopSelected() {
        // A file with more than ten cards, so the list can scroll away from the top before Add.
        const QString path = corpus("qt_contacts30_21cards_lf.vcf");
        QVERIFY(FileDrag(f.find("dropArea"), {path}).enterAndDrop());
        const std::size_t before = f.page->state().cards.size();
        QVERIFY(before > 10);
        f.clickText(3);
        QScrollBar* bar = list()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QVERIFY(bar->value() > 0);
        // The editor made for row 3; Add must reuse it for the new card.
        CardEditor* editor = f.page->editor();

        f.click("addButton");
        const MyHomePageState& state = f.page->state();
        // The template card is inserted at index 0 and every other card moves down by one.
        QCOMPARE(state.cards.size(), before + 1);
        QCOMPARE(state.cards[0]->rawText(),
                 Svcard(std::string(MyHomePageState::newCardTemplate)).rawText());
        QCOMPARE(state.selectedIndex, 0);
        QCOMPARE(f.page->editor(), editor);
        QCOMPARE(editor->card(), state.cards[0].get());
        QCOMPARE(model()->rowCount(), static_cast<int>(before + 1));
        QVERIFY(model()->index(0).data(CardListModel::SelectedRole).toBool());
        // The previously selected row 3 is now row 4 and is no longer marked selected.
        QVERIFY(!model()->index(4).data(CardListModel::SelectedRole).toBool());
        // The scroll back to the top is animated: 100 ms, bounce easing, ending at scroll value 0,
        // which QTRY waits for.
        auto* animation = list()->findChild<QPropertyAnimation*>();
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 100);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::InBounce);
        QCOMPARE(animation->endValue().toInt(), 0);
        QTRY_COMPARE(bar->value(), 0);
    }

    void saveWritesExactBytesAndShowsNotice() {
        const QString opened = openThreeCards();
        // Opening cleared the notices of earlier files.
        const int dismissedByOpening = f.platform().dismissals;
        f.clickTick(1);  // ticks are not saved
        const QString out = dir->filePath(QStringLiteral("out.vcf"));
        // A fixed clock, so the proposed name is known: contacts- followed by the year, month,
        // day, hour, minute and second, joined with dashes.
        f.platform().setNow(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1)));
        f.platform().setNextSaveName(out);
        f.click("saveButton");

        QCOMPARE(f.platform().saveRequests.size(), std::size_t{1});
        const FakePlatform::SaveRequest request = f.platform().saveRequests[0];
        QCOMPARE(request.title, QStringLiteral("請選擇保存文件:"));
        QCOMPARE(request.proposedName, QStringLiteral("contacts-2024-03-07-09-05-01.vcf"));
        // The save dialog starts at the opened file's path.
        QCOMPARE(request.start, opened);

        const QByteArray written = readAll(out);
        // The written bytes match both the text built from the cards and the original file.
        QCOMPARE(written, QByteArray::fromStdString(buildOutputText(f.page->state().cards)));
        // Written as read, line ends and blank lines kept; the card without a telephone gains
        // none by being shown.
        QCOMPARE(written, kThreeCards);

        // A successful save first dismisses what is showing (one more dismissal), then shows one
        // notice for 2000 ms.
        QCOMPARE(f.platform().dismissals, dismissedByOpening + 1);
        QCOMPARE(f.platform().notices.size(), std::size_t{1});
        QCOMPARE(f.platform().notices[0].text, QStringLiteral("保存文件成功!"));
        QCOMPARE(f.platform().notices[0].ms, 2000);

        // A second save within the same second proposes the same name and replaces the
        // first notice.
        f.platform().setNextSaveName(out);
        f.click("saveButton");
        // The clock has not moved, so the second save proposes the same name.
        QCOMPARE(f.platform().saveRequests[1].proposedName, request.proposedName);
        QCOMPARE(f.platform().dismissals, dismissedByOpening + 2);
        // Only one notice is showing: the second save dismissed the first.
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        // Saving under a chosen name does not change the document's own path.
        QCOMPARE(f.page->state().filePath, opened.toStdString());
    }

    void saveByShortcutAndFromNewFile() {
        f.click("newButton");
        f.platform().setNow(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0)));
        const QString out = dir->filePath(QStringLiteral("new.vcf"));
        f.platform().setNextSaveName(out);
        // The Ctrl+S shortcut needs the window to be active, so the test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(f.app->frame()));
        QTest::keyClick(f.app->frame(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.platform().saveRequests.size(), std::size_t{1});
        // A document made with New has no path, so the dialog gets an empty start.
        QCOMPARE(f.platform().saveRequests[0].start, QString());
        QCOMPARE(f.platform().saveRequests[0].proposedName,
                 QStringLiteral("contacts-2025-01-01-00-00-00.vcf"));
        // The blank card.
        const QByteArray written = readAll(out);
        QCOMPARE(written, QByteArray::fromStdString(buildOutputText(f.page->state().cards)));
        // The blank card is written with LF line ends, version 2.1, an empty N line with a UTF-8
        // quoted-printable charset, and three empty telephone lines.
        QVERIFY(written.startsWith(
            "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"));
        QVERIFY(written.contains("\nTEL;CELL:\nTEL;WORK:\nTEL;HOME:\nEND:VCARD\n"));
    }

    void cancelledSaveWritesNothing() {
        openThreeCards();
        const int dismissedByOpening = f.platform().dismissals;
        // The next save dialog is cancelled.
        f.platform().cancelNextSave();
        f.click("saveButton");
        QCOMPARE(f.platform().saveRequests.size(), std::size_t{1});
        // Only the opened file is in the folder: nothing was written, no notice appeared and
        // nothing was dismissed.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"three.vcf"});
        QVERIFY(f.platform().notices.empty());
        QCOMPARE(f.platform().dismissals, dismissedByOpening);
    }

    // Every card deleted: saving over an existing file leaves it empty.
    void saveWithoutCardsWritesAnEmptyFile() {
        openThreeCards();
        for (int i = 0; i < 3; ++i) f.clickTick(i);
        f.click("deleteButton");
        f.click("dialogDeleteButton");
        QVERIFY(f.page->state().cards.empty());
        // The target already holds text, so the test can see the save truncate it to zero bytes; a
        // success notice still appears.
        const QString out = file(QStringLiteral("old.vcf"), "BEGIN:VCARD\nEND:VCARD");
        f.platform().setNextSaveName(out);
        f.click("saveButton");
        QCOMPARE(readAll(out), QByteArray());
        QCOMPARE(f.platform().notices.size(), std::size_t{1});
    }

    void failedWriteKeepsWhatWasThere() {
        openThreeCards();
        const auto cards = addresses(f.page->state());
        // taken.vcf is a folder with a file inside, so saving to that name targets a directory.
        const QString folder = dir->filePath(QStringLiteral("taken.vcf"));
        file(QStringLiteral("taken.vcf/inside.txt"), "kept");
        // Each target is paired by position with a reason in reasons: a missing folder, then a
        // folder, then a folder without write permission.
        QStringList targets = {dir->filePath(QStringLiteral("missing/out.vcf")), folder};
        QString readOnlyFile;
        if (::geteuid() != 0) {  // permissions do not stop the superuser
            readOnlyFile = file(QStringLiteral("locked/old.vcf"), "old contents");
            // Read and execute only: the folder loses its write permission, while old.vcf keeps
            // its own permissions.
            QFile::setPermissions(dir->filePath(QStringLiteral("locked")),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            targets << readOnlyFile;
        }
        // Each failure shows an error that stays, naming the file and the reason.
        const QStringList reasons = {QStringLiteral("資料夾不存在"),
                                     QStringLiteral("這是一個資料夾"), QStringLiteral("沒有權限")};
        for (int i = 0; i < targets.size(); ++i) {
            const QString& target = targets[i];
            // A new capture on each pass, so every failure must log at least one line of its own.
            log::Capture capture;
            f.platform().setNextSaveName(target);
            f.click("saveButton");
            QVERIFY2(!capture.lines().empty(), qPrintable(target));
            QCOMPARE(f.platform().showing.size(), std::size_t{1});
            QCOMPARE(f.platform().showing[0].text,
                     QStringLiteral("無法保存「%1」:%2。")
                         .arg(QFileInfo(target).fileName(), reasons[i]));
            // A duration of 0 means the error stays until it is dismissed.
            QCOMPARE(f.platform().showing[0].ms, 0);
        }
        // Each failure added one notice, so the total equals the number of targets (two when
        // running as the superuser).
        QCOMPARE(f.platform().notices.size(), static_cast<std::size_t>(targets.size()));
        QCOMPARE(readAll(folder + QStringLiteral("/inside.txt")), QByteArray("kept"));
        if (!readOnlyFile.isEmpty()) {
            QCOMPARE(readAll(readOnlyFile), QByteArray("old contents"));
            // Write permission is given back so the temporary folder can delete the locked
            // folder's contents.
            QFile::setPermissions(
                dir->filePath(QStringLiteral("locked")),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // A failed save creates no missing folder on the way.
        QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("missing"))));
        QCOMPARE(addresses(f.page->state()), cards);
    }

    // A disk that fills while the new text is written: the previous file stays byte for
    // byte, no temporary file is left, and the document is as it was.
    void saveOnAFullDiskKeepsThePreviousFile() {
        openThreeCards();
        QCoreApplication::processEvents();  // the list shows the cards
        const auto cards = addresses(f.page->state());
        const std::string savedBefore = buildOutputText(f.page->state().cards);
        // The old file's exact bytes, compared byte for byte after the failed save.
        const QByteArray previous("BEGIN:VCARD\r\nN:;Old;;;\r\nEND:VCARD\r\n\xE7\x8E\x8B");
        const QString target = file(QStringLiteral("out/previous.vcf"), previous);
        // The low-level write is swapped for a fake. The returned original is restored right after
        // the click, before any check, because a failing QCOMPARE returns from the slot and would
        // leave the fake in place for later tests.
        const LowLevelWrite normal = setLowLevelWriteForTesting(
            [](int fd, const void* data, std::size_t size) -> std::ptrdiff_t {
                // Eight bytes at a time fit, until the last few.
                if (size > 8) return ::write(fd, data, 8);
                // Calls with more than 8 bytes write 8; a call with 8 or fewer fails with ENOSPC.
                // If the writer retries the rest, a 20-byte text writes 8, then 8, then fails on
                // the last 4.
                errno = ENOSPC;
                return -1;
            });
        {
            log::Capture capture;
            f.platform().setNextSaveName(target);
            f.click("saveButton");
            setLowLevelWriteForTesting(normal);
            // Exactly one log line, and it names the target path.
            QCOMPARE(capture.lines().size(), std::size_t{1});
            QVERIFY2(QString::fromStdString(capture.lines()[0]).contains(target),
                     capture.lines()[0].c_str());
        }
        // The error notice gives the disk-full reason and stays (duration 0).
        QCOMPARE(f.platform().notices.size(), std::size_t{1});
        QCOMPARE(f.platform().notices[0].text,
                 QStringLiteral("無法保存「previous.vcf」:磁碟已滿。"));
        QCOMPARE(f.platform().notices[0].ms, 0);
        QCOMPARE(readAll(target), previous);
        // Only previous.vcf is left in the folder: no temporary file remains.
        QCOMPARE(QDir(dir->filePath(QStringLiteral("out"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("previous.vcf")});
        QCOMPARE(addresses(f.page->state()), cards);
        QCOMPARE(buildOutputText(f.page->state().cards), savedBefore);
    }

    // byDialog picks the Open button or a drop; imported says the file should go to the table
    // import.
    void spreadsheetNamesGoToImport_data() {
        QTest::addColumn<bool>("byDialog");
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("imported");
        // A name ending in .csv is a CSV table; other names holding vCard text open as vCard,
        // whatever their ending, middle or folders say.
        QTest::newRow("dialog .csv") << true << "people.csv" << true;
        // Names ending in .csv go to import in any letter case, whether opened by dialog or drop;
        // .csv inside a name or followed by more text does not count.
        QTest::newRow("dialog upper case .CSV") << true << "PEOPLE.CSV" << true;
        QTest::newRow("dialog .xlsx") << true << "list.xlsx" << false;
        QTest::newRow("dialog .xls") << true << "people.xls" << false;
        QTest::newRow("dialog folder .xls") << true << "a.xls.d/people.vcf" << false;
        QTest::newRow("dialog upper case") << true << "list.XLSX" << false;
        QTest::newRow("drop .csv inside name") << false << "people.csv.vcf" << false;
        QTest::newRow("drop .csv-backup") << false << "old.csv-backup.vcf" << false;
        QTest::newRow("drop .csv") << false << "people.csv" << true;
        QTest::newRow("drop folder .xls") << false << "a.xls.d/people.vcf" << false;
        QTest::newRow("drop upper case") << false << "list.XLSX" << false;
    }

    void spreadsheetNamesGoToImport() {
        QFETCH(bool, byDialog);
        QFETCH(QString, relativePath);
        QFETCH(bool, imported);
        // vCard text under every name: read as text it opens; imported it is no table.
        const QString path = file(relativePath, kThreeCards);
        // The capture starts before opening, so the import's failure log is caught.
        log::Capture capture;
        if (byDialog) {
            f.platform().setNextFileName(path);
            f.click("openButton");
        } else {
            QVERIFY(FileDrag(f.find("dropArea"), {path}).enterAndDrop());
        }
        const MyHomePageState& state = f.page->state();
        // The import finds vCard text, not a table, and fails: nothing is loaded, a line is logged
        // and the empty window stays.
        if (imported) {
            QVERIFY(!state.isLoaded());
            QVERIFY(state.filePath.empty());
            QVERIFY(!capture.lines().empty());
            QVERIFY(f.find("emptyLayout")->isVisible());
        } else {
            QCOMPARE(state.cards.size(), std::size_t{3});
            QCOMPARE(state.filePath, path.toStdString());
        }
    }

    void workbookOpensAsCardsAndKeepsPath() {
        const QString vcf = openThreeCards();
        // Sheet1 of this workbook has four contacts under its title row.
        const QString workbook =
            QStringLiteral(QUILLFOLD_TEST_DATA_DIR "/workbook_four_contacts.xlsx");
        // The workbook is dropped onto a document that is already loaded.
        QVERIFY(FileDrag(list()->viewport(), {workbook}).enterAndDrop());
        const MyHomePageState& state = f.page->state();
        QCOMPARE(state.cards.size(), std::size_t{4});
        QCOMPARE(model()->rowCount(), 4);
        QCOMPARE(state.selectedIndex, 0);
        // Its four cards replace the cards shown, but the document keeps the vCard file's path as
        // its path.
        QCOMPARE(state.filePath, vcf.toStdString());
        QVERIFY(f.page->editor());
    }

    void openDialogOffersContactsAndAllFiles() {
        // The first dialog is cancelled: the filters are recorded and the window stays empty.
        f.platform().cancelNextOpen();
        f.click("openButton");
        QCOMPARE(f.platform().openRequests.size(), std::size_t{1});
        QCOMPARE(f.platform().openRequests[0],
                 (QStringList{QStringLiteral("聯絡人 (*.vcf *.xlsx *.csv)"),
                              QStringLiteral("所有文件 (*)")}));
        QVERIFY(f.find("emptyLayout")->isVisible());
        QVERIFY(!f.page->state().isLoaded());

        // The two-card text behind a UTF-8 byte-order mark.
        const QString path = file(QStringLiteral("bom.vcf"), "\xEF\xBB\xBF" + kTwoOtherCards);
        f.platform().setNextFileName(path);
        f.click("openButton");
        // The byte-order mark is no card of its own.
        QCOMPARE(f.page->state().cards.size(), std::size_t{2});
        QCOMPARE(f.page->state().cards[0]->name1(), std::string("Ann"));
        QCOMPARE(f.page->state().filePath, path.toStdString());
    }

    // Files in legacy encodings open with readable names, by a drop or the dialog.
    void legacyEncodingsOpen_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("byDialog");
        QTest::addColumn<QString>("name");
        QTest::newRow("cp1251 drop") << corpus("cp1251_21.vcf") << false << QStringLiteral("Иван");
        QTest::newRow("shift-jis drop")
            << corpus("japanese21_sjis_8bit.vcf") << false << QStringLiteral("安藤ロイド");
        QTest::newRow("cp1252 dialog") << corpus("cp1252_21.vcf") << true << QStringLiteral("Doë");
        QTest::newRow("utf-16 dialog")
            << corpus("utf16be_no_bom_30.vcf") << true << QStringLiteral("Monté");
    }

    // The drop rows open the three-card file first, so the drop replaces a loaded document; the
    // dialog rows start from the empty window.
    void legacyEncodingsOpen() {
        QFETCH(QString, path);
        QFETCH(bool, byDialog);
        QFETCH(QString, name);
        if (byDialog) {
            f.platform().setNextFileName(path);
            f.click("openButton");
        } else {
            openThreeCards();
            FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        }
        const MyHomePageState& state = f.page->state();
        QVERIFY(state.isLoaded());
        QCOMPARE(state.filePath, path.toStdString());
        // The encoding is found without asking the user and without any notice.
        QVERIFY(f.platform().encodingRequests.empty());
        QVERIFY(f.platform().notices.empty());
        QVERIFY2(QString::fromStdString(state.cards.front()->name1()).contains(name),
                 state.cards.front()->name1().c_str());
    }

    // A file whose encoding cannot be recognised asks, showing each likely encoding with the
    // first names read in it; the answer opens the file, Cancel changes nothing.
    void unknownEncodingAsks() {
        const QString path =
            QStringLiteral(QUILLFOLD_TEST_DATA_DIR "/encoding/big5_short_undeclared.vcf");
        const QString opened = openThreeCards();
        const auto cards = addresses(f.page->state());

        // The encoding question is answered with Cancel.
        f.platform().cancelNextEncoding();
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        QCOMPARE(f.platform().encodingRequests.size(), std::size_t{1});
        const FakePlatform::EncodingRequest& asked = f.platform().encodingRequests[0];
        QCOMPARE(asked.fileName, QStringLiteral("big5_short_undeclared.vcf"));
        // At least two candidate encodings are offered. The first is BIG5 with a single name, and
        // the second reads the names differently.
        QVERIFY(asked.options.size() >= 2);
        QCOMPARE(asked.options[0].encoding, QStringLiteral("BIG5"));
        QCOMPARE(asked.options[0].names, QStringList{QStringLiteral("王小明")});
        QVERIFY(asked.options[1].names != asked.options[0].names);
        // Cancelling keeps the open document, its path, and shows no notice.
        QCOMPARE(addresses(f.page->state()), cards);
        QCOMPARE(f.page->state().filePath, opened.toStdString());
        QVERIFY(f.platform().notices.empty());

        // This time BIG5 is chosen, and the file opens as one card.
        f.platform().setNextEncoding(QStringLiteral("BIG5"));
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        const MyHomePageState& state = f.page->state();
        QCOMPARE(state.cards.size(), std::size_t{1});
        QCOMPARE(state.cards[0]->name1(), std::string("王小明"));
        QCOMPARE(state.filePath, path.toStdString());
        QVERIFY(f.platform().notices.empty());
    }

    void unreadableFilesChangeNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("byDialog");
        QTest::addColumn<QString>("notice");
        // Missing paths get different reasons: a missing parent folder, or a missing file in a
        // folder that exists.
        const QString missing = QStringLiteral("無法打開「people.vcf」:資料夾不存在。");
        QTest::newRow("missing drop")
            << QStringLiteral("/nonexistent/people.vcf") << false << missing;
        QTest::newRow("missing dialog")
            << QStringLiteral("/nonexistent/people.vcf") << true << missing;
        QTest::newRow("missing file in a folder")
            << QStringLiteral(QUILLFOLD_CORPUS_DIR "/no-such.vcf") << false
            << QStringLiteral("無法打開「no-such.vcf」:檔案不存在。");
        QTest::newRow("missing spreadsheet")
            << QStringLiteral("/nonexistent/list.xlsx") << false
            << QStringLiteral("無法打開「list.xlsx」:資料夾不存在。");
        QTest::newRow("folder drop") << QStringLiteral(QUILLFOLD_CORPUS_DIR) << false
                                     << QStringLiteral("無法打開「corpus」:這是一個資料夾。");
        QTest::newRow("binary drop")
            << QStringLiteral(QUILLFOLD_TEST_DATA_DIR "/encoding/not_a_vcard.vcf") << false
            << QStringLiteral("無法打開「not_a_vcard.vcf」:這不是 vCard 檔案,或檔案已損壞。");
        QTest::newRow("binary dialog")
            << QStringLiteral(QUILLFOLD_TEST_DATA_DIR "/encoding/not_a_vcard.vcf") << true
            << QStringLiteral("無法打開「not_a_vcard.vcf」:這不是 vCard 檔案,或檔案已損壞。");
        // Not a workbook: the import fails (its notice is the import's own).
        QTest::newRow("damaged workbook drop")
            << QStringLiteral(QUILLFOLD_TEST_DATA_DIR "/encoding/not_a_vcard.vcf.xlsx") << false
            << QString();
    }

    void unreadableFilesChangeNothing() {
        QFETCH(QString, path);
        QFETCH(bool, byDialog);
        QFETCH(QString, notice);
        // Returns at once when the row expects no particular notice text.
        const auto expectNotice = [&] {
            if (notice.isEmpty()) return;
            QCOMPARE(f.platform().showing.size(), std::size_t{1});
            QCOMPARE(f.platform().showing[0].text, notice);
            QCOMPARE(f.platform().showing[0].ms, 0);  // an error stays until dismissed
        };
        if (byDialog) {
            // The Open button lives in the empty window.
            log::Capture capture;
            f.platform().setNextFileName(path);
            f.click("openButton");
            // From the empty window, a failed open leaves it empty and logs at least one line.
            QVERIFY(!f.page->state().isLoaded());
            QVERIFY(f.find("emptyLayout")->isVisible());
            QVERIFY(!capture.lines().empty());
            expectNotice();
            return;
        }
        // The drop rows first set up a document with card 2 selected and card 1 ticked, so the
        // checks below can see that none of it changed.
        const QString opened = openThreeCards();
        f.clickText(2);
        f.clickTick(1);
        const auto cards = addresses(f.page->state());
        // The first card's text is compared too, not only the card pointers.
        const std::string firstText = f.page->state().cards[0]->rawText();
        log::Capture capture;
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        const MyHomePageState& state = f.page->state();
        QVERIFY(!capture.lines().empty());
        QCOMPARE(addresses(state), cards);
        QCOMPARE(state.cards[0]->rawText(), firstText);
        QCOMPARE(state.filePath, opened.toStdString());
        QCOMPARE(state.selectedIndex, 2);
        // The tick on card 1 survives, and so does the selection.
        QCOMPARE(ticks(state), (std::vector<bool>{false, true, false}));
        // A failed drop still clears the dragging flag.
        QVERIFY(!state.dragging);
        QVERIFY(f.find("loadedLayout")->isVisible());
        expectNotice();
    }

    // An empty file, or text without any card, is no contact file: a notice says so, and the
    // document (or the empty window) stays as it was.
    void filesWithoutCardsAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("byDialog");
        // Rows cover an empty file, plain text, and card lines missing BEGIN and END.
        QTest::newRow("empty drop") << "empty.vcf" << QByteArray() << false;
        QTest::newRow("empty dialog") << "empty.vcf" << QByteArray() << true;
        QTest::newRow("notes drop") << "notes.txt" << QByteArray("hello world\n") << false;
        QTest::newRow("card lines without BEGIN or END")
            << "half.vcf" << QByteArray("VERSION:3.0\nN:;Ann;;;\n") << false;
    }

    void filesWithoutCardsAreRefused() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, byDialog);
        const QString path = file(name, bytes);
        // The refusal notice names the file: the name is put in place of %1.
        const QString notice = QStringLiteral("無法打開「%1」:檔案中沒有任何聯絡人。").arg(name);
        if (byDialog) {
            f.platform().setNextFileName(path);
            f.click("openButton");
            QVERIFY(!f.page->state().isLoaded());
            QVERIFY(f.find("emptyLayout")->isVisible());
        } else {
            const QString opened = openThreeCards();
            const auto cards = addresses(f.page->state());
            FileDrag(f.find("dropArea"), {path}).enterAndDrop();
            QCOMPARE(addresses(f.page->state()), cards);
            QCOMPARE(f.page->state().filePath, opened.toStdString());
            QVERIFY(f.find("loadedLayout")->isVisible());
            // The window title still begins with the open file's name.
            QVERIFY(f.page->window()->windowTitle().startsWith(QStringLiteral("three.vcf")));
        }
        // In both cases exactly one notice shows, and it stays until dismissed.
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        QCOMPARE(f.platform().showing[0].text, notice);
        QCOMPARE(f.platform().showing[0].ms, 0);
    }

    void controlsCarryAccessibleNames() {
        // Every button needs an accessible name; a button with text must use the text as its name.
        // Checking before and after opening covers the buttons of both layouts.
        const auto check = [this] {
            for (QAbstractButton* button : f.app->frame()->findChildren<QAbstractButton*>()) {
                QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
                if (!button->text().isEmpty()) QCOMPARE(button->accessibleName(), button->text());
            }
            auto* language = f.find<QLabel>("languageLabel");
            QCOMPARE(language->accessibleName(), language->text());
        };
        check();
        openThreeCards();
        check();
        QCOMPARE(f.find("saveButton")->accessibleName(), QStringLiteral("保存"));
        // A row's accessible text is its number, name and phone joined by single spaces.
        QCOMPARE(model()->index(0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("1 Jane Doe 555-0100"));
    }
};

// QTEST_MAIN supplies main, which runs every private slot with init and cleanup around each; the
// moc include provides the Q_OBJECT code for a class defined in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
