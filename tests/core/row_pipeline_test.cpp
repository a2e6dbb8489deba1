// Rows handed on to another sink on a second thread: every row arrives in order across batch
// boundaries, a restart reaches the other sink after the rows before it, and the other sink's
// failure comes back on the reading thread, before a failure of the reading after it.
#include "spreadsheet/row_pipeline.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "document/my_home_page_state.h"
#include "log.h"
#include "workbook_fixtures.h"

namespace qf {
namespace {

using namespace qf::testing_fixtures;

// Writes down what it receives: "r<row>:<cells>" per row, "restart" per restart; throws at
// the row numbered failAt.
struct Recorder : xlsx::RowSink {
    std::vector<std::string> seen;
    std::uint32_t failAt = 0;
    void row(xlsx::SheetRow cells) override {
        if (cells.front().row == failAt) throw std::runtime_error("row " + std::to_string(failAt));
        std::string text = "r" + std::to_string(cells.front().row) + ":";
        for (const xlsx::SheetCell& cell : cells) text += cell.cell.textValue();
        seen.push_back(text);
    }
    void restart() override { seen.push_back("restart"); }
};

std::vector<xlsx::SheetCell> rowOf(std::uint32_t number, const std::vector<std::string>& texts) {
    std::vector<xlsx::SheetCell> cells;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        xlsx::SheetCell cell;
        cell.row = number;
        cell.column = static_cast<std::uint32_t>(i + 1);
        cell.cell.kind = xlsx::CellKind::text;
        cell.cell.text = texts[i];
        cells.push_back(cell);
    }
    return cells;
}

TEST(RowPipeline, RowsArriveInOrderAcrossBatches) {
    for (const std::size_t batch : {1u, 2u, 3u, 1000u}) {
        SCOPED_TRACE(batch);
        Recorder target;
        std::vector<std::string> expected;
        {
            RowPipeline pipeline(target, batch);
            for (std::uint32_t r = 1; r <= 7; ++r) {
                const std::string a = "a" + std::to_string(r), b = std::string(40, 'b');
                pipeline.row(rowOf(r, {a, b}));
                expected.push_back("r" + std::to_string(r) + ":" + a + b);
                if (r == 4) {
                    pipeline.restart();
                    expected.push_back("restart");
                }
            }
            pipeline.finish();
        }
        EXPECT_EQ(target.seen, expected);
    }
}

TEST(RowPipeline, FailureOfTheOtherSinkComesBack) {
    for (const std::size_t batch : {1u, 4u}) {
        SCOPED_TRACE(batch);
        Recorder target;
        target.failAt = 3;
        RowPipeline pipeline(target, batch);
        std::string failure;
        try {
            for (std::uint32_t r = 1; r <= 9; ++r) pipeline.row(rowOf(r, {"x"}));
            pipeline.finish();
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, "row 3");
        EXPECT_EQ(target.seen, (std::vector<std::string>{"r1:x", "r2:x"}));
        // Asked again, the same failure.
        EXPECT_THROW(pipeline.finish(), std::runtime_error);
    }
}

// In the import: text that is no UTF-8 in an early row fails it with that failure, though
// the sheet's XML breaks later on and that row's card is built on the second thread.
TEST(RowPipeline, EarlierCardFailureBeforeLaterReadingFailure) {
    HandWorkbook book;
    book.sheetData = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>名字</t></is></c></row>)"
                     R"(<row r="2"><c r="A2" t="inlineStr"><is><t>)"
                     "\xFF"
                     R"(</t></is></c></row>)";
    for (int r = 3; r < 3000; ++r) {
        book.sheetData += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                          "\" t=\"inlineStr\"><is><t>N</t></is></c></row>";
    }
    book.sheetData += "<row r=\"3000\"><c r=\"A3000\"><v>&bad;</v></c></row>";
    log::Capture quiet;
    MyHomePageState document;
    const ImportResult result = document.openExcel(book.bytes());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.problem, ImportProblem::damaged);
    EXPECT_NE(result.message.find("invalid UTF-8"), std::string::npos) << result.message;

    // Without the early failure the reading's own failure counts.
    book.sheetData.replace(book.sheetData.find("\xFF"), 1, "A");
    const ImportResult later = document.openExcel(book.bytes());
    EXPECT_FALSE(later.ok);
    EXPECT_NE(later.message.find("Unknown reference &bad;"), std::string::npos) << later.message;
}

}  // namespace
}  // namespace qf
