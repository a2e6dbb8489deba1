// The open file and the disk: another program changing the file (written in place, replaced
// by a file renamed over it, removed and written anew) brings a bar offering Reload and Keep
// mine; a save onto a file changed since it was opened or saved asks first; our own saves
// bring no bar; a save that could not keep everything of the old file says so; and each
// reason a save fails for is worded in the user's language.
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "document/save_text.h"
#include "files/file_actions.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

const QByteArray kTwoCards =
    "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nTEL;TYPE=CELL:555-0200\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Bob;;;\nEND:VCARD\n";
// The same file after another program added a card.
const QByteArray kThreeCards =
    kTwoCards + "BEGIN:VCARD\nVERSION:3.0\nN:;Cy;;;\nTEL;TYPE=CELL:555-0300\nEND:VCARD\n";

// How another program writes the file.
using Writer = std::function<void(const QString& path, const QByteArray& bytes)>;

void writeInPlace(const QString& path, const QByteArray& bytes) {
    if (!writeAll(path, bytes)) qFatal("cannot write %s", qPrintable(path));
}
void renameOver(const QString& path, const QByteArray& bytes) {
    const QString fresh = path + QStringLiteral(".new");
    writeInPlace(fresh, bytes);
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0)
        qFatal("cannot rename over %s", qPrintable(path));
}
void removeAndWrite(const QString& path, const QByteArray& bytes) {
    QFile::remove(path);
    QCoreApplication::processEvents();
    writeInPlace(path, bytes);
}

// The errno the fake file writer fails with, and the warnings it reports after a real write.
int failingErrno = 0;
std::vector<std::string> writerWarnings;

FileResult failingWriter(const std::string&, const ContentWriter&) {
    FileResult result;
    result.error = "Cannot write";
    result.errorNumber = failingErrno;
    return result;
}
FileResult warningWriter(const std::string& path, const ContentWriter& content) {
    FileResult result = writeFileAtomicallyFrom(path, content);
    result.warnings = writerWarnings;
    return result;
}

}  // namespace

Q_DECLARE_METATYPE(Writer)

class FileOnDiskTest : public QObject {
    Q_OBJECT

  private:
    AppFixture f;
    std::unique_ptr<QTemporaryDir> dir;

    QString openTwoCards() {
        const QString path = dir->filePath(QStringLiteral("two.vcf"));
        writeInPlace(path, kTwoCards);
        f.page->openFile(path);
        return path;
    }
    QWidget* bar() const { return f.find("diskChangeBar"); }
    void saveAs(const QString& path) {
        f.platform().setNextSaveName(path);
        f.page->save();
    }

  private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.app->frame()));
    }
    void cleanup() {
        FileActions::setFileWriterForTesting(nullptr);
        f.stop();
        dir.reset();
    }

    void changeOnDiskOffersReload_data() {
        QTest::addColumn<Writer>("write");
        QTest::newRow("written in place") << Writer(writeInPlace);
        QTest::newRow("renamed over") << Writer(renameOver);
        QTest::newRow("removed and written anew") << Writer(removeAndWrite);
    }

    // The bar names the file; Reload opens it again as it is now, without asking when nothing
    // is unsaved, and the file is watched again afterwards.
    void changeOnDiskOffersReload() {
        QFETCH(Writer, write);
        const QString path = openTwoCards();
        QVERIFY(!bar()->isVisible());

        write(path, kThreeCards);
        QTRY_VERIFY(bar()->isVisible());
        QCOMPARE(f.find<QLabel>("diskChangeText")->text(),
                 QStringLiteral("「two.vcf」已被其他程式在磁碟上變更。"));
        QCOMPARE(f.find<QPushButton>("reloadButton")->text(), QStringLiteral("重新載入"));
        QCOMPARE(f.find<QPushButton>("keepMineButton")->text(), QStringLiteral("保留我的"));
        QCOMPARE(f.page->state().cards.size(), std::size_t{2});

        f.click("reloadButton");
        QVERIFY(!bar()->isVisible());
        QVERIFY(f.platform().questions.empty());
        QCOMPARE(f.page->state().cards.size(), std::size_t{3});
        QVERIFY(!f.page->isModified());

        // The file reloaded is the one watched now.
        write(path, kTwoCards);
        QTRY_VERIFY(bar()->isVisible());
    }

    // Keep mine leaves the cards shown; a save onto the changed file then asks before it
    // overwrites what the other program wrote, and writes nothing when the user declines.
    void keepMineThenSaveAsksBeforeOverwriting() {
        const QString path = openTwoCards();
        f.page->addCard();
        renameOver(path, kThreeCards);
        QTRY_VERIFY(bar()->isVisible());
        f.click("keepMineButton");
        QVERIFY(!bar()->isVisible());
        QCOMPARE(f.page->state().cards.size(), std::size_t{3});
        QVERIFY(f.page->isModified());

        f.platform().answerNextConfirmation(false);
        saveAs(path);
        QCOMPARE(f.platform().confirmations.size(), std::size_t{1});
        const Confirmation& asked = f.platform().confirmations[0];
        QCOMPARE(asked.title, QStringLiteral("檔案已在磁碟上變更"));
        QCOMPARE(asked.text, QStringLiteral("「two.vcf」在這裡開啟或儲存之後已在磁碟上被變更。要"
                                            "覆寫它嗎？其他程式寫入的內容將會遺失。"));
        QCOMPARE(asked.accept, QStringLiteral("覆寫儲存"));
        QCOMPARE(readAll(path), kThreeCards);
        QVERIFY(f.page->isModified());

        f.platform().answerNextConfirmation(true);
        saveAs(path);
        QCOMPARE(f.platform().confirmations.size(), std::size_t{2});
        QVERIFY(readAll(path) != kThreeCards);
        QVERIFY(!f.page->isModified());

        // Saved over, the file is as this window wrote it: the next save asks nothing, and
        // the save's own change of the file brings no bar.
        saveAs(path);
        QCOMPARE(f.platform().confirmations.size(), std::size_t{2});
        QTest::qWait(500);
        QVERIFY(!bar()->isVisible());
    }

    // A save onto another file has nothing to lose, however the open one changed.
    void saveElsewhereAsksNothing() {
        const QString path = openTwoCards();
        writeInPlace(path, kThreeCards);
        QTRY_VERIFY(bar()->isVisible());
        const QString other = dir->filePath(QStringLiteral("other.vcf"));
        saveAs(other);
        QVERIFY(f.platform().confirmations.empty());
        QCOMPARE(readAll(other).toStdString(), buildOutputText(f.page->state().cards));
        // The document is the other file now: the old one's news is gone with it.
        QVERIFY(!bar()->isVisible());
        writeInPlace(path, kTwoCards + kTwoCards);
        QTest::qWait(500);
        QVERIFY(!bar()->isVisible());
    }

    // Reload with unsaved changes asks first: Cancel keeps them, Discard reloads.
    void reloadAsksBeforeUnsavedChangesAreLost() {
        const QString path = openTwoCards();
        f.page->addCard();
        writeInPlace(path, kThreeCards + kTwoCards);
        QTRY_VERIFY(bar()->isVisible());

        f.platform().answerNextQuestion(UnsavedAnswer::Cancel);
        f.click("reloadButton");
        QCOMPARE(f.platform().questions.size(), std::size_t{1});
        QCOMPARE(f.page->state().cards.size(), std::size_t{3});
        QVERIFY(f.page->isModified());

        writeInPlace(path, kThreeCards);
        QTRY_VERIFY(bar()->isVisible());
        f.platform().answerNextQuestion(UnsavedAnswer::Discard);
        f.click("reloadButton");
        QCOMPARE(f.platform().questions.size(), std::size_t{2});
        QCOMPARE(f.page->state().cards.size(), std::size_t{3});
        QVERIFY(!f.page->isModified());
        QVERIFY(texts(f.page->state()).back().find("N:;Cy;;;") != std::string::npos);
    }

    // What the save could not keep of the old file is shown, for a while, not as an error.
    void saveWarningsAreShown() {
        const QString path = openTwoCards();
        writerWarnings = {"Saved " + path.toStdString() + " without the group (EPERM)"};
        FileActions::setFileWriterForTesting(&warningWriter);
        saveAs(path);
        QCOMPARE(readAll(path).toStdString(), buildOutputText(f.page->state().cards));
        QVERIFY(!f.platform().showing.empty());
        const FakePlatform::Notice& notice = f.platform().showing.back();
        QCOMPARE(notice.text, QStringLiteral("已儲存「two.vcf」，但新檔案未能保留舊檔案的全部屬性："
                                             "\nSaved ") +
                                  path + QStringLiteral(" without the group (EPERM)"));
        QVERIFY(notice.ms > 0);
    }

    void failedSaveSaysWhy_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("zhTW");
        QTest::addColumn<QString>("en");
        QTest::newRow("EFBIG") << EFBIG << "檔案太大"
                               << "the file is too large";
        QTest::newRow("ENOSPC") << ENOSPC << "磁碟已滿"
                                << "the disk is full";
        QTest::newRow("EDQUOT") << EDQUOT << "磁碟已滿"
                                << "the disk is full";
        QTest::newRow("EROFS") << EROFS << "磁碟是唯讀的"
                               << "the disk is read-only";
        QTest::newRow("EACCES") << EACCES << "沒有權限"
                                << "permission denied";
        QTest::newRow("ENOENT") << ENOENT << "資料夾不存在"
                                << "the folder does not exist";
        QTest::newRow("EIO") << EIO << "讀寫時發生錯誤"
                             << "a read or write error occurred";
    }

    void failedSaveSaysWhy() {
        QFETCH(int, error);
        QFETCH(QString, zhTW);
        QFETCH(QString, en);
        const QString path = openTwoCards();
        failingErrno = error;
        FileActions::setFileWriterForTesting(&failingWriter);
        saveAs(path);
        QCOMPARE(f.platform().showing.back().text,
                 QStringLiteral("無法保存「two.vcf」:%1。").arg(zhTW));
        QCOMPARE(f.platform().showing.back().ms, 0);
        f.click("languageLabel");
        saveAs(path);
        QCOMPARE(f.platform().showing.back().text,
                 QStringLiteral("Could not save “two.vcf”: %1.").arg(en));
        QCOMPARE(readAll(path), kTwoCards);
    }
};

QTEST_MAIN(FileOnDiskTest)
#include "file_on_disk_test.moc"
