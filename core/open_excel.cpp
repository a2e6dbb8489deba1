/*
 * Clears the file text first, so any call leaves it empty; no bytes succeeds, and any bytes fail
 * with a logged message.
 */
#include "log.h"
#include "my_home_page_state.h"

namespace qf {

Status MyHomePageState::openExcel(std::optional<std::string_view> bytes) {
    setFileText(std::string());
    if (!bytes) return Status::success();
    Status failed = Status::failure("Spreadsheet import is not available in this build");
    log::write(failed.message);
    return failed;
}

}  // namespace qf
