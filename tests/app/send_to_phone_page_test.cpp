// Send to phone from the page: the button and its key, what is sent (text typed but not yet
// saved included, the ticked cards only when some are ticked) as a real HTTP client downloads
// it from 127.0.0.1, and the dialog's place over the page and its end.
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "../support/http_fetch.h"
#include "document/save_text.h"
#include "send/send_to_phone_dialog.h"
#include "widgets/side_panel.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

const QByteArray kThreeCards =
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Jane Doe;;;\r\nFN:Jane Doe\r\nTEL;CELL:555-0100\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;Bob;;;\r\nTEL;TYPE=WORK:555-0101\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Nobody Phone;;;\r\nFN:Nobody Phone\r\nEND:VCARD\r\n";

}  // namespace

class SendToPhonePageTest : public QObject {
    Q_OBJECT

  private:
    AppFixture f;
    std::unique_ptr<QTemporaryDir> dir;

    QString openThreeCards() {
        const QString path = dir->filePath(QStringLiteral("three.vcf"));
        if (!writeAll(path, kThreeCards)) qFatal("cannot write %s", qPrintable(path));
        f.page->openFile(path);
        return path;
    }
    void pressSendKey() const { f.key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier); }
    // Closes the open dialog as its Close button does, and waits until it is gone.
    void closeDialog() {
        QPointer<SendToPhoneDialog> dialog = f.page->sendDialog();
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(!f.page->sendDialog());
    }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.app->frame()));
    }
    void cleanup() {
        f.stop();
        dir.reset();
    }

    // The key sends the document as it is now: the name typed into the field, not yet written
    // into its card nor saved, is in what the phone downloads, byte for byte what the save
    // that follows writes. Closing the dialog ends the serving.
    void keySendsWhatASaveWritesTypedTextIncluded() {
        openThreeCards();
        // The list draws its rows as the user sees them (reading a card may add its empty
        // telephone line): the save below, after the window was drawn again, writes the
        // same document as the one sent.
        f.page->list()->viewport()->repaint();
        f.clickText(1);
        auto* name = f.find<QLineEdit>("nameField");
        QVERIFY(name);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Zoe Ng"));
        QVERIFY(f.page->isModified());

        pressSendKey();
        SendToPhoneDialog* dialog = f.page->sendDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->parentWidget(), f.page);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(dialog->boundAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("sendCount"))->text(),
                 QStringLiteral("要傳送的聯絡人：3 筆"));
        const QUrl link = dialog->link();
        QCOMPARE(link.host(), QStringLiteral("127.0.0.1"));

        const Fetched fetched = fetch(link);
        QCOMPARE(fetched.status, 200);
        QVERIFY2(fetched.body.contains("Zoe Ng"), fetched.body.constData());

        closeDialog();
        QVERIFY(fetch(link).error != QNetworkReply::NoError);

        const QString saved = dir->filePath(QStringLiteral("saved.vcf"));
        f.platform().setNextSaveName(saved);
        QVERIFY(f.page->save());
        QCOMPARE(fetched.body, readAll(saved));
    }

    // With cards ticked, the button sends just those, as saving a document of only them
    // would write them.
    void buttonSendsOnlyTheTickedCards() {
        openThreeCards();
        f.clickTick(0);
        f.clickTick(2);
        f.click("sendToPhoneButton");
        SendToPhoneDialog* dialog = f.page->sendDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("sendCount"))->text(),
                 QStringLiteral("要傳送的聯絡人：2 筆"));
        const Fetched fetched = fetch(dialog->link());
        QCOMPARE(fetched.status, 200);
        const std::string expected = buildOutputText(f.page->state().cards, {0, 2});
        QCOMPARE(fetched.body.toStdString(), expected);
        QVERIFY(fetched.body.contains("Jane Doe"));
        QVERIFY(fetched.body.contains("Nobody Phone"));
        QVERIFY(!fetched.body.contains("Bob"));
        // The ticks stay as they were.
        QCOMPARE(ticks(f.page->state()), (std::vector<bool>{true, false, true}));
        closeDialog();
    }

    // The button says its key; the key does nothing without a document, nor while a dialog
    // covers the page, nor a second time while the dialog is open.
    void keyActsOnlyOverAnUncoveredDocument() {
        pressSendKey();
        QVERIFY(!f.page->sendDialog());

        openThreeCards();
        auto* button = f.find<QPushButton>("sendToPhoneButton");
        QCOMPARE(button->text(), QStringLiteral("傳送到手機"));
        QCOMPARE(button->toolTip(), QStringLiteral("傳送到手機（Ctrl+Shift+M）"));
        // In every language the button fits above the list, which keeps its width.
        QWidget* layout = f.find("loadedLayout");
        for (int language = 0; language < 3; ++language) {
            QCoreApplication::processEvents();
            const int listRight =
                f.page->list()->mapTo(layout, QPoint(f.page->list()->width(), 0)).x();
            QVERIFY2(button->mapTo(layout, QPoint(button->width(), 0)).x() <= listRight,
                     qPrintable(button->text()));
            QCOMPARE(f.page->list()->width(), 240);
            f.click("languageLabel");
            button = f.find<QPushButton>("sendToPhoneButton");
        }

        f.clickTick(1);
        QTRY_COMPARE(f.find<SidePanel>("sidePanel")->width(), SidePanel::kOpenWidth);
        f.click("deleteButton");
        QVERIFY(f.find("deleteConfirmation")->isVisible());
        pressSendKey();
        QVERIFY(!f.page->sendDialog());
        f.click("dialogCancelButton");

        pressSendKey();
        QPointer<SendToPhoneDialog> first = f.page->sendDialog();
        QVERIFY(first);
        f.page->sendToPhone();
        QCOMPARE(f.page->sendDialog(), first.data());
        QCOMPARE(f.page->findChildren<SendToPhoneDialog*>().size(), 1);
        closeDialog();
    }
};

QTEST_MAIN(SendToPhonePageTest)
#include "send_to_phone_page_test.moc"
