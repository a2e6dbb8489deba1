// A real Radicale CardDAV server for the tests: started on 127.0.0.1 and a free port with a
// temporary storage folder and a plain htpasswd file (alice:secret, bob:hunter2), stopped
// when the object goes. Address books and cards are laid straight into its storage, which
// the tests also read to see what reached the server. The storage goes to /dev/shm where
// there is one: Radicale syncs every file it writes, which on a disk costs it some 25 s for
// the first listing of 1,000 cards and on a memory file system nothing.
#pragma once

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "../../support/temp_folder.h"

#ifdef __linux__
#include <sys/prctl.h>
#include <csignal>
#endif

namespace qf::testing {

inline constexpr const char* kRadicale = "/usr/bin/radicale";

class RadicaleServer {
  public:
    RadicaleServer() : folder_("quillfold-radicale") {
        namespace fs = std::filesystem;
        writeUsers();
        storage_ = folder_.path() / "storage";
        if (fs::is_directory("/dev/shm")) {
            storage_ = fs::path("/dev/shm") / folder_.path().filename();
            ownStorage_ = true;
        }
        fs::create_directories(storage_ / "collection-root");
    }
    ~RadicaleServer() {
        stop();
        std::error_code ignored;
        if (ownStorage_) std::filesystem::remove_all(storage_, ignored);
    }
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    static bool available() { return std::filesystem::exists(kRadicale); }

    // From the next start on, serves https:// with this certificate and key (PEM files).
    void useTls(const std::filesystem::path& certificate, const std::filesystem::path& key) {
        certificate_ = certificate;
        key_ = key;
    }

    // Starts the server and waits until it accepts connections; false when it does not come
    // up (the reason in log()). Started again, it keeps its port.
    bool start() {
        if (port_ == 0) port_ = freePort();
        const std::filesystem::path config = folder_.path() / "config";
        std::ofstream(config) << "[server]\nhosts = 127.0.0.1:" << port_ << tlsConfig()
                              << "\n[auth]\ntype = htpasswd\nhtpasswd_filename = "
                              << (folder_.path() / "users").string()
                              << "\nhtpasswd_encryption = plain\n"
                                 "[storage]\nfilesystem_folder = "
                              << storage_.string()
                              << "\n[rights]\ntype = owner_only\n"
                                 "[logging]\nlevel = warning\nmask_passwords = True\n";
        process_.setProcessChannelMode(QProcess::MergedChannels);
#ifdef __linux__
        // A test that crashes takes its server with it.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        process_.start(QString::fromLatin1(kRadicale),
                       {QStringLiteral("--config"), QString::fromStdString(config.string())});
        if (!process_.waitForStarted(10000)) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (process_.state() != QProcess::Running) return false;
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), port_);
            if (probe.waitForConnected(200)) return true;
            QThread::msleep(50);
        }
        return false;
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }

    QString log() { return QString::fromUtf8(process_.readAll()); }

    QUrl root() const {
        return QUrl(
            QStringLiteral("%1://127.0.0.1:%2/")
                .arg(certificate_.empty() ? QStringLiteral("http") : QStringLiteral("https"))
                .arg(port_));
    }
    QUrl book(const std::string& user, const std::string& name) const {
        return root().resolved(QUrl(QString::fromStdString(user + "/" + name + "/")));
    }

    std::filesystem::path folderOf(const std::string& user, const std::string& book) const {
        return storage_ / "collection-root" / user / book;
    }

    // An address book made in the storage, as MKCOL makes one.
    void makeBook(const std::string& user, const std::string& book,
                  const std::string& displayName) const {
        std::filesystem::create_directories(folderOf(user, book));
        std::ofstream(folderOf(user, book) / ".Radicale.props")
            << R"({"D:displayname": ")" << displayName << R"(", "tag": "VADDRESSBOOK"})";
    }

    void putCard(const std::string& user, const std::string& book, const std::string& name,
                 const std::string& text) const {
        std::ofstream(folderOf(user, book) / name, std::ios::binary) << text;
    }

    // The user's password from now on, as when it is changed on the server (it reads the
    // file at every login).
    void setPassword(const std::string& user, const std::string& password) {
        (user == "alice" ? alice_ : bob_) = password;
        writeUsers();
    }

    // The card's text in the storage; none when it is not there.
    std::optional<std::string> storedCard(const std::string& user, const std::string& book,
                                          const std::string& name) const {
        std::ifstream in(folderOf(user, book) / name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    void writeUsers() const {
        std::ofstream(folder_.path() / "users") << "alice:" << alice_ << "\nbob:" << bob_ << "\n";
    }

    std::string tlsConfig() const {
        if (certificate_.empty()) return {};
        return "\nssl = True\ncertificate = " + certificate_.string() + "\nkey = " + key_.string();
    }

    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        return probe.serverPort();
    }

    TempFolder folder_;
    std::string alice_ = "secret";
    std::string bob_ = "hunter2";
    std::filesystem::path storage_;
    bool ownStorage_ = false;
    quint16 port_ = 0;
    std::filesystem::path certificate_;
    std::filesystem::path key_;
    QProcess process_;
};

// A vCard 3.0 card as a server stores it.
inline std::string vcard(const std::string& uid, const std::string& name,
                         const std::string& extra = {}) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:;" + name +
           ";;;\r\n" + extra + "END:VCARD\r\n";
}

}  // namespace qf::testing
