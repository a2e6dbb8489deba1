// The desktop platform's notices: shown over the window, dismissed all at once, and gone
// by themselves when their time is up.
#include <QPointer>
#include <QTest>

#include "desktop_platform.h"
#include "toast.h"

using namespace qf;

class DesktopPlatformTest : public QObject {
    Q_OBJECT

  private:
    static QList<Toast*> shownToasts(const QWidget& window) {
        QList<Toast*> shown;
        for (Toast* toast : window.findChildren<Toast*>())
            if (toast->isVisible()) shown << toast;
        return shown;
    }

  private slots:
    void noticesShowDismissAndExpire() {
        QWidget window;
        window.resize(600, 400);
        QWidget* inner = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DesktopPlatform platform;

        platform.showNotice(inner, QStringLiteral("first"), 60000);
        QCOMPARE(shownToasts(window).size(), 1);
        QPointer<Toast> first = shownToasts(window).front();
        QCOMPARE(first->text(), QStringLiteral("first"));
        QVERIFY(window.rect().contains(first->geometry()));

        platform.dismissNotices();
        QVERIFY(shownToasts(window).isEmpty());
        QTRY_VERIFY(first.isNull());

        platform.showNotice(inner, QStringLiteral("brief"), 50);
        QCOMPARE(shownToasts(window).size(), 1);
        QPointer<Toast> brief = shownToasts(window).front();
        QTRY_VERIFY(brief.isNull());
    }

    void clockReadsLocalTime() {
        DesktopPlatform platform;
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = platform.now();
        QVERIFY(now >= before);
        QCOMPARE(now.timeSpec(), Qt::LocalTime);
    }
};

QTEST_MAIN(DesktopPlatformTest)
#include "desktop_platform_test.moc"
