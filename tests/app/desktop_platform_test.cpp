// The desktop platform's notices: shown over the window, dismissed all at once, and gone
// by themselves when their time is up.
#include <QPointer>
#include <QTest>

#include "dialogs/toast.h"
#include "shell/desktop_platform.h"

using namespace qf;

class DesktopPlatformTest : public QObject {
    Q_OBJECT

  private:
    // findChildren searches the whole tree, so a toast placed over a child widget is still found
    // from the top window. Hidden toasts are left out.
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
        // The notice is asked for over an inner widget, but its geometry is checked against the
        // whole window.
        QWidget* inner = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DesktopPlatform platform;

        // Sixty seconds is far longer than the test, so this notice can go only by dismissal.
        platform.showNotice(inner, QStringLiteral("first"), 60000);
        QCOMPARE(shownToasts(window).size(), 1);
        QPointer<Toast> first = shownToasts(window).front();
        QCOMPARE(first->text(), QStringLiteral("first"));
        QVERIFY(window.rect().contains(first->geometry()));

        platform.dismissNotices();
        QVERIFY(shownToasts(window).isEmpty());
        // Dismissal hides the toast at once, and the widget is deleted later. QPointer turns null
        // when it is.
        QTRY_VERIFY(first.isNull());

        // A 50 ms notice must delete itself without any call.
        platform.showNotice(inner, QStringLiteral("brief"), 50);
        QCOMPARE(shownToasts(window).size(), 1);
        QPointer<Toast> brief = shownToasts(window).front();
        QTRY_VERIFY(brief.isNull());
    }

    // An error stays past any time a notice takes, fits the window, and goes at a click or
    // with the other notices.
    void errorsStayUntilDismissed() {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DesktopPlatform platform;
        const QString text = QStringLiteral(
            "Could not open \u201Ca-very-long-file-name-of-contacts.vcf"
            "\u201D: its text encoding could not be recognised.");

        // A time of zero makes the notice an error that stays until clicked or dismissed.
        platform.showNotice(&window, text, 0);
        QCOMPARE(shownToasts(window).size(), 1);
        QPointer<Toast> error = shownToasts(window).front();
        QCOMPARE(error->accessibleName(), text);
        QVERIFY(error->text().startsWith(text));
        QVERIFY2(window.rect().contains(error->geometry()), "a long error wraps inside the window");
        // Waits past the brief notices' time to show that an error does not expire.
        QTest::qWait(300);
        QVERIFY(error && error->isVisible());

        QTest::mouseClick(error, Qt::LeftButton);
        QTRY_VERIFY(error.isNull());

        platform.showNotice(&window, text, 0);
        QPointer<Toast> second = shownToasts(window).front();
        platform.dismissNotices();
        QTRY_VERIFY(second.isNull());
    }

    void clockReadsLocalTime() {
        DesktopPlatform platform;
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = platform.now();
        // The clock reads the current local time, so it cannot be earlier than a time taken just
        // before it.
        QVERIFY(now >= before);
        QCOMPARE(now.timeSpec(), Qt::LocalTime);
    }
};

QTEST_MAIN(DesktopPlatformTest)
#include "desktop_platform_test.moc"
