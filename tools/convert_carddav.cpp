// quillfold-convert URL OUTPUT and INPUT URL: a CardDAV address book on either side.
#include "convert_carddav.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include "carddav/card_identity.h"
#include "carddav/carddav_client.h"
#include "carddav/download_record.h"
#include "carddav/upload_plan.h"
#include "document/save_text.h"
#include "platform/file_io.h"

namespace convert {

namespace {

using namespace qf::carddav;

// Qt's event loops, the keychain job and the CardDAV client below need an application object; an
// existing one is reused, so calling this again creates none.
void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    // Static because QCoreApplication keeps referring to argc and argv for its whole life, so they
    // must outlive this function.
    static int argc = 1;
    static char name[] = "quillfold-convert";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends; the tool ends with _Exit once its output is written.
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

// Each message is one line on standard error, prefixed with the tool's name, so standard output
// stays free for converted data.
void warn(const std::string& line) {
    std::fprintf(stderr, "quillfold-convert: %s\n", line.c_str());
}

// The key under which the window keeps a remembered password in the secret store.
QString secretKey(const QString& user, const QUrl& url) {
    return QStringLiteral("carddav:") + user + u'@' +
           url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                        QUrl::RemoveUserInfo)
               .toString();
}

std::optional<QString> storedPassword(const QString& user, const QUrl& url) {
    // Auto-delete is off because the job lives on this stack frame and must stay readable after it
    // finishes.
    QKeychain::ReadPasswordJob job(QStringLiteral("Quillfold"));
    job.setAutoDelete(false);
    job.setKey(secretKey(user, url));
    QEventLoop loop;
    bool finished = false;
    // Connected before start(), so a job that finishes inside start() still sets finished and the
    // loop below is skipped.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    // After 30 seconds the loop quits with finished still false, which gives nullopt rather than
    // waiting forever on a stuck store.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    job.start();
    if (!finished) loop.exec();
    // A timeout or any keychain error, such as no entry under the key, gives nullopt so
    // passwordFor falls back to the terminal.
    if (!finished || job.error() != QKeychain::NoError) return std::nullopt;
    return job.textData();
}

// Reads a line from the terminal without showing it; none when standard input is no terminal.
std::optional<QString> askOnTerminal(const QString& prompt) {
    std::string line;
#ifdef _WIN32
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when standard input is redirected from a file or pipe, which counts as
    // no terminal.
    if (!::GetConsoleMode(input, &mode)) return std::nullopt;
    // The prompt goes to standard error, so it does not mix with data written to standard output.
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    ::SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    ::SetConsoleMode(input, mode);
#else
    // Input from a pipe or file gives no password instead of reading a line that nobody typed.
    if (::isatty(STDIN_FILENO) == 0) return std::nullopt;
    termios saved{};
    // The saved settings are restored after the read, so the terminal echoes again even when
    // getline fails.
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    // Flushed before echo is turned off, so the prompt appears before the program waits for input.
    std::fflush(stderr);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    // TCSAFLUSH on the line above drops anything typed before the prompt, so only what is typed
    // after it is read.
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
#endif
    // The Enter key was not echoed, so this newline ends the prompt's line.
    std::fputc('\n', stderr);
    // End of input without a line, such as Ctrl-D, gives no password.
    if (!read) return std::nullopt;
    QString password = QString::fromUtf8(line);
    // The plain copy is overwritten with zeros; from here on the password exists only in the
    // returned QString.
    line.assign(line.size(), '\0');
    return password;
}

// QUILLFOLD_PASSWORD, else the secret store, else the terminal.
std::optional<QString> passwordFor(const QString& user, const QUrl& url) {
    // A set but empty variable still counts and gives an empty password; the secret store and the
    // terminal are then not tried.
    if (const char* given = std::getenv("QUILLFOLD_PASSWORD")) return QString::fromUtf8(given);
    if (std::optional<QString> stored = storedPassword(user, url)) return stored;
    return askOnTerminal(
        QStringLiteral("Password for %1 at %2: ")
            .arg(user, url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery)
                           .toString()));
}

// A --user name takes precedence over the user name inside the URL.
Connection connectionFor(const QUrl& url, const AddressBookOptions& options) {
    Connection connection;
    connection.user = options.user.empty() ? url.userName() : QString::fromStdString(options.user);
    connection.allowPlainHttp = options.allowHttp;
    for (const std::string& fingerprint : options.trustedCertificates) {
        connection.trustedCertificates.append(QString::fromStdString(fingerprint));
    }
    // The lambda captures copies of the user and the URL, so it stays valid after this function
    // returns; the password is looked up when the client calls it, not here.
    connection.password = [user = connection.user, url] { return passwordFor(user, url); };
    return connection;
}

// The problem as a line, with the option that gets past it where there is one.
std::string wording(const Problem& problem) {
    // The problem's own text comes first; only the four failures named below get a hint about a
    // command-line option.
    std::string line = describe(problem).toStdString();
    switch (problem.kind) {
        case Failure::needsUser:
            line += " (--user NAME)";
            break;
        case Failure::noPassword:
            line += " (set QUILLFOLD_PASSWORD, or run on a terminal to be asked)";
            break;
        case Failure::plainHttpToOtherHost:
            line += "; --allow-http sends it all the same";
            break;
        case Failure::untrustedCertificate:
            line += "; --trust-certificate " + problem.fingerprint.toStdString() + " trusts it";
            break;
        default:
            break;
    }
    return line;
}

QUrl addressOf(const std::string& url) {
    // With StrictMode, a malformed URL becomes an invalid QUrl instead of one that Qt corrected by
    // guessing.
    return QUrl(QString::fromStdString(url), QUrl::StrictMode);
}

// The address book at url, or the only one found from it; a failure line otherwise.
std::optional<QUrl> findAddressBook(CardDavClient& client, const QUrl& url, std::string& failure) {
    const DiscoveryResult found =
        waitFor<DiscoveryResult>([&](auto done) { client.discover(url, std::move(done)); });
    if (found.problem.failed()) {
        failure = wording(found.problem);
        return std::nullopt;
    }
    // With several books found, none is chosen; the failure lists each book's URL, plus its name
    // when it has one, so the user can give one of them.
    if (found.books.size() > 1) {
        failure = "There are several address books at " +
                  url.toString(QUrl::RemoveUserInfo).toStdString() + "; name one of them:";
        for (const AddressBook& book : found.books) {
            failure += "\n  " + book.url.toString().toStdString();
            if (!book.name.isEmpty()) failure += "  (" + book.name.toStdString() + ")";
        }
        return std::nullopt;
    }
    // With one book found, its URL is the one used by the caller.
    return found.books.front().url;
}

// The card as the document reads it from a server's text: what follows its "BEGIN:VCARD".
std::string asDocumentCard(const std::string& serverText) {
    // The marker and everything before it are dropped. For example, "BEGIN:VCARD\r\nFN:A…" becomes
    // a card built from "\r\nFN:A…"; text without the marker is used whole.
    const std::size_t marker = serverText.find("BEGIN:VCARD");
    const qf::Svcard card(marker == std::string::npos
                              ? serverText
                              : serverText.substr(marker + std::string_view("BEGIN:VCARD").size()));
    return card.rawText();
}

// What the last download loaded: the address book and each card's href and ETag by UID.
struct Downloaded {
    // The book's URL as the server reported it when loading; it names the record file in
    // rememberDownload.
    QUrl book;
    // Maps a UID to the pair (href, ETag); if two cards share a UID, the later one overwrites the
    // earlier.
    std::map<std::string, std::pair<std::string, std::string>> byUid;
};
std::optional<Downloaded>& lastDownload() {
    // A static shared by downloadAddressBook and rememberDownload, so the second can see what the
    // first loaded; it stays empty until a download succeeds.
    static std::optional<Downloaded> downloaded;
    return downloaded;
}

std::string reasonOf(ConflictReason reason) {
    switch (reason) {
        case ConflictReason::changedOnServer:
            return "changed on the server since the download; not sent";
        case ConflictReason::deletedOnServer:
            return "deleted on the server since the download; not sent (--force sends it again)";
        case ConflictReason::differsOnServer:
            return "the server holds this UID with other content; not sent (--force replaces it)";
        case ConflictReason::changedBeforeDelete:
            return "changed on the server since the download; not deleted";
        case ConflictReason::duplicateUid:
            return "an earlier card of the file has the same UID; not sent";
        case ConflictReason::none:
            break;
    }
    // Reached only for ConflictReason::none, which has no wording of its own.
    return "not sent";
}

std::string cardLabel(const UploadStep& step) {
    // A card from the file is numbered from one, so fileIndex 0 gives "card 1"; a card that exists
    // only on the server is named by its href.
    std::string label =
        step.fileIndex ? "card " + std::to_string(*step.fileIndex + 1) : "server card " + step.href;
    if (!step.uid.empty()) label += " (UID " + step.uid + ")";
    return label;
}

}  // namespace

std::string addressBooksUnavailable() { return {}; }

// Returns an empty string on success and a failure line otherwise; on success the book's cards
// become the document's text.
std::string downloadAddressBook(qf::MyHomePageState& document, const std::string& url,
                                const AddressBookOptions& options) {
    ensureApplication();
    const QUrl address = addressOf(url);
    CardDavClient client(connectionFor(address, options));
    std::string failure;
    const std::optional<QUrl> book = findAddressBook(client, address, failure);
    if (!book) return failure;
    const LoadResult loaded =
        waitFor<LoadResult>([&](auto done) { client.load(*book, std::move(done)); });
    if (loaded.problem.failed()) return wording(loaded.problem);

    Downloaded downloaded{loaded.book.url, {}};
    std::string text;
    std::size_t size = 0;
    // One byte more per card leaves room for the newline that may be added below, so the reserve
    // covers the whole text.
    for (const RemoteCard& card : loaded.cards) size += card.text.size() + 1;
    text.reserve(size);
    for (const RemoteCard& card : loaded.cards) {
        text += card.text;
        // Each card ends with a newline, so the next card's BEGIN starts on a line of its own.
        if (!text.empty() && text.back() != '\n') text += '\n';
        if (const std::optional<std::string> uid = uidOf(card.text)) {
            downloaded.byUid[*uid] = {card.href.toStdString(), card.etag.toStdString()};
        }
    }
    // An empty book leaves the document as it was.
    if (!text.empty()) document.openText(std::move(text), std::string());
    // A new download replaces what an earlier one remembered.
    lastDownload() = std::move(downloaded);
    return {};
}

// Without an earlier download there is nothing to remember, and this counts as success.
std::string rememberDownload(const qf::MyHomePageState& document, const std::string& path) {
    if (!lastDownload()) return {};
    const Downloaded& downloaded = *lastDownload();
    RememberedCards cards;
    for (const auto& card : document.cards) {
        const std::optional<std::string> uid = uidOf(card->rawText());
        // Cards without a UID, or whose UID the download did not bring, get no record entry; a
        // later upload treats them as unknown.
        if (!uid) continue;
        const auto it = downloaded.byUid.find(*uid);
        if (it == downloaded.byUid.end()) continue;
        cards[*uid] =
            RememberedCard{it->second.first, it->second.second, cardDigest(card->rawText())};
    }
    const QString record = recordPath(QString::fromStdString(path), downloaded.book);
    if (!writeRecord(record, downloaded.book, cards)) {
        return "Cannot remember the cards' versions for a later upload in " + record.toStdString();
    }
    return {};
}

// Returns 0 when every card was sent or already up to date, and 1 after any failure or any card
// not sent.
int uploadToAddressBook(qf::MyHomePageState& document, const std::string& input,
                        bool decodedAsVcard, const std::string& url,
                        const AddressBookOptions& options) {
    ensureApplication();
    const QUrl address = addressOf(url);
    CardDavClient client(connectionFor(address, options));
    std::string failure;
    const std::optional<QUrl> found = findAddressBook(client, address, failure);
    if (!found) {
        warn(failure);
        return 1;
    }
    const QUrl book = *found;

    // Every card is matched by its UID; a card without one gets one.
    bool uidsAdded = false;
    std::vector<FileCard> file;
    file.reserve(document.cards.size());
    for (auto& card : document.cards) {
        std::optional<std::string> uid = uidOf(card->rawText());
        if (!uid) {
            // The new UID is a random UUID without braces.
            uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            addUid(*card, *uid);
            uidsAdded = true;
        }
        file.push_back(FileCard{*uid, cardDigest(card->rawText()), card->rawText()});
    }
    // Without --write-uids, the new UIDs exist only in memory and in what is sent; the file keeps
    // no UID, so a later run makes new ones.
    if (uidsAdded && options.writeUids) {
        if (!decodedAsVcard) {
            warn("--write-uids writes the new UIDs back into a vCard file only");
            return 1;
        }
        // The file is rewritten through writeFileAtomicallyFrom with the cards as they now are,
        // UIDs included.
        const qf::FileResult written = qf::writeFileAtomicallyFrom(
            input, [&document](const std::function<bool(std::string_view)>& write) {
                return qf::writeOutputText(document.cards, write);
            });
        if (!written.ok) {
            warn(written.error);
            return 1;
        }
    }

    // The record belongs to this input file and this book, and holds each card's href, ETag and
    // digest from the last upload or download.
    const QString recordFile = recordPath(QString::fromStdString(input), book);
    RememberedCards remembered = readRecord(recordFile);
    const ListResult listed =
        waitFor<ListResult>([&](auto done) { client.list(book, std::move(done)); });
    if (listed.problem.failed()) {
        warn(wording(listed.problem));
        return 1;
    }

    // The server's cards by UID: known from the record by their href, or read from their
    // text, which is fetched only where the record cannot tell.
    std::map<std::string, std::size_t> fileByUid;
    // emplace keeps the first index when two cards of the file share a UID.
    for (std::size_t i = 0; i < file.size(); ++i) fileByUid.emplace(file[i].uid, i);
    std::map<std::string, std::string> uidByHref;
    // A reverse map from href to UID, so a listed card can be named without fetching its text.
    for (const auto& [uid, card] : remembered) uidByHref[card.href] = uid;
    ServerCards server;
    std::vector<ServerCard> withoutUid;
    std::vector<QString> toFetch;
    for (const Listed& card : listed.cards) {
        const std::string href = card.href.toStdString();
        const auto known = uidByHref.find(href);
        // An href the record does not know must be fetched to learn which UID it holds.
        if (known == uidByHref.end()) {
            toFetch.push_back(card.href);
            continue;
        }
        const std::string& uid = known->second;
        server[uid] = ServerCard{href, card.etag.toStdString(), std::nullopt};
        const auto inFile = fileByUid.find(uid);
        if (inFile != fileByUid.end() &&
            needsServerText(file[inFile->second], server[uid], &remembered[uid])) {
            toFetch.push_back(card.href);
        }
    }
    if (!toFetch.empty()) {
        // All needed texts are fetched in one request to the book.
        const FetchResult fetched =
            waitFor<FetchResult>([&](auto done) { client.fetch(book, toFetch, std::move(done)); });
        if (fetched.problem.failed()) {
            warn(wording(fetched.problem));
            return 1;
        }
        for (const RemoteCard& card : fetched.cards) {
            ServerCard entry{card.href.toStdString(), card.etag.toStdString(),
                             asDocumentCard(card.text)};
            // A fetched card with a UID replaces any entry made from the record; one without a UID
            // is kept apart for the planner.
            if (const std::optional<std::string> uid = uidOf(card.text)) {
                server[*uid] = std::move(entry);
            } else {
                withoutUid.push_back(std::move(entry));
            }
        }
    }

    const std::vector<UploadStep> steps = planUpload(file, server, withoutUid, remembered,
                                                     UploadChoices{options.mirror, options.force});
    std::vector<CardChange> changes;
    std::vector<std::size_t> stepOfChange;
    // Only create, update and remove steps become changes. stepOfChange maps each change back to
    // its step, so steps [unchanged, create, conflict, update] give two changes and stepOfChange
    // [1, 3].
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const UploadStep& step = steps[i];
        CardChange change;
        switch (step.kind) {
            case StepKind::create:
                change.kind = ChangeKind::create;
                break;
            case StepKind::update:
                change.kind = ChangeKind::update;
                break;
            case StepKind::remove:
                change.kind = ChangeKind::remove;
                break;
            case StepKind::unchanged:
            case StepKind::conflict:
                continue;
        }
        change.href = QString::fromStdString(step.href);
        change.etag = QByteArray::fromStdString(step.ifMatch);
        // Text is attached only to a step tied to a card of the file.
        if (step.fileIndex) change.text = serverCardText(file[*step.fileIndex].text);
        changes.push_back(std::move(change));
        stepOfChange.push_back(i);
    }
    const SaveResult saved =
        waitFor<SaveResult>([&](auto done) { client.save(book, changes, std::move(done)); });

    int created = 0;
    int updated = 0;
    int removed = 0;
    int unchanged = 0;
    int notSent = 0;
    for (const UploadStep& step : steps) {
        // An unchanged step updates the record only when the server's text was fetched and matches
        // the file's card.
        if (step.kind == StepKind::unchanged) {
            ++unchanged;
            const auto onServer = server.find(step.uid);
            // The server already holds what the file holds: remember that version.
            if (onServer != server.end() && onServer->second.text &&
                sameCard(*onServer->second.text, file[*step.fileIndex].text)) {
                remembered[step.uid] = RememberedCard{onServer->second.href, onServer->second.etag,
                                                      file[*step.fileIndex].digest};
            }
        } else if (step.kind == StepKind::conflict) {
            ++notSent;
            // A conflict found while planning was never sent; it is reported here without a
            // request.
            warn(cardLabel(step) + ": " + reasonOf(step.reason));
        }
    }
    for (std::size_t c = 0; c < changes.size(); ++c) {
        const UploadStep& step = steps[stepOfChange[c]];
        const ChangeResult& result = saved.changes[c];
        switch (result.outcome) {
            case Outcome::saved:
                if (step.kind == StepKind::remove) {
                    ++removed;
                    remembered.erase(step.uid);
                    break;
                }
                ++(step.kind == StepKind::create ? created : updated);
                // A save without a returned ETag removes the entry, so no stale version is
                // remembered for this UID.
                if (result.etag.isEmpty()) {
                    remembered.erase(step.uid);
                } else {
                    remembered[step.uid] =
                        RememberedCard{result.href.toStdString(), result.etag.toStdString(),
                                       file[*step.fileIndex].digest};
                }
                break;
            case Outcome::conflict:
                ++notSent;
                // For a create, a conflict means the href is already taken; otherwise a returned
                // server state means the card was changed there, and none means it was deleted.
                warn(cardLabel(step) + ": " +
                     (step.kind == StepKind::create
                          ? std::string("the server already holds a card at ") + step.href +
                                "; not sent"
                      : result.server ? std::string("changed on the server since; not ") +
                                            (step.kind == StepKind::remove ? "deleted" : "sent")
                                      : std::string("deleted on the server since; not sent")));
                break;
            case Outcome::refused:
                ++notSent;
                warn(cardLabel(step) + ": the server refused it (" + std::to_string(result.status) +
                     (result.reason.isEmpty() ? "" : " " + result.reason.toStdString()) + ")");
                break;
            case Outcome::failed:
                ++notSent;
                warn(cardLabel(step) + ": " + wording(result.problem));
                break;
            case Outcome::cancelled:
                ++notSent;
                warn(cardLabel(step) + ": cancelled");
                break;
        }
    }
    // The record is written even after failures, so cards that were saved are still remembered.
    if (!writeRecord(recordFile, book, remembered)) {
        warn("Cannot remember the cards' versions for a later upload in " +
             recordFile.toStdString());
    }
    std::printf("%s: %d new, %d changed, %d deleted, %d unchanged, %d not sent\n",
                book.toString().toStdString().c_str(), created, updated, removed, unchanged,
                notSent);
    // Flushed by hand because the tool ends with _Exit, which does not flush standard output.
    std::fflush(stdout);
    return notSent == 0 ? 0 : 1;
}

}  // namespace convert
