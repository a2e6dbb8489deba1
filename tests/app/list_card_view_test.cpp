// The contact list over the document: the model's announcements checked by Qt's model
// tester through every document operation, lazy rows, keyboard use and focus.
#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "editor/card_editor.h"
#include "list/card_list_model.h"
#include "list/list_card_view.h"
#include "shell/l10n_qt.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

// n cards, each with a name and no telephone line.
QByteArray cardsWithoutTelephone(int n) {
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += "BEGIN:VCARD\nVERSION:3.0\nN:;Person " + QByteArray::number(i) + ";;;\nEND:VCARD\n";
    return text;
}

}  // namespace

class ListCardViewTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakePlatform> platform;
    std::unique_ptr<MyHomePage> page;

    QString file(const char* name, const QByteArray& bytes) {
        const QString path = dir->filePath(QLatin1String(name));
        writeAll(path, bytes);
        return path;
    }
    ListCardView* list() const { return page->list(); }
    CardListModel* model() const { return list()->cardModel(); }

  private slots:
    void initTestCase() { installS(S::load(supportedLocales().at(2))); }
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        platform = std::make_unique<FakePlatform>();
        page = std::make_unique<MyHomePage>(*platform);
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    void cleanup() {
        page.reset();
        platform.reset();
        dir.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void modelAnnouncesEveryDocumentChange() {
        QAbstractItemModelTester tester(model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto inStep = [this] {
            QCOMPARE(model()->rowCount(), static_cast<int>(page->state().cards.size()));
            QCOMPARE(model()->selectedIndex(), page->state().selectedIndex);
        };
        page->createNewFile();
        inStep();
        page->openDropped({file("a.vcf", cardsWithoutTelephone(5))});
        inStep();
        page->addCard();
        page->addCard();
        inStep();
        QCOMPARE(model()->rowCount(), 7);
        list()->toggleTick(1);
        list()->toggleTick(3);
        QCOMPARE(model()->checkedCount(), 2);
        page->selectCard(4);
        inStep();
        page->uncheckAll();
        QCOMPARE(model()->checkedCount(), 0);
        list()->toggleTick(0);
        list()->toggleTick(6);
        page->deleteChecked();
        inStep();
        QCOMPARE(model()->rowCount(), 5);
        QCOMPARE(model()->checkedCount(), 0);
        QCOMPARE(model()->selectedIndex(), -1);
        page->openDropped({file("b.vcf", cardsWithoutTelephone(2))});
        inStep();
    }

    void tickCountFollowsTicks() {
        page->openDropped({file("a.vcf", cardsWithoutTelephone(4))});
        QVERIFY(model()->setData(model()->index(2), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model()->checkedCount(), 1);
        // The tick has two states: a partial tick clears it.
        QVERIFY(model()->setData(model()->index(2), Qt::PartiallyChecked, Qt::CheckStateRole));
        QVERIFY(!page->state().cards[2]->checked);
        QCOMPARE(model()->checkedCount(), 0);
        QCOMPARE(model()->index(2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void redrawAfterEditTouchesTheListAlone() {
        page->openDropped({file("a.vcf", cardsWithoutTelephone(3))});
        page->selectCard(1);
        QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(model(), &QAbstractItemModel::modelReset);
        // The editor reports an edit of the selected card.
        emit page->editor()->cardWritten();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 1);
        QCOMPARE(changed[0][1].value<QModelIndex>().row(), 1);
        QCOMPARE(reset.size(), 0);
    }

    void onlyRowsInViewAreBuilt() {
        page->openDropped({file("many.vcf", cardsWithoutTelephone(2000))});
        list()->viewport()->repaint();
        const auto& cards = page->state().cards;
        // Drawing a row reads the card's telephones, which leaves a card without any as it
        // was; so do the cards far below the view.
        QVERIFY(cards[0]->rawText().find("TEL;CELL:") == std::string::npos);
        QVERIFY(cards[1999]->rawText().find("TEL;CELL:") == std::string::npos);
        QVERIFY(cards[500]->rawText().find("TEL;CELL:") == std::string::npos);
    }

    void tickTakesNoFocusFromAField() {
        page->openDropped({file("a.vcf", cardsWithoutTelephone(3))});
        auto* field = new QLineEdit(page.get());
        field->move(600, 300);
        field->show();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        field->setFocus();
        QVERIFY(field->hasFocus());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->tickRect(1).center());
        QVERIFY(page->state().cards[1]->checked);
        QVERIFY(field->hasFocus());
        // A tap on a row's text selects it and gives the list the keys.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->textBlockRect(2).center());
        QCOMPARE(page->state().selectedIndex, 2);
        QVERIFY(list()->hasFocus());
    }

    void keyboardTicksAndSelects() {
        page->openDropped({file("a.vcf", cardsWithoutTelephone(3))});
        list()->setFocus();
        // The arrows select the row they move to; Space ticks the selected card.
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(page->state().selectedIndex, 1);
        QTest::keyClick(list(), Qt::Key_Space);
        QVERIFY(page->state().cards[1]->checked);
        QCOMPARE(page->state().selectedIndex, 1);
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(page->state().selectedIndex, 2);
        QTest::keyClick(list(), Qt::Key_Up);
        QTest::keyClick(list(), Qt::Key_Return);
        QCOMPARE(page->state().selectedIndex, 1);
        QVERIFY(!page->state().cards[2]->checked);
    }

    // Rows are placed by their numbers: the scroll range holds every row, the row found at a
    // point is the one drawn there however far the list is scrolled, and the keys that move
    // by a page or to an end select the row they reach and bring it into view.
    void rowsArePlacedByTheirNumbers() {
        page->openDropped({file("many.vcf", cardsWithoutTelephone(500))});
        list()->setFocus();
        QScrollBar* bar = list()->verticalScrollBar();
        const QRect view = list()->viewport()->rect();
        const int h = list()->rowHeight();
        const int perPage = view.height() / h;
        const auto row = [this](int r) { return list()->filterModel()->index(r, 0); };
        QCOMPARE(bar->maximum(), 500 * h - view.height());

        QTest::keyClick(list(), Qt::Key_End);
        QCOMPARE(page->state().selectedIndex, 499);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(list()->visualRect(row(499)).bottom(), view.bottom());
        QCOMPARE(list()->indexAt(QPoint(5, view.bottom())), row(499));
        QTest::keyClick(list(), Qt::Key_PageUp);
        QCOMPARE(page->state().selectedIndex, 499 - perPage);
        QVERIFY(view.contains(list()->visualRect(row(499 - perPage))));
        QTest::keyClick(list(), Qt::Key_Home);
        QCOMPARE(page->state().selectedIndex, 0);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(list(), Qt::Key_PageDown);
        QCOMPARE(page->state().selectedIndex, perPage);

        bar->setValue(bar->maximum() / 2 + 7);
        const QModelIndex middle = list()->indexAt(QPoint(5, view.height() / 2));
        QVERIFY(middle.isValid());
        QVERIFY(list()->visualRect(middle).contains(QPoint(5, view.height() / 2)));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->textBlockRect(middle.row()).center());
        QCOMPARE(page->state().selectedIndex, middle.row());
        // The row drawn at the centre is the one scrollTo centres.
        list()->scrollTo(row(250), QAbstractItemView::PositionAtCenter);
        QCOMPARE(list()->indexAt(QPoint(5, view.center().y())), row(250));
    }

    // A large file shows its first rows while the other cards are still being built: rows
    // further down, a tick, the editor and a delete each wait for them and act on the right
    // card.
    void aLargeFileWorksWhileItsCardsAreBeingBuilt() {
        constexpr int kCount = 60000;
        QAbstractItemModelTester tester(model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        page->openDropped({file("large.vcf", cardsWithoutTelephone(kCount))});
        QCOMPARE(model()->rowCount(), kCount);
        QVERIFY(page->state().readyCards() < page->state().cards.size());
        list()->viewport()->repaint();
        const QModelIndex last = list()->filterModel()->index(kCount - 1, 0);
        QCOMPARE(last.data(CardListModel::NameRole).toString(),
                 QStringLiteral("Person %1").arg(kCount - 1));
        QCOMPARE(page->state().readyCards(), page->state().cards.size());

        page->openDropped({file("other.vcf", cardsWithoutTelephone(kCount))});
        list()->scrollToBottom();
        list()->viewport()->repaint();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->tickRect(kCount - 2).center());
        QVERIFY(page->state().cards[kCount - 2]->checked);
        QCOMPARE(model()->checkedCount(), 1);
        page->deleteChecked();
        QCOMPARE(model()->rowCount(), kCount - 1);
        QCOMPARE(page->state().cards.back()->name1(), "Person " + std::to_string(kCount - 1));
        page->undo();
        QCOMPARE(page->state().cards[kCount - 2]->name1(), "Person " + std::to_string(kCount - 2));
        QCOMPARE(model()->checkedCount(), 1);
    }

    void pressAndReleaseOnDifferentPartsDoNothing() {
        page->openDropped({file("a.vcf", cardsWithoutTelephone(3))});
        QWidget* viewport = list()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, list()->tickRect(1).center());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, list()->textBlockRect(1).center());
        QTest::mousePress(viewport, Qt::LeftButton, {}, list()->textBlockRect(1).center());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, list()->textBlockRect(2).center());
        QVERIFY(!page->state().cards[1]->checked);
        QCOMPARE(page->state().selectedIndex, 0);
    }

    // The row cut by the bottom edge of the list takes a tap as a row in full view does: the
    // press does not scroll it away from under the pointer.
    void aRowCutByTheEdgeTakesItsTap() {
        page->openDropped({file("many.vcf", cardsWithoutTelephone(200))});
        QWidget* viewport = list()->viewport();
        // A window height at which the fourth row's tick shows and the row's bottom does not.
        const QRect first = list()->visualRect(list()->model()->index(0, 0));
        const int tickBelowTop = list()->tickRect(0).bottom() + 2 - first.top();
        const int cut = 3;
        page->resize(page->width(),
                     page->height() - viewport->height() + cut * first.height() + tickBelowTop);
        QTRY_COMPARE(viewport->height(), cut * first.height() + tickBelowTop);
        QVERIFY(list()->visualRect(list()->model()->index(cut, 0)).bottom() >= viewport->height());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list()->tickRect(cut).center());
        QVERIFY(page->state().cards[static_cast<std::size_t>(cut)]->checked);
        const int scrolled = list()->verticalScrollBar()->value();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list()->textBlockRect(cut).center());
        QCOMPARE(page->state().selectedIndex, cut);
        QCOMPARE(list()->verticalScrollBar()->value(), scrolled);
    }
};

QTEST_MAIN(ListCardViewTest)
#include "list_card_view_test.moc"
