// The QR code of a link: it decodes to the link with another decoder (zbarimg), keeps a
// quiet zone, and its terminal drawing holds the same modules.
#include <QImage>
#include <QTest>

#include <string>

#include "../support/zbar_decode.h"
#include "phone/qr_code.h"

using namespace qf::net;
using namespace qf::testing;

namespace {

// The matrix with its quiet zone, at `pixels` pixels a module, black on white.
QImage picture(const QrMatrix& matrix, int pixels = 4) {
    const int modules = matrix.size + 2 * kQrQuietZone;
    QImage image(modules * pixels, modules * pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (matrix.isDark(x / pixels - kQrQuietZone, y / pixels - kQrQuietZone))
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

// Reads the half blocks back into modules; the quiet zone's modules included.
QrMatrix fromHalfBlocks(const std::string& text, int width) {
    QrMatrix read;
    read.size = width;
    read.dark.assign(static_cast<std::size_t>(width) * width, 0);
    const QStringList lines =
        QString::fromStdString(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int line = 0; line < lines.size(); ++line) {
        QString row = lines[line];
        row.remove(QStringLiteral("\x1b[30;107m")).remove(QStringLiteral("\x1b[0m"));
        if (row.size() != width) return {};
        for (int x = 0; x < width; ++x) {
            const QChar c = row[x];
            const bool upper = c == QChar(0x2588) || c == QChar(0x2580);
            const bool lower = c == QChar(0x2588) || c == QChar(0x2584);
            if (!upper && !lower && c != QLatin1Char(' ')) return {};
            if (2 * line < width) read.dark[2 * line * width + x] = upper;
            if (2 * line + 1 < width)
                read.dark[(2 * line + 1) * width + x] = lower;
            else if (lower)
                return {};  // below the last row nothing is drawn
        }
    }
    return read;
}

}  // namespace

class QrCodeTest : public QObject {
    Q_OBJECT

  private slots:
    void decodesToTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a link") << "http://192.168.1.20:41234/0123456789abcdef0123456789abcdef/"
                                   "contacts.vcf";
        QTest::newRow("the longest address") << "http://255.255.255.255:65535/"
                                                "ffffffffffffffffffffffffffffffff/contacts.vcf";
        QTest::newRow("case kept") << "http://10.0.0.1:80/AbCdEf/Contacts.VCF";
    }

    void decodesToTheText() {
        QFETCH(QString, text);
        if (!haveZbarimg()) QSKIP("zbarimg (zbar-tools) is not installed");
        const std::optional<QrMatrix> matrix = encodeQr(text.toStdString());
        QVERIFY(matrix);
        QCOMPARE(matrix->dark.size(), std::size_t(matrix->size) * matrix->size);
        QCOMPARE((matrix->size - 17) % 4, 0);  // 21, 25, 29, ... modules a side
        QCOMPARE(decodeQrCodes(picture(*matrix)), std::optional<QString>(text));
    }

    void aLinkMakesACodeAPhoneReadsFromAfar() {
        // The longest link the server makes stays at version 5 or below (37 modules), which
        // keeps modules large on the screen.
        const std::optional<QrMatrix> matrix =
            encodeQr("http://255.255.255.255:65535/ffffffffffffffffffffffffffffffff/contacts.vcf");
        QVERIFY(matrix);
        QVERIFY(matrix->size <= 37);
    }

    void tooLongATextHasNoCode() {
        QVERIFY(!encodeQr(std::string(8000, 'x')));
        QVERIFY(!encodeQr(std::string("a\0b", 3)));
        QVERIFY(encodeQr(std::string(1000, 'x')));
    }

    void halfBlocksHoldTheModulesAndTheQuietZone_data() {
        QTest::addColumn<bool>("colours");
        QTest::newRow("plain") << false;
        QTest::newRow("black on white") << true;
    }

    void halfBlocksHoldTheModulesAndTheQuietZone() {
        QFETCH(bool, colours);
        const std::string link =
            "http://127.0.0.1:8080/0123456789abcdef0123456789abcdef/contacts.vcf";
        const std::optional<QrMatrix> matrix = encodeQr(link);
        QVERIFY(matrix);
        const std::string text = qrHalfBlocks(*matrix, colours);
        const int width = matrix->size + 2 * kQrQuietZone;
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), (width + 1) / 2);
        const QrMatrix read = fromHalfBlocks(text, width);
        QCOMPARE(read.size, width);
        for (int y = 0; y < width; ++y) {
            for (int x = 0; x < width; ++x) {
                QCOMPARE(read.isDark(x, y), matrix->isDark(x - kQrQuietZone, y - kQrQuietZone));
            }
        }
        // Every line is black on white by itself, so that nothing leaks into the terminal.
        if (colours) {
            QVERIFY(text.starts_with("\x1b[30;107m"));
            QVERIFY(text.ends_with("\x1b[0m\n"));
        } else {
            QVERIFY(text.find('\x1b') == std::string::npos);
        }
        if (haveZbarimg()) {
            QrMatrix inner;
            inner.size = width;
            inner.dark = read.dark;
            // The drawing read back is the code with its quiet zone: a decoder reads it.
            QImage image = picture(inner, 4);
            QCOMPARE(decodeQrCodes(image), std::optional<QString>(QString::fromStdString(link)));
        }
    }
};

QTEST_GUILESS_MAIN(QrCodeTest)
#include "qr_code_test.moc"
