// quillfold-convert with an address book on a real Radicale: download into any output kind,
// upload by UID with the versions remembered from the download, --mirror, --force and
// --write-uids.
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../support/run_process.h"
#include "../../support/temp_folder.h"
#include "radicale_server.h"
#include "raw_http.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using testing::RadicaleServer;
using testing::vcard;

// Reads the whole file as bytes. A file that cannot be opened reads as an empty string, so
// convert() still returns an Outcome when the program wrote nothing.
std::string get(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes the bytes with no line-end translation and replaces any earlier content. The temporary
// stream closes at the end of the statement, so the file is complete before the next convert()
// reads it.
void put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The search resumes one character after each match, so overlapping matches count too. For
// example, "aa" occurs twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The search resumes after the inserted text, so a replacement that contains from is not matched
// again. For example, replacing "a" by "aa" in "a" gives "aa" and stops. A from of "Card 1" would
// also match "Card 10", which these books never hold.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// exitCode stays -1 when the process could not be started; out and err hold whatever the program
// printed.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class ConvertAddressBook : public ::testing::Test {
  protected:
    // One Radicale serves every test of the suite. When it is not installed, server_ stays null
    // and SetUp skips each test. A failed start is reported with the server's log.
    static void SetUpTestSuite() {
        if (!RadicaleServer::available()) return;
        server_ = new RadicaleServer;
        if (!server_->start()) ADD_FAILURE() << server_->log().toStdString();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // The variables set here are inherited by the converter started in convert(). The
    // wrong-password test overrides QUILLFOLD_PASSWORD for its own run only.
    void SetUp() override {
        if (server_ == nullptr) GTEST_SKIP() << "Radicale is not installed (scripts/setup)";
        // The records of downloads go to a cache folder of this test's own.
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((folder_.path() / "cache").string()));
        qputenv("QUILLFOLD_PASSWORD", "secret");
    }
    // Removes both variables so they do not reach later tests in the same process, including the
    // value the wrong-password test set.
    void TearDown() override {
        qunsetenv("XDG_CACHE_HOME");
        qunsetenv("QUILLFOLD_PASSWORD");
    }

    // Each call sends the child's stdout and stderr to the same two files in the test folder and
    // reads them back, so a run overwrites the output of the previous one.
    Outcome convert(const std::vector<std::string>& args) {
        const fs::path out = folder_.path() / "stdout";
        const fs::path err = folder_.path() / "stderr";
        const testing::ProcessResult result =
            testing::runProcess(QUILLFOLD_CONVERT_EXE, args, out.string(), err.string());
        return {result.started ? result.exitCode : -1, get(out), get(err)};
    }

    // alice's address book name, holding cards c0 .. c(count-1) named "Card i".
    std::string book(const std::string& name, int count) {
        // The display name is the book's own name. Each test uses a book name of its own, so books
        // on the shared server never clash.
        server_->makeBook("alice", name, name);
        for (int i = 0; i < count; ++i) {
            const std::string uid = "c" + std::to_string(i);
            server_->putCard("alice", name, uid + ".vcf", vcard(uid, "Card " + std::to_string(i)));
        }
        // Returns the book's URL. Cards live at uid + ".vcf", which is what stored() and the
        // upload tests look up.
        return server_->book("alice", name).toString().toStdString();
    }

    // Gives "(none)" for a card the server does not hold, so tests can compare against that text.
    std::string stored(const std::string& book, const std::string& name) {
        return server_->storedCard("alice", book, name).value_or("(none)");
    }

    fs::path file(const std::string& name) const { return folder_.path() / name; }

    // This pointer is shared by all tests. folder_ is made anew for each test, so each one has its
    // own cache of download records.
    static RadicaleServer* server_;
    testing::TempFolder folder_{"quillfold-convert-carddav"};
};

RadicaleServer* ConvertAddressBook::server_ = nullptr;

// Downloads three cards to .vcf and .csv and lists them. Then the server root is used, first with
// one address book and then with two.
TEST_F(ConvertAddressBook, DownloadWritesAnyOutputKindAndRemembersVersionsOutsideTheCards) {
    const std::string url = book("download", 3);
    const Outcome run = convert({"--user", "alice", url, file("cards.vcf").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = get(file("cards.vcf"));
    EXPECT_EQ(count(text, "BEGIN:VCARD"), 3U);
    for (const char* uid : {"UID:c0", "UID:c1", "UID:c2"})
        EXPECT_NE(text.find(uid), std::string::npos);
    EXPECT_EQ(text.find("X-"), std::string::npos) << "nothing of the server's is put in the cards";

    const fs::path records = folder_.path() / "cache" / "quillfold" / "carddav";
    ASSERT_TRUE(fs::is_directory(records));
    // A single download leaves exactly one record file.
    const std::vector<fs::directory_entry> entries(fs::directory_iterator(records), {});
    ASSERT_EQ(entries.size(), 1U);
    const std::string record = get(entries[0].path());
    EXPECT_NE(record.find("/alice/download/c1.vcf"), std::string::npos);
    EXPECT_EQ(record.find("Card 1"), std::string::npos) << "the record holds no card's text";
    // The record must not be readable by other users.
    EXPECT_EQ(fs::status(entries[0].path()).permissions() & fs::perms::others_read,
              fs::perms::none);

    const Outcome csv = convert({"--user", "alice", url, file("cards.csv").string()});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_NE(get(file("cards.csv")).find("Card 2"), std::string::npos);
    const Outcome listed = convert({"--user", "alice", "--list", url});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // --list prints one line per card: three cards give three line feeds.
    EXPECT_EQ(count(listed.out, "\n"), 3U);

    // A server's address leads to the user's one address book; of several, the user names one.
    const std::string root = server_->root().toString().toStdString();
    // "-" as the output sends the cards to stdout, which is read here from fromRoot.out.
    const Outcome fromRoot = convert({"--user", "alice", root, "-"});
    ASSERT_EQ(fromRoot.exitCode, 0) << fromRoot.err;
    EXPECT_EQ(count(fromRoot.out, "BEGIN:VCARD"), 3U);
    // An empty second book is enough to make the root ambiguous. The error names it.
    book("second", 0);
    const Outcome ambiguous = convert({"--user", "alice", root, "-"});
    EXPECT_EQ(ambiguous.exitCode, 1);
    EXPECT_NE(ambiguous.err.find("several address books"), std::string::npos) << ambiguous.err;
    EXPECT_NE(ambiguous.err.find("/alice/second/"), std::string::npos) << ambiguous.err;
}

// Only c1 is edited. c0's stored text is captured first, to show that the upload does not rewrite
// it.
TEST_F(ConvertAddressBook, TheUsualRoundSendsOnlyWhatChanged) {
    const std::string url = book("round", 3);
    ASSERT_EQ(convert({"--user", "alice", url, file("round.vcf").string()}).exitCode, 0);
    const std::string untouched = stored("round", "c0.vcf");
    std::string text = get(file("round.vcf"));
    replaceAll(text, "Card 1", "Card One");
    put(file("round.vcf"), text);

    const Outcome up = convert({"--user", "alice", file("round.vcf").string(), url});
    ASSERT_EQ(up.exitCode, 0) << up.err;
    EXPECT_NE(up.out.find("0 new, 1 changed, 0 deleted, 2 unchanged, 0 not sent"),
              std::string::npos)
        << up.out;
    EXPECT_NE(stored("round", "c1.vcf").find("Card One"), std::string::npos);
    EXPECT_EQ(stored("round", "c0.vcf"), untouched);

    // Uploading the same file a second time sends nothing: all three cards count as unchanged.
    const Outcome again = convert({"--user", "alice", file("round.vcf").string(), url});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("0 new, 0 changed, 0 deleted, 3 unchanged"), std::string::npos)
        << again.out;
}

// After the download, c0 and c1 are changed through raw PUTs that bypass the converter, so their
// remembered versions no longer match. Locally c1 and c2 are edited. c1 is refused, c0 is not
// reported because only the server changed it, and c2 still goes up. The run still ends with exit
// code 1.
TEST_F(ConvertAddressBook, ACardChangedOnTheServerSinceTheDownloadIsRefused) {
    const std::string url = book("refused", 3);
    ASSERT_EQ(convert({"--user", "alice", url, file("mine.vcf").string()}).exitCode, 0);
    // Someone else changes c1 and c0 after the download.
    const QUrl base = server_->book("alice", "refused");
    // A status below 300 means the out-of-band PUT was accepted.
    ASSERT_LT(
        testing::rawRequest("PUT", base.resolved(QUrl("c1.vcf")), vcard("c1", "Their Name")).status,
        300);
    ASSERT_LT(
        testing::rawRequest("PUT", base.resolved(QUrl("c0.vcf")), vcard("c0", "Their Zero")).status,
        300);
    std::string text = get(file("mine.vcf"));
    replaceAll(text, "Card 1", "My Name");
    replaceAll(text, "Card 2", "My Two");
    put(file("mine.vcf"), text);
    const std::string before = get(file("mine.vcf"));

    const Outcome up = convert({"--user", "alice", file("mine.vcf").string(), url});
    EXPECT_EQ(up.exitCode, 1);
    EXPECT_NE(up.err.find("(UID c1): changed on the server since the download"), std::string::npos)
        << up.err;
    EXPECT_EQ(up.err.find("UID c0"), std::string::npos) << "c0 was changed there only: " << up.err;
    EXPECT_NE(stored("refused", "c1.vcf").find("Their Name"), std::string::npos);
    EXPECT_NE(stored("refused", "c0.vcf").find("Their Zero"), std::string::npos);
    EXPECT_NE(stored("refused", "c2.vcf").find("My Two"), std::string::npos)
        << "the others still go";
    EXPECT_EQ(get(file("mine.vcf")), before) << "the file is left as it was";
}

// No download was made into this folder, so there are no remembered versions. c0 is written with
// LF line ends and a different name. c1 is written with CRLF and the same name, and counts as
// equal. The error numbers cards by their place in the file from 1, hence "card 1 (UID c0)".
TEST_F(ConvertAddressBook, WithoutARecordOnlyForceReplacesOtherContent) {
    const std::string url = book("force", 2);
    put(file("other.vcf"),
        "BEGIN:VCARD\nVERSION:3.0\nUID:c0\nFN:Different\nN:;Different;;;\nEND:VCARD\n" +
            std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c1\r\nFN:Card 1\r\nN:;Card "
                        "1;;;\r\nEND:VCARD\r\n"));
    const std::string before = stored("force", "c0.vcf");
    const Outcome refused = convert({"--user", "alice", file("other.vcf").string(), url});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("card 1 (UID c0): the server holds this UID with other content"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find("UID c1"), std::string::npos) << "equal as cards: " << refused.err;
    EXPECT_EQ(stored("force", "c0.vcf"), before);

    // --force replaces c0 even without a record.
    const Outcome forced = convert({"--user", "alice", "--force", file("other.vcf").string(), url});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(stored("force", "c0.vcf").find("Different"), std::string::npos);
}

// The card has no UID. It is uploaded as new, and the file is left byte for byte as it was unless
// --write-uids is given.
TEST_F(ConvertAddressBook, NewCardsGetUidsWrittenBackOnlyWhenAsked) {
    const std::string url = book("uids", 0);
    const std::string original =
        "BEGIN:VCARD\nVERSION:3.0\nFN:Nobody Yet\nN:;Nobody Yet;;;\nEND:VCARD\n";
    put(file("new.vcf"), original);
    const Outcome first = convert({"--user", "alice", file("new.vcf").string(), url});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("1 new"), std::string::npos) << first.out;
    EXPECT_EQ(get(file("new.vcf")), original);
    const fs::path folder = server_->folderOf("alice", "uids");
    // Counts the .vcf files in the book's storage folder on disk, so each stored card counts once.
    const auto vcfs = [&] {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            n += entry.path().extension() == ".vcf";
        return n;
    };
    EXPECT_EQ(vcfs(), 1U);

    put(file("kept.vcf"), original);
    const Outcome written =
        convert({"--user", "alice", "--write-uids", file("kept.vcf").string(), url});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const std::string withUid = get(file("kept.vcf"));
    ASSERT_NE(withUid.find("\nUID:"), std::string::npos) << withUid;
    // Takes the 36 characters after "UID:" as the UID. The server stores the card as that UID plus
    // ".vcf".
    const std::string uid = withUid.substr(withUid.find("\nUID:") + 5, 36);
    EXPECT_NE(server_->storedCard("alice", "uids", uid + ".vcf"), std::nullopt);
    // The first upload had no UID written back, so its card stays on the server as well: two
    // files.
    EXPECT_EQ(vcfs(), 2U);
    // With the UID now in the file, a rerun matches the stored card and adds nothing.
    const Outcome again = convert({"--user", "alice", file("kept.vcf").string(), url});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("0 new, 0 changed, 0 deleted, 1 unchanged"), std::string::npos)
        << again.out;
    EXPECT_EQ(vcfs(), 2U);
}

// Removes c2's block from a downloaded file and uploads it with and without --mirror.
TEST_F(ConvertAddressBook, MirrorDeletesWhatTheFileDoesNotHold) {
    const std::string url = book("mirror", 3);
    ASSERT_EQ(convert({"--user", "alice", url, file("some.vcf").string()}).exitCode, 0);
    std::string text = get(file("some.vcf"));
    const std::size_t c2 = text.find("UID:c2");
    ASSERT_NE(c2, std::string::npos);
    // The block runs from the BEGIN before "UID:c2" to the next BEGIN. When c2 is the last card,
    // it runs to the end of the text.
    const std::size_t begin = text.rfind("BEGIN:VCARD", c2);
    const std::size_t end = text.find("BEGIN:VCARD", c2);
    text.erase(begin, end == std::string::npos ? std::string::npos : end - begin);
    put(file("some.vcf"), text);

    const Outcome kept = convert({"--user", "alice", file("some.vcf").string(), url});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_NE(stored("mirror", "c2.vcf"), "(none)") << "without --mirror it stays";
    const Outcome mirrored =
        convert({"--user", "alice", "--mirror", file("some.vcf").string(), url});
    ASSERT_EQ(mirrored.exitCode, 0) << mirrored.err;
    EXPECT_NE(mirrored.out.find("1 deleted"), std::string::npos) << mirrored.out;
    EXPECT_EQ(stored("mirror", "c2.vcf"), "(none)");
    EXPECT_NE(stored("mirror", "c1.vcf"), "(none)");
}

// A wrong password fails both download and upload with exit code 1. No output file is created, no
// card is stored, and the password text appears in neither stream.
TEST_F(ConvertAddressBook, AWrongPasswordIsSaidAndNeverPrinted) {
    const std::string url = book("password", 1);
    qputenv("QUILLFOLD_PASSWORD", "wrong-pass-1234");
    const Outcome down = convert({"--user", "alice", url, file("none.vcf").string()});
    EXPECT_EQ(down.exitCode, 1);
    EXPECT_NE(down.err.find("refused the user name or password"), std::string::npos) << down.err;
    EXPECT_FALSE(fs::exists(file("none.vcf")));
    put(file("up.vcf"), vcard("p1", "Pat"));
    const Outcome up = convert({"--user", "alice", file("up.vcf").string(), url});
    EXPECT_EQ(up.exitCode, 1);
    for (const Outcome& run : {down, up}) {
        EXPECT_EQ(run.err.find("wrong-pass-1234"), std::string::npos);
        EXPECT_EQ(run.out.find("wrong-pass-1234"), std::string::npos);
    }
    EXPECT_EQ(stored("password", "p1.vcf"), "(none)");
}

// Each case misuses options and must end with exit code 1 and an error naming the rule: --mirror
// or --user between two files, --mirror on a download, and two URLs.
TEST_F(ConvertAddressBook, AddressBookOptionsNeedAnAddress) {
    put(file("a.vcf"), vcard("a", "A"));
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--mirror", file("a.vcf").string(), file("b.vcf").string()}, "for an address book URL"},
        {{"--user", "x", file("a.vcf").string(), file("b.vcf").string()},
         "for an address book URL"},
        {{"--mirror", "http://127.0.0.1:1/a/", file("b.vcf").string()}, "are for an upload"},
        {{"http://127.0.0.1:1/a/", "http://127.0.0.1:1/b/"}, "Give a file on one side"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome run = convert(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace qf
