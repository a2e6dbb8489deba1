// The notices of the spreadsheet import: a success says how many cards were made and how many
// empty rows were left out and goes after a while; a failure names the file and the reason,
// stays until dismissed, and leaves the open document as it was.
#include <QTemporaryDir>
#include <QTest>

#include "list/list_card_view.h"
#include "window_test_support.h"

using namespace qf;
using namespace qf::testing;

namespace {

// The one card that each failure case opens first, so that a failed import can be checked against
// a document that was already loaded.
const QByteArray kOneCard = "BEGIN:VCARD\nVERSION:2.1\nN:;Old;;;\nFN:Old\nEND:VCARD\n";

}  // namespace

class ImportNoticeTest : public QObject {
    Q_OBJECT

  private:
    AppFixture f;
    // One temporary folder serves every test function in this object. Files with the same name,
    // such as people.csv, are written again by each case that uses them.
    QTemporaryDir dir;

    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        writeAll(path, bytes);
        return path;
    }
    // QVERIFY inside a helper only returns from the helper, so a failed drop still lets the
    // calling test run on to its next checks.
    void drop(const QString& path) { QVERIFY(FileDrag(f.find("dropArea"), {path}).enterAndDrop()); }

  private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void successCountsCardsAndSkippedRows_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no empty rows") << QByteArray("名字,手機\nA,1\nB,2\n") << 2
                                       << QStringLiteral("「people.csv」：已匯入 2 筆聯絡人");
        // The third column has an empty title. Rows two and three have no name or phone, only a
        // value under that untitled column, so they count as empty: one card is made and two rows
        // are skipped.
        QTest::newRow("trailing empty rows")
            << QByteArray("名字,手機,\nA,1,\n,,y\n,,z\n") << 1
            << QStringLiteral("「people.csv」：已匯入 1 筆聯絡人，略過 2 個空白列");
    }

    void successCountsCardsAndSkippedRows() {
        QFETCH(QByteArray, csv);
        QFETCH(int, cards);
        QFETCH(QString, notice);
        drop(file(QStringLiteral("people.csv"), csv));
        QCOMPARE(f.page->state().cards.size(), std::size_t(cards));
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        QCOMPARE(f.platform().showing[0].text, notice);
        // A positive time means the notice closes by itself; the failures below expect 0, the
        // notice that stays.
        QVERIFY(f.platform().showing[0].ms > 0);
    }

    void failureNamesFileAndReasonAndChangesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a workbook") << "list.xlsx" << QByteArray("名字,手機\nA,1\n")
                                        << QStringLiteral("這不是 .xlsx 活頁簿，也不是 CSV 檔案");
        // This case passes the eight header bytes followed by zero padding;
        // noticeFollowsTheLanguage sends the eight bytes alone.
        QTest::newRow("old xls") << "list.xls"
                                 << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                        QByteArray(504, '\0')
                                 << QStringLiteral(
                                        "這是舊版 .xls 活頁簿：請在試算表程式中開啟並另存為 .xlsx");
        QTest::newRow("only a title row") << "people.csv" << QByteArray("名字,手機\n")
                                          << QStringLiteral("工作表的標題列下方沒有含資料的列");
        QTest::newRow("damaged") << "people.csv" << QByteArray("名字\n\"A\n")
                                 << QStringLiteral("檔案已損毀");
        // The notice names the titles found and those it does not know.
        QTest::newRow("no known titles")
            << "people.csv" << QByteArray("x,y\n1,2\n")
            << QStringLiteral(
                   "沒有任何欄位標題對應到聯絡人的欄位（找到的標題：x、y；無法辨識：x、y）");
    }

    void failureNamesFileAndReasonAndChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString vcf = file(QStringLiteral("old.vcf"), kOneCard);
        drop(vcf);
        const MyHomePageState& state = f.page->state();
        QCOMPARE(state.cards.size(), std::size_t{1});
        // This raw pointer is kept across the failed import. The checks after the drop require
        // that very card object to survive unchanged, not just an equal copy of it.
        const Svcard* before = state.cards.front().get();
        const std::string text = before->rawText();

        drop(file(name, bytes));
        QCOMPARE(before->rawText(), text);
        QCOMPARE(state.cards.size(), std::size_t{1});
        QCOMPARE(state.cards.front().get(), before);
        // The document still names the vCard file, so a failed spreadsheet never takes over the
        // save path.
        QCOMPARE(state.filePath, vcf.toStdString());
        QVERIFY(f.find("loadedLayout")->isVisible());
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        // The whole sentence is built from the file's bare name and the row's reason, in the
        // window's starting language, Traditional Chinese.
        QCOMPARE(f.platform().showing[0].text,
                 QStringLiteral("無法匯入「%1」：%2。").arg(name, reason));
        QCOMPARE(f.platform().showing[0].ms, 0);
    }

    void noticeFollowsTheLanguage() {
        // Each tap moves to the next language, so two taps lead from Traditional Chinese through
        // English to Simplified Chinese.
        f.page->tapLanguage();  // Traditional Chinese to English
        drop(file(QStringLiteral("list.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        QCOMPARE(f.platform().showing[0].text,
                 QStringLiteral(
                     "Could not import \u201Clist.xls\u201D: it is an old .xls workbook: open "
                     "it in your spreadsheet program and save it as .xlsx."));
        f.page->tapLanguage();  // to Simplified Chinese
        // The titles are in Simplified Chinese here, so they are matched in that script.
        drop(file(QStringLiteral("people.csv"), QByteArray("姓名,手机\nA,1\n,\n")));
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        QCOMPARE(f.platform().showing[0].text, QStringLiteral("“people.csv”：已导入 1 个联系人"));
    }

    void unreadableSpreadsheetSaysSo() {
        // The path is read as a spreadsheet only by its extension. The notice must still name the
        // file even though it cannot be read.
        drop(QStringLiteral("/nonexistent/list.xlsx"));
        QCOMPARE(f.platform().showing.size(), std::size_t{1});
        QVERIFY(f.platform().showing[0].text.contains(QStringLiteral("list.xlsx")));
        QCOMPARE(f.platform().showing[0].ms, 0);
        // With nothing opened before it, the window stays unloaded after the failure.
        QVERIFY(!f.page->state().isLoaded());
    }
};

QTEST_MAIN(ImportNoticeTest)
#include "import_notice_test.moc"
