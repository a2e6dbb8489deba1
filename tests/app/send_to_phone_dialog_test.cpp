// The dialog that sends cards to a phone, serving on 127.0.0.1 only: what it shows in each
// language, a download by a real HTTP client, the code on screen read by another decoder,
// and the end of serving when it closes, when its time is up or when the address changes.
// The whole test runs at a scale factor of 1.5, where a module edge falls inside a device
// pixel unless the code is drawn in whole device pixels.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../support/http_fetch.h"
#include "../support/zbar_decode.h"
#include "l10n/l10n.h"
#include "send/qr_code_view.h"
#include "send/send_to_phone_dialog.h"
#include "shell/l10n_qt.h"

using namespace qf;
using namespace qf::testing;

namespace {

// The download is compared byte for byte with this text, so the Chinese name checks that its UTF-8
// bytes arrive unchanged, and the second card's missing final newline checks that nothing is
// appended. The two cards match the count of 2 passed to every dialog.
const QByteArray kText =
    "BEGIN:VCARD\nVERSION:3.0\nN:王;小明;;;\nFN:王小明\nTEL;TYPE=CELL:0912-345-678\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:2.1\nN:;Ann;;;\nEND:VCARD";

std::vector<net::LocalAddress> loopbackOnly() {
    return {{QHostAddress(QHostAddress::LocalHost), QStringLiteral("lo")}};
}

// "en" gives a plain English locale; any other value becomes the third field of a "zh" locale, so
// the rows "CN" and "TW" pick the two Chinese texts.
Locale localeOf(const QString& language) {
    return language == QStringLiteral("en") ? Locale{"en", std::nullopt, std::nullopt}
                                            : Locale{"zh", std::nullopt, language.toStdString()};
}

// Labels are found by object name, which the tests treat as the dialog's fixed handles for each
// line of text.
QLabel* label(const QWidget& dialog, const char* name) {
    return dialog.findChild<QLabel*>(QString::fromLatin1(name));
}

// Every pixel black or white: no module edge was smoothed into grey.
bool onlyBlackAndWhite(const QImage& image) {
    // Converting to 8-bit grey leaves one byte per pixel, so a smoothed edge shows as any value
    // strictly between 0 and 255.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        // Going row by row through constScanLine keeps the walk right even when a row is padded
        // out to the image's line stride.
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] != 0 && line[x] != 255) return false;
        }
    }
    return true;
}

}  // namespace

class SendToPhoneDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Each test starts in English, so a test that switches language, as the download test does,
    // leaves nothing behind for the next.
    void init() { installS(S::load(localeOf(QStringLiteral("en")))); }

    void showsTheLinkAndWhatToDoInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("hint");
        QTest::newRow("en") << "en"
                            << "Send to phone"
                            << "Contacts to send: 2"
                            << "Scan the code with the phone's camera. The phone must be on the "
                               "same network as this computer.";
        QTest::newRow("zh_CN") << "CN"
                               << "发送到手机"
                               << "要发送的联系人：2 个"
                               << "请用手机的相机扫描此二维码。手机必须与这台电脑连接同一个网络。";
        QTest::newRow("zh_TW")
            << "TW"
            << "傳送到手機"
            << "要傳送的聯絡人：2 筆"
            << "請用手機的相機掃描這個 QR 碼。手機必須與這台電腦連上同一個網路。";
    }

    void showsTheLinkAndWhatToDoInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, count);
        QFETCH(QString, hint);
        // The language is installed before the dialog is built, so these checks cover the texts
        // the constructor sets rather than a later retranslation.
        installS(S::load(localeOf(language)));
        SendToPhoneDialog dialog(kText, 2, nullptr, loopbackOnly());
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(label(dialog, "sendHint")->text(), hint);
        QCOMPARE(label(dialog, "sendCount")->text(), count);
        const QUrl link = dialog.link();
        QCOMPARE(link.scheme(), QStringLiteral("http"));
        QCOMPARE(link.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(link.path().endsWith(QStringLiteral("/contacts.vcf")));
        QCOMPARE(label(dialog, "sendLink")->text(), link.toString());
        // The bound address must be loopback itself, not the any-address, so nothing outside this
        // computer can reach the server.
        QCOMPARE(dialog.boundAddress(), QHostAddress(QHostAddress::LocalHost));
        QVERIFY(dialog.boundAddress() != QHostAddress(QHostAddress::AnyIPv4));
        // The expiry line depends on the clock, so only its presence is checked.
        QVERIFY(!label(dialog, "sendUntil")->text().isEmpty());
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("sendAddress"))->currentText(),
                 QStringLiteral("127.0.0.1 (lo)"));
        // Visibility can only be judged once the dialog is shown. Before any download, error or
        // expiry, the status and downloads lines stay hidden.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!label(dialog, "sendStatus")->isVisible());
        QVERIFY(!label(dialog, "sendDownloads")->isVisible());
    }

    void aDownloadGetsTheTextAndTheDialogSaysWho() {
        SendToPhoneDialog dialog(kText, 2, nullptr, loopbackOnly());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const Fetched fetched = fetch(dialog.link());
        QCOMPARE(fetched.status, 200);
        QCOMPARE(fetched.body, kText);
        QCOMPARE(fetched.contentType, QByteArray("text/vcard; charset=utf-8"));
        QLabel* downloads = label(dialog, "sendDownloads");
        // The dialog learns of the download through the event loop, so the label is polled until
        // it updates.
        QTRY_COMPARE(downloads->text(), QStringLiteral("Downloaded by 127.0.0.1"));
        QVERIFY(downloads->isVisible());
        // A second download still succeeds, and it adds a second line instead of replacing the
        // first.
        QCOMPARE(fetch(dialog.link()).body, kText);
        QTRY_COMPARE(downloads->text(),
                     QStringLiteral("Downloaded by 127.0.0.1\nDownloaded by 127.0.0.1"));

        // The lines follow a change of language.
        installS(S::load(localeOf(QStringLiteral("TW"))));
        QEvent change(QEvent::LanguageChange);
        // Sending the event directly makes the dialog retranslate at once, so the comparisons that
        // follow need no waiting. The existing lines are rebuilt in the new language, and their
        // count is kept.
        QApplication::sendEvent(&dialog, &change);
        QCOMPARE(downloads->text(), QStringLiteral("已由 127.0.0.1 下載\n已由 127.0.0.1 下載"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("傳送到手機"));
    }

    void theCodeOnScreenIsCrispAndDecodesToTheLink() {
        SendToPhoneDialog dialog(kText, 2, nullptr, loopbackOnly());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* code = dialog.findChild<QrCodeView*>(QStringLiteral("sendCode"));
        QVERIFY(code->isVisible());
        QVERIFY(code->width() >= 240 && code->height() >= 240);
        const QPixmap shot = code->grab();
        QCOMPARE(shot.devicePixelRatio(), 1.5);
        // On screen, in device pixels, is exactly the code drawn with whole pixels a module.
        QImage image = shot.toImage().convertToFormat(QImage::Format_Grayscale8);
        // With the ratio set to 1, widths count device pixels, so the side passed to render
        // matches what is on screen.
        image.setDevicePixelRatio(1);
        const QImage square =
            QrCodeView::render(code->matrix(), std::min(image.width(), image.height()));
        // 240 logical pixels is at least 360 device pixels. Rounding down to whole pixels per
        // module loses less than the module count, and this bound allows up to 45 to be lost.
        QVERIFY(square.width() >= 240 * 1.5 - 45);
        // The code is expected to sit centred, with integer halving of the leftover space.
        const QRect placed((image.width() - square.width()) / 2,
                           (image.height() - square.height()) / 2, square.width(), square.height());
        QCOMPARE(image.copy(placed), square);
        // Only the decoding step is skipped without zbarimg; the pixel comparison above has
        // already run.
        if (!haveZbarimg()) QSKIP("zbarimg (zbar-tools) is not installed");
        QCOMPARE(decodeQrCodes(image), std::optional<QString>(dialog.link().toString()));
    }

    void everyModuleIsWholePixels_data() {
        QTest::addColumn<int>("side");
        // Odd and even sides rarely divide evenly by the module count, so render has to drop the
        // remainder instead of spreading it across modules.
        for (int side : {29, 120, 241, 333, 451, 1000})
            QTest::newRow(qPrintable(QString::number(side))) << side;
    }

    void everyModuleIsWholePixels() {
        QFETCH(int, side);
        const std::optional<net::QrMatrix> matrix = net::encodeQr(
            "http://192.168.1.20:41234/0123456789abcdef0123456789abcdef/contacts.vcf");
        QVERIFY(matrix);
        const QImage image = QrCodeView::render(*matrix, side);
        const int modules = matrix->size + 2 * net::kQrQuietZone;
        // For example, a 33-module matrix with a quiet zone of 4 gives 41 modules; at side 333
        // that is 8 pixels a module and a 328-pixel image. max(1, ...) keeps at least one pixel
        // per module when the side is smaller than the module count.
        const int pixels = std::max(1, side / modules);
        QCOMPARE(image.width(), modules * pixels);
        QCOMPARE(image.height(), image.width());
        QVERIFY(onlyBlackAndWhite(image));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool dark = qGray(image.pixel(x, y)) == 0;
                const bool module =
                    matrix->isDark(x / pixels - net::kQrQuietZone, y / pixels - net::kQrQuietZone);
                if (dark != module) QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    void closingStopsServing() {
        QUrl link;
        {
            SendToPhoneDialog dialog(kText, 2, nullptr, loopbackOnly());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            link = dialog.link();
            QCOMPARE(fetch(link).status, 200);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("closeButton")),
                              Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
            // The dialog still exists inside this block, so the port must close when the dialog
            // closes, not only when it is destroyed.
            QCOMPARE(fetch(link).error, QNetworkReply::ConnectionRefusedError);
        }
        // Escape closes too; so does destroying a dialog that was never shown.
        SendToPhoneDialog escaped(kText, 2, nullptr, loopbackOnly());
        escaped.show();
        QVERIFY(QTest::qWaitForWindowExposed(&escaped));
        link = escaped.link();
        QTest::keyClick(&escaped, Qt::Key_Escape);
        QVERIFY(!escaped.isVisible());
        QCOMPARE(fetch(link).error, QNetworkReply::ConnectionRefusedError);
        // A dialog that is never shown serves from construction on, and deleting it ends the
        // serving.
        auto* unseen = new SendToPhoneDialog(kText, 2, nullptr, loopbackOnly());
        link = unseen->link();
        QCOMPARE(fetch(link).status, 200);
        delete unseen;
        QCOMPARE(fetch(link).error, QNetworkReply::ConnectionRefusedError);
    }

    void theTimeLimitEndsTheLink() {
        SendToPhoneDialog dialog(kText, 2, nullptr, loopbackOnly());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QUrl link = dialog.link();
        // The limit is set after showing, with a short 300 ms so that expiry comes while the test
        // waits up to 10 seconds.
        dialog.setTimeLimit(std::chrono::milliseconds(300));
        QLabel* status = label(dialog, "sendStatus");
        QTRY_VERIFY_WITH_TIMEOUT(status->isVisible(), 10000);
        QCOMPARE(status->text(),
                 QStringLiteral("The link has expired. Close this window and send again."));
        QVERIFY(!dialog.findChild<QrCodeView*>(QStringLiteral("sendCode"))->isVisible());
        QVERIFY(!label(dialog, "sendLink")->isVisible());
        // After expiry the link is emptied, so no stale address can be shown or encoded again.
        QVERIFY(dialog.link().isEmpty());
        QCOMPARE(fetch(link).error, QNetworkReply::ConnectionRefusedError);
    }

    void withoutALocalNetworkItSaysSo() {
        // With no local addresses at all, nothing is bound. The dialog shows the status line
        // instead of the code and the chooser, and still reports how many contacts there are.
        SendToPhoneDialog dialog(kText, 2, nullptr, std::vector<net::LocalAddress>{});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLabel* status = label(dialog, "sendStatus");
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(),
                 QStringLiteral("This computer is on no local network. Connect it to the same "
                                "Wi-Fi network as the phone, then send again."));
        QVERIFY(dialog.link().isEmpty());
        QVERIFY(dialog.boundAddress().isNull());
        QVERIFY(!dialog.findChild<QrCodeView*>(QStringLiteral("sendCode"))->isVisible());
        QVERIFY(!dialog.findChild<QComboBox*>(QStringLiteral("sendAddress"))->isVisible());
        QCOMPARE(label(dialog, "sendCount")->text(), QStringLiteral("Contacts to send: 2"));
    }

    void anotherAddressMakesANewLinkAndEndsTheOld() {
        // Both entries share one address and differ only in name, so a new link can come only from
        // a new server, not from a different host.
        SendToPhoneDialog dialog(kText, 2, nullptr,
                                 std::vector<net::LocalAddress>{
                                     {QHostAddress(QHostAddress::LocalHost), QStringLiteral("a")},
                                     {QHostAddress(QHostAddress::LocalHost), QStringLiteral("b")}});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* chooser = dialog.findChild<QComboBox*>(QStringLiteral("sendAddress"));
        QCOMPARE(chooser->count(), 2);
        QCOMPARE(chooser->itemText(1), QStringLiteral("127.0.0.1 (b)"));
        const QUrl first = dialog.link();
        // Changing the index rebinds at once, so the link read right after is already the new one.
        chooser->setCurrentIndex(1);
        const QUrl second = dialog.link();
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        QCOMPARE(label(dialog, "sendLink")->text(), second.toString());
        // The old port is closed (or, should the system give it out again, has a new token).
        const Fetched old = fetch(first);
        // If the system hands the old port out again, the token in the path no longer matches and
        // the answer is 404.
        QVERIFY(old.error == QNetworkReply::ConnectionRefusedError || old.status == 404);
        QCOMPARE(fetch(second).body, kText);
    }
};

int main(int argc, char** argv) {
    // The scale factor is read when QApplication starts, so it has to be set before the
    // application is constructed.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication application(argc, argv);
    SendToPhoneDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "send_to_phone_dialog_test.moc"
