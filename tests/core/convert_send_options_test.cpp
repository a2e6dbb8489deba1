// quillfold-convert --send's command line, run as a separate process: what it refuses before
// it serves anything, and what a build without the network features answers. Serving itself
// is asked by curl in tests/net/convert_send.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/run_converter.h"
#include "../support/temp_folder.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

using Outcome = testing::ConvertOutcome;
using testing::readWholeFile;
using testing::writeWholeFile;

// Before each test, writes a one-card in.vcf into a fresh temporary folder and runs the converter
// there.
class ConvertSend : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ofstream(dir_ / "in.vcf", std::ios::binary)
            << "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nEND:VCARD\n";
    }

    Outcome convert(const std::vector<std::string>& args) const {
        return testing::runConverter(args, dir_);
    }

    testing::TempFolder folder_{"quillfold-send"};
    const fs::path& dir_ = folder_.path();
    // Declared after folder_ and dir_, which it is built from, since members are initialised in
    // declaration order.
    const std::string in_ = (dir_ / "in.vcf").string();
};

// Each is refused before anything listens: 2 with the usage line for a command line of the
// wrong shape, 1 with one line naming the fault for a bad value.
TEST_F(ConvertSend, BadCommandLinesAreRefusedBeforeServing) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    };
    // Code 2 is for a shape the converter refuses: --send without exactly one input, --send
    // together with --list or --duplicates, or --bind and --port without --send. Code 1 is for
    // values out of range or missing, including "80x" given in the "=" form and time limits of 0
    // and 601.
    const std::vector<Case> cases = {
        {{"--send"}, 2, "usage:"},
        {{"--send", in_, in_}, 2, "usage:"},
        {{"--send", "--list", in_}, 2, "usage:"},
        {{"--send", "--duplicates", in_}, 2, "usage:"},
        {{"--bind", "127.0.0.1", in_, in_}, 2, "usage:"},
        {{"--port", "8080", "--list", in_}, 2, "usage:"},
        {{"--send", in_, "--bind"}, 1, "--bind needs an ADDRESS"},
        {{"--send", in_, "--port", "0"}, 1, "--port needs a number from 1 to 65535"},
        {{"--send", in_, "--port", "65536"}, 1, "--port needs a number"},
        {{"--send", in_, "--port=80x"}, 1, "--port needs a number"},
        {{"--send", in_, "--port"}, 1, "--port needs a number"},
        {{"--send", in_, "--time-limit", "601"}, 1, "--time-limit needs a number of seconds"},
        {{"--send", in_, "--time-limit=0"}, 1, "--time-limit needs a number of seconds"},
    };
    for (const Case& c : cases) {
        const Outcome run = convert(c.args);
        // The last argument identifies the failing case in the message.
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back() << ": " << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Exactly one line on the error stream, whichever way the command line is refused.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(ConvertSend, ABadAddressOrInputFailsInOneLine) {
    if (!QUILLFOLD_WITH_NETWORK) GTEST_SKIP() << "this build has no network features";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // A host name is refused as not being an IP address, and the IPv4 and IPv6 wildcard addresses
    // are refused with a message naming every interface. A missing input is reported by its file
    // name.
    const std::vector<Case> cases = {
        {{"--send", in_, "--bind", "my-computer"}, "Not an IP address: my-computer"},
        {{"--send", in_, "--bind", "0.0.0.0"}, "every interface"},
        {{"--send", in_, "--bind", "::"}, "every interface"},
        {{"--send", (dir_ / "missing.vcf").string(), "--bind", "127.0.0.1"}, "missing.vcf"},
    };
    for (const Case& c : cases) {
        const Outcome run = convert(c.args);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

// A build without the network features says so before it reads the input.
TEST_F(ConvertSend, SendMissingFromTheBuildIsAFailure) {
    if (QUILLFOLD_WITH_NETWORK) GTEST_SKIP() << "this build has the network features";
    // The third case shows that even a missing input gets the same message, not a file error.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--send", in_},
             {"--send", in_, "--bind", "127.0.0.1", "--port", "8080"},
             {"--send", (dir_ / "missing.vcf").string()}}) {
        const Outcome run = convert(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(
            run.err.starts_with("quillfold-convert: --send is not available in this "
                                "build (it was built without the network features)"))
            << run.err;
        // Only one line on the error stream, however many arguments follow.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
}  // namespace qf
