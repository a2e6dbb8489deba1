// The contact list by name and by group: the order of the interface's language (stroke order
// in Traditional Chinese, pinyin in Simplified Chinese, the usual order in English), each row
// still numbered by its card's place in the file, a group chosen from the document's groups
// narrowing the list together with the search, and the taps, keys, ticks, edits, undo and
// deletion acting on the cards the rows show. Qt's model tester watches the rows throughout.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include "editor/card_editor.h"
#include "list/card_order_model.h"
#include "list/card_sort_keys.h"
#include "list/list_controls.h"
#include "shell/l10n_qt.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

QByteArray card(const char* name, const char* more = "") {
    return QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:") + name + "\r\n" + more + "END:VCARD\r\n";
}

// Six cards: Latin and Chinese names, in three groups.
const QByteArray kFile =
    card("Zoe Adams", "CATEGORIES:Friends\r\n") + card("bob Brown", "CATEGORIES:Work\r\n") +
    card("Ann Lee", "CATEGORIES:Friends,Work\r\n") + card("王小明", "CATEGORIES:朋友\r\n") +
    card("李大文") + card("Carl Diaz", "EMAIL:carl@example.com\r\n");

}  // namespace

class ListOrderTest : public QObject {
    Q_OBJECT

  private:
    AppFixture f;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QAbstractItemModelTester> tester;

    ListCardView* list() const { return f.page->list(); }
    CardOrderModel* rows() const { return list()->rowsModel(); }
    QComboBox* groups() const { return f.find<QComboBox>("groupFilter"); }

    void open(const QByteArray& bytes, const char* name = "cards.vcf") {
        const QString path = dir->filePath(QLatin1String(name));
        QVERIFY(writeAll(path, bytes));
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        rows()->keys()->waitUntilReady();
    }
    void orderByName() {
        f.find<QAction>("sortByName")->trigger();
        rows()->keys()->waitUntilReady();
    }
    // The numbers the rows show, top to bottom: each card's place in the file.
    QList<int> shownNumbers() const {
        QList<int> numbers;
        for (int row = 0; row < rows()->rowCount(); ++row)
            numbers << rows()->index(row, 0).data(CardListModel::NumberRole).toInt();
        return numbers;
    }
    // The group chosen with the keyboard, as the user does on the closed list of groups.
    void chooseGroup(const QString& group) {
        QComboBox* box = groups();
        const int wanted = box->findText(group);
        QVERIFY2(wanted >= 0, qPrintable(group));
        box->setFocus();
        while (box->currentIndex() < wanted) QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > wanted) QTest::keyClick(box, Qt::Key_Up);
    }
    void typeName(const QString& name) {
        auto* field = f.page->editor()->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, 8));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, name);
        f.key(Qt::Key_Tab);  // leaving the field writes it
    }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.app->frame()));
        tester = std::make_unique<QAbstractItemModelTester>(
            rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup() {
        tester.reset();
        f.stop();
        dir.reset();
    }

    // The window starts in Traditional Chinese; the language label goes on to English, then
    // to Simplified Chinese. Chinese orders put Chinese names first.
    void ordersByNameInTheLanguage() {
        open(kFile);
        QCOMPARE(shownNumbers(), QList<int>({1, 2, 3, 4, 5, 6}));
        orderByName();
        QCOMPARE(shownNumbers(), QList<int>({4, 5, 3, 2, 6, 1}));  // 王 4 strokes, 李 7
        QCOMPARE(f.find<QToolButton>("sortButton")->text(),
                 QString::fromStdString(textsOf(list()).list_sort_name()));
        emit f.page->languageChangeRequested();
        rows()->keys()->waitUntilReady();
        QCOMPARE(shownNumbers(), QList<int>({3, 2, 6, 1, 5, 4}));
        emit f.page->languageChangeRequested();
        rows()->keys()->waitUntilReady();
        QCOMPARE(shownNumbers(), QList<int>({5, 4, 3, 2, 6, 1}));  // li before wang
        f.find<QAction>("sortFileOrder")->trigger();
        QCOMPARE(shownNumbers(), QList<int>({1, 2, 3, 4, 5, 6}));
    }

    // Taps, keys and ticks act on the card a row shows; an edited name moves its card, the
    // current row going with it, and undo moves it back; a new card comes first.
    void rowsActOnTheirCards() {
        open(kFile);
        orderByName();
        f.clickText(0);
        QCOMPARE(f.page->state().selectedIndex, 3);
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(f.page->state().selectedIndex, 4);
        f.clickTick(2);
        QVERIFY(f.page->state().cards[2]->checked);
        QVERIFY(!f.page->state().cards[1]->checked);

        typeName(QStringLiteral("Zed"));
        QCOMPARE(shownNumbers(), QList<int>({4, 3, 2, 6, 5, 1}));  // Zed before Zoe
        QCOMPARE(list()->currentIndex().row(), 4);
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shownNumbers(), QList<int>({4, 5, 3, 2, 6, 1}));
        QCOMPARE(f.page->state().cards[4]->name1(), std::string("李大文"));

        f.page->addCard();
        QCOMPARE(shownNumbers(), QList<int>({1, 5, 6, 4, 3, 7, 2}));
        QCOMPARE(f.page->state().selectedIndex, 0);
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shownNumbers(), QList<int>({4, 5, 3, 2, 6, 1}));
    }

    // The groups of the document in the language's order narrow the list, together with the
    // search; the count tells how many cards show; Delete takes the ticked cards shown only.
    void groupNarrowsTheList() {
        open(kFile);
        QCOMPARE(groups()->count(), 4);
        QCOMPARE(groups()->itemText(0), QString::fromStdString(textsOf(list()).list_all_groups()));
        QCOMPARE(groups()->itemText(1), QStringLiteral("朋友"));
        QCOMPARE(groups()->itemText(2), QStringLiteral("Friends"));
        QCOMPARE(groups()->itemText(3), QStringLiteral("Work"));

        f.clickTick(1);  // bob Brown, not a friend
        chooseGroup(QStringLiteral("Friends"));
        QCOMPARE(shownNumbers(), QList<int>({1, 3}));
        QVERIFY(f.find<QLabel>("searchCount")->text().contains(QLatin1Char('6')));
        orderByName();
        QCOMPARE(shownNumbers(), QList<int>({3, 1}));

        auto* search = f.find<QLineEdit>("searchField");
        QTest::keyClicks(search, QStringLiteral("zoe"));
        list()->filterModel()->finishSearch();
        QCOMPARE(shownNumbers(), QList<int>({1}));
        search->clear();
        QCOMPARE(shownNumbers(), QList<int>({3, 1}));

        f.clickTick(0);
        f.page->deleteChecked();
        QCOMPARE(shownNumbers(), QList<int>({1}));
        QCOMPARE(f.page->state().cards.size(), std::size_t(5));
        QVERIFY(f.page->state().cards[1]->checked);  // hidden by the group: kept, still ticked

        // A card added while a group is chosen shows, so that it can be filled in.
        f.page->addCard();
        QCOMPARE(rows()->rowCount(), 2);

        chooseGroup(QString::fromStdString(textsOf(list()).list_all_groups()));
        QCOMPARE(rows()->rowCount(), 6);
        QVERIFY(f.find<QLabel>("searchCount")->text().isEmpty());
    }

    // Another file brings its own groups and shows all of them.
    void anotherFileShowsEveryGroup() {
        open(kFile);
        chooseGroup(QStringLiteral("Work"));
        QCOMPARE(shownNumbers(), QList<int>({2, 3}));
        open(card("Eve", "CATEGORIES:Club\r\n") + card("Dan"), "other.vcf");
        QCOMPARE(groups()->count(), 2);
        QCOMPARE(groups()->currentIndex(), 0);
        QCOMPARE(shownNumbers(), QList<int>({1, 2}));
    }

    // A file large enough to be built on other threads after it shows is ordered by name
    // once its cards are built, nobody asking for them meanwhile.
    void aLargeFileIsOrderedOnceBuilt() {
        f.find<QAction>("sortByName")->trigger();
        QByteArray text;
        constexpr int kCount = 60000;
        for (int i = kCount - 1; i >= 0; --i)
            text += card(QByteArray("Person " + QByteArray::number(i)).constData());
        const QString path = dir->filePath(QStringLiteral("large.vcf"));
        QVERIFY(writeAll(path, text));
        FileDrag(f.find("dropArea"), {path}).enterAndDrop();
        QCOMPARE(rows()->rowCount(), kCount);
        QTRY_VERIFY_WITH_TIMEOUT(rows()->keys()->isReady(), 30000);
        QCOMPARE(rows()->sourceRow(0), kCount - 1);
        QCOMPARE(rows()->sourceRow(kCount - 1), 0);
    }

    // The order chosen is kept in the settings for the next start.
    void orderIsRemembered() {
        f.stop();
        const QString path = dir->filePath(QStringLiteral("settings.ini"));
        {
            QSettings settings(path, QSettings::IniFormat);
            FakePlatform platform;
            MyApp app(platform, &settings);
            app.homePage()->findChild<QAction*>(QStringLiteral("sortByName"))->trigger();
            QCOMPARE(settings.value(QStringLiteral("window/listOrder")).toString(),
                     QStringLiteral("name"));
        }
        QSettings settings(path, QSettings::IniFormat);
        FakePlatform platform;
        MyApp app(platform, &settings);
        QVERIFY(app.homePage()->findChild<QAction*>(QStringLiteral("sortByName"))->isChecked());
        QCOMPARE(app.homePage()->list()->rowsModel()->order(), CardOrderModel::Order::name);
        f.start();
    }
};

QTEST_MAIN(ListOrderTest)
#include "list_order_test.moc"
