// quillfold-convert run as the core tests run it (QUILLFOLD_CONVERT_EXE names the program):
// its exit code and what it wrote to standard output and standard error.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "whole_file.h"

namespace qf::testing {

struct ConvertOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the converter with args; its output passes through files in folder, which are removed
// afterwards. Standard output goes to stdoutDevice instead when one is named (and is not
// collected).
inline ConvertOutcome runConverter(const std::vector<std::string>& args,
                                   const std::filesystem::path& folder,
                                   const std::string& stdoutDevice = {}) {
    const std::string outPath = stdoutDevice.empty() ? (folder / ".stdout").string() : stdoutDevice;
    const std::string errPath = (folder / ".stderr").string();
    ConvertOutcome run;
    const ProcessResult process = runProcess(QUILLFOLD_CONVERT_EXE, args, outPath, errPath);
    EXPECT_TRUE(process.started) << "cannot start " << QUILLFOLD_CONVERT_EXE;
    if (!process.started) return run;
    run.exitCode = process.exitCode;
    if (stdoutDevice.empty()) {
        run.out = readWholeFile(outPath);
        std::filesystem::remove(outPath);
    }
    run.err = readWholeFile(errPath);
    std::filesystem::remove(errPath);
    return run;
}

}  // namespace qf::testing
