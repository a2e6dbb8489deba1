// A file of 100,000 cards shows its first cards while the others are still being built on
// another thread; everything the user does meanwhile (selecting, ticking, typing into the
// editor and the search field, scrolling, adding, undoing) must act on the right cards. Run
// under ThreadSanitizer, this is where a race between the builder and the window would show.
#include <QLineEdit>
#include <QTest>

#include "list/list_card_view.h"
#include "shell/l10n_qt.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

constexpr int kCount = 100000;

// n cards with a name, a number and a note each.
QByteArray manyCards(int n) {
    QByteArray text;
    text.reserve(n * 96);
    for (int i = 0; i < n; ++i) {
        const QByteArray number = QByteArray::number(i);
        text += "BEGIN:VCARD\nVERSION:3.0\nN:;Person " + number + ";;;\nTEL;TYPE=CELL:09" +
                number.rightJustified(8, '0') + "\nNOTE:note " + number + "\nEND:VCARD\n";
    }
    return text;
}

}  // namespace

class BackgroundBuildTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakePlatform> platform;
    std::unique_ptr<MyHomePage> page;
    QString path;

    template <typename T = QWidget>
    T* find(const char* objectName) const {
        return page->findChild<T*>(QLatin1String(objectName));
    }
    // Opens the file anew; its cards are then being built while the test goes on.
    void open() {
        page->openDropped({path});
        QCOMPARE(page->state().cards.size(), static_cast<std::size_t>(kCount));
        QVERIFY(page->state().readyCards() < page->state().cards.size());
    }

  private slots:
    void initTestCase() {
        installS(S::load(supportedLocales().at(2)));
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("many.vcf"));
        QVERIFY(writeAll(path, manyCards(kCount)));
    }
    void init() {
        platform = std::make_unique<FakePlatform>();
        page = std::make_unique<MyHomePage>(*platform);
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    void cleanup() {
        page.reset();
        platform.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void cleanupTestCase() { dir.reset(); }

    void theFirstCardsAreUsedWhileTheRestAreBuilt() {
        open();
        page->selectCard(3);
        page->list()->toggleTick(1);
        page->list()->viewport()->repaint();
        auto* name = find<QLineEdit>("nameField");
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Person 3"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Ann"));
        page->selectCard(4);
        QCOMPARE(page->state().cards[3]->name1(), "Ann");
        QVERIFY(page->state().cards[1]->checked);
        // The last card waits for the builder, then shows what its text says.
        page->selectCard(kCount - 1);
        QCOMPARE(name->text(), QStringLiteral("Person %1").arg(kCount - 1));
        QCOMPARE(page->state().readyCards(), page->state().cards.size());
    }

    void searchingAndScrollingWhileTheRestAreBuilt() {
        open();
        auto* search = find<QWidget>("searchBar")->findChild<QLineEdit*>();
        QVERIFY(search);
        QTest::keyClicks(search, QStringLiteral("Person 9999"));
        QCoreApplication::processEvents();
        page->list()->scrollToBottom();
        page->list()->viewport()->repaint();
        search->clear();
        QCoreApplication::processEvents();
        QCOMPARE(page->state().cards[kCount / 2]->name1(), "Person " + std::to_string(kCount / 2));
    }

    void addingAndUndoingWhileTheRestAreBuilt() {
        open();
        page->addCard();
        QCOMPARE(page->state().cards.size(), static_cast<std::size_t>(kCount + 1));
        QCOMPARE(page->state().cards[kCount]->name1(), "Person " + std::to_string(kCount - 1));
        page->undo();
        QCOMPARE(page->state().cards.size(), static_cast<std::size_t>(kCount));
        // Opening another file while the first is still being built.
        open();
        open();
        page->list()->toggleTick(0);
        page->deleteChecked();
        QCOMPARE(page->state().cards.size(), static_cast<std::size_t>(kCount - 1));
        QCOMPARE(page->state().cards.front()->name1(), "Person 1");
    }
};

QTEST_MAIN(BackgroundBuildTest)
#include "background_build_test.moc"
