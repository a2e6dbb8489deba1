// Reads a stream on a thread of its own, a bounded number of pieces ahead of the one who
// takes them: inflating a workbook part goes on while the part already inflated is parsed,
// and no more than those pieces are ever held.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "spreadsheet/xml_pull_parser.h"

namespace qf::xlsx {

class ReadAhead final : public XmlSource {
  public:
    // Fills up to size bytes and returns how many; 0 only at the end. Whatever it throws is
    // thrown again by read() once the pieces before it have been taken.
    using Fill = std::function<std::size_t(char* into, std::size_t size)>;

    // Starts reading at once. Without a thread to be had it reads on the caller's, as read()
    // is called.
    ReadAhead(Fill fill, std::size_t pieceSize, std::size_t piecesAhead);
    // Stops the reading thread (a piece it is filling is finished first).
    ~ReadAhead() override;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    std::size_t read(char* into, std::size_t size) override;

    // Reads and drops everything that is left, so that a failure of the stream further on
    // is thrown here.
    void drain();

  private:
    void run();

    Fill fill_;
    const std::size_t pieceSize_;
    const std::size_t piecesAhead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    struct Piece {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    std::deque<Piece> pieces_;  // filled, not yet taken; the front one partly taken
    std::size_t taken_ = 0;     // bytes of the front piece already handed out
    std::vector<std::unique_ptr<char[]>> spare_;  // taken pieces' storage, to be filled again
    bool ended_ = false;  // the filling thread is done (at the end or failed)
    bool stopping_ = false;
    std::exception_ptr failure_;
    bool ownThread_ = false;
    std::thread thread_;
};

}  // namespace qf::xlsx
