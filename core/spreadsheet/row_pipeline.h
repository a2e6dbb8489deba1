// A sink that hands a sheet's rows on to another sink on a second thread, so that reading
// the sheet and using its rows (building cards) take two cores. Rows go over in batches;
// the other sink sees every row in order, as if it were called directly.
//
// A failure thrown by the other sink comes back on the reading thread: from the next row(),
// restart() or finish(). It concerns an earlier row than any failure of the reading after
// it, so a caller whose reading failed calls finish() first, and its failure counts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "spreadsheet/xlsx_reader.h"

namespace qf {

class RowPipeline : public xlsx::RowSink {
  public:
    explicit RowPipeline(xlsx::RowSink& target, std::size_t batchRows = 8192);
    // Stops the second thread; rows not yet handed on are dropped.
    ~RowPipeline() override;
    RowPipeline(const RowPipeline&) = delete;
    RowPipeline& operator=(const RowPipeline&) = delete;

    void row(xlsx::SheetRow cells) override;
    // Waits until the other sink has every row so far, then restarts it.
    void restart() override;
    // Waits until the other sink has every row; rethrows its failure.
    void finish();

  private:
    struct Batch {
        std::vector<xlsx::SheetCell> cells;
        std::vector<std::size_t> ends;  // of each row in cells
        void clear() {
            cells.clear();
            ends.clear();
        }
    };

    void run();
    // Hands the batch being filled on, once the second thread is free.
    void handOn();
    // Waits until the second thread is free; rethrows its failure.
    void waitIdle(std::unique_lock<std::mutex>& lock);

    xlsx::RowSink& target_;
    std::size_t batchRows_;
    Batch filling_, working_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool pending_ = false;  // working_ holds rows for the second thread
    bool stop_ = false;
    std::exception_ptr failure_;
    bool threaded_ = true;  // false when no thread could be started: rows go over directly
    std::thread worker_;
};

}  // namespace qf
