/*
 * Runs the CardDAV side of the window: it opens an address book into the document, saves the
 * document's changes back, refreshes from the server and uploads a local file. Opening and
 * uploading build an Attempt that holds the login, address, trust, a fresh session and the chosen
 * book. The Attempt passes from the login dialog through discovery and the book choice to load or
 * upload, and retireAttempt drops it. A loaded book becomes session_, which save, refresh and the
 * timer use until documentReplaced ends it. begin and end set and clear busy_ around each open,
 * upload, save and refresh, so these don't overlap. After loading, server versions reach the
 * document as undo steps pushed by applyServerVersions.
 */
#include "address_book_actions.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QUndoStack>
#include <QUuid>
#include <QWidget>
#include <algorithm>
#include <map>
#include <utility>

#include "card/simple_vcard_parser.h"
#include "carddav/address_book_chooser.h"
#include "carddav/address_book_problem.h"
#include "carddav/address_book_progress.h"
#include "carddav/card_conflict_dialog.h"
#include "carddav/card_identity.h"
#include "carddav/download_record.h"
#include "carddav/secret_store.h"
#include "carddav/upload_plan.h"
#include "commands/remote_changes_command.h"
#include "document/card_document.h"
#include "duplicates/card_merge.h"
#include "l10n/l10n.h"
#include "list/card_list_model.h"
#include "log.h"
#include "shell/l10n_qt.h"
#include "shell/platform.h"

namespace qf {

using namespace carddav;

namespace {

// How long a plain notice stays shown, in milliseconds; showError passes 0 instead.
constexpr int kNoticeMs = 3000;
// A refresh on activation waits this long after the last one.
constexpr qint64 kActivationRefreshGapMs = 60 * 1000;

// Settings keys of the remembered login and book; the password goes to the secret store, not to
// these settings.
const QString kServerKey = QStringLiteral("carddav/server");
const QString kUserKey = QStringLiteral("carddav/user");
const QString kRememberKey = QStringLiteral("carddav/remember");
const QString kBookKey = QStringLiteral("carddav/book");

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The settings key of the certificates trusted for a server (scheme, host and port).
QString trustKey(const QUrl& url) {
    // Path, query, fragment and user info are dropped before base64url encoding, so an address
    // with a user name and a path shares its key with the bare scheme, host and port. Another port
    // or scheme gets another key.
    return QStringLiteral("carddav/trusted/") +
           QString::fromLatin1(
               url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                            QUrl::RemoveUserInfo)
                   .toEncoded()
                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The server said the login is wrong, or asked for one the user did not give.
bool loginRefused(const Problem& problem) {
    // These three kinds are the ones that loginAgain and askAgain answer with a new login dialog.
    return problem.kind == Failure::wrongPassword || problem.kind == Failure::needsUser ||
           problem.kind == Failure::noPassword;
}

// The server's reason for refusing a change: its words, else the status.
QString refusalReason(const ChangeResult& answer) {
    // An answer with an empty reason and status 403 reads as "403".
    return answer.reason.isEmpty() ? QString::number(answer.status) : answer.reason;
}

// A card as the user knows it: its name, else its UID.
QString cardLabel(const Svcard* card, const std::string& uid) {
    // A null card also falls back to the UID.
    if (card && !card->name1().empty()) return qs(card->name1());
    return qs(uid);
}

}  // namespace

// One run of opening or uploading, shared by the callbacks of its steps; a server answer acts only
// while attempt_ still points at this same object.
struct AddressBookActions::Attempt {
    Purpose purpose = Purpose::open;
    AddressBookLogin login;
    QString password;
    QUrl address;
    // Set once the user allows plain HTTP to another host; it carries over to a repeated login for
    // the same address.
    bool allowPlainHttp = false;
    // Certificate fingerprints the user accepted: loaded from settings for this server, carried
    // over from a failed attempt at the same address, and added to when a certificate is accepted.
    QStringList trusted;
    // Owned here until load moves it into session_; an upload keeps it only for its own run.
    std::unique_ptr<AddressBookSession> session;
    AddressBook book;
};

AddressBookActions::AddressBookActions(CardDocument& document, Platform& platform, QWidget* window)
    : QObject(window),
      document_(document),
      platform_(platform),
      window_(window),
      secrets_(makeDesktopSecretStore()),
      refreshTimer_(new QTimer(this)) {
    // The timer starts in load once a book is open and stops in documentReplaced.
    refreshTimer_->setInterval(kRefreshIntervalMs);
    connect(refreshTimer_, &QTimer::timeout, this, [this] {
        // With isIdle unset, the idle test passes. A timer refresh is not one the user asked for,
        // so its failures are only logged.
        if (session_ && !busy_ && (!isIdle || isIdle())) refresh(false);
    });
    connect(&document_, &CardDocument::documentReplaced, this,
            &AddressBookActions::documentReplaced);
    // The list model asks refusalOf for each card's mark; the destructor takes this hook back.
    document_.model()->setProblemOf([this](const Svcard& card) { return refusalOf(card); });
}

AddressBookActions::~AddressBookActions() {
    // Unhooked first, so the model keeps no callback into this object once it is gone.
    document_.model()->setProblemOf(nullptr);
    // What is in flight ends here; its answers find nobody to tell.
    const std::shared_ptr<Attempt> attempt = std::exchange(attempt_, nullptr);
    if (attempt && attempt->session) attempt->session->client().cancel();
    // The session is moved out before it is cancelled, so any callback that compares session_ with
    // its own session finds it gone.
    const std::unique_ptr<AddressBookSession> session = std::move(session_);
    if (session) session->client().cancel();
}

void AddressBookActions::setSecretStore(std::unique_ptr<SecretStore> store) {
    secrets_ = std::move(store);
}

QString AddressBookActions::documentName() const {
    // Empty when no address book is open.
    return session_ ? session_->title() : QString();
}

QString AddressBookActions::refusalOf(const Svcard& card) const {
    // A card without a refusal gets an empty mark; a refused card gets the server's reason inside
    // the localized mark text.
    const std::optional<QString> reason = refused_.reasonOf(card);
    if (!reason) return {};
    return qs(textsOf(window_).carddav_refused_mark(reason->toStdString()));
}

void AddressBookActions::clearRefusals() {
    // Returns early when nothing is marked, which saves a repaint of the whole model.
    if (refused_.empty()) return;
    refused_.clear();
    document_.model()->refreshAll();
}

void AddressBookActions::markRefusals(const std::vector<AddressBookSession::PlannedChange>& planned,
                                      const SaveResult& result) {
    // planned and result.changes are paired by index, up to the shorter of the two. Marks on cards
    // not sent in this save are dropped first. Then each saved card is reported to refused_ as
    // stored, and each refused card with its reason. Conflicts, failures and cancels leave a
    // card's mark as it was.
    const bool hadMarks = !refused_.empty();
    std::vector<const Svcard*> sent;
    for (const auto& change : planned) {
        if (change.card) sent.push_back(change.card);
    }
    refused_.keepOnly(sent);
    for (std::size_t i = 0; i < planned.size() && i < result.changes.size(); ++i) {
        const Svcard* card = planned[i].card;
        if (!card) continue;
        const ChangeResult& answer = result.changes[i];
        if (answer.outcome == Outcome::saved)
            refused_.stored(*card);
        else if (answer.outcome == Outcome::refused)
            refused_.refused(*card, refusalReason(answer));
    }
    // The model repaints when a mark was shown before or is shown now, so removed marks also
    // disappear from view.
    if (hadMarks || !refused_.empty()) document_.model()->refreshAll();
}

void AddressBookActions::retireAttempt() {
    if (!attempt_) return;
    // Its client may be the one answering right now: it goes once the event loop is back.
    QTimer::singleShot(0, this, [gone = std::exchange(attempt_, nullptr)] {});
}

// busy_ makes a second open, upload, save or refresh return at once until end is called.
void AddressBookActions::begin() { busy_ = true; }
void AddressBookActions::end() { busy_ = false; }

void AddressBookActions::showError(const QString& text) {
    // Earlier notices are dismissed first, so only the newest one shows.
    platform_.dismissNotices();
    platform_.showNotice(window_, text, 0);
}

void AddressBookActions::showNotice(const QString& text) {
    platform_.dismissNotices();
    platform_.showNotice(window_, text, kNoticeMs);
}

AddressBookProgress* AddressBookActions::showProgress(const QString& title) {
    // Any earlier progress dialog is closed first, so progress_ names at most one dialog, which
    // deletes itself when closed.
    closeProgress();
    progress_ = new AddressBookProgress(title, window_);
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    progress_->open();
    return progress_;
}

void AddressBookActions::closeProgress() {
    if (progress_) {
        // Closing is no Cancel.
        progress_->disconnect(this);
        // Its signals are blocked as well, so nothing the closing dialog emits reaches other
        // receivers.
        progress_->blockSignals(true);
        progress_->close();
    }
    // Cleared even when no dialog was open.
    progress_ = nullptr;
}

void AddressBookActions::ask(const QString& text, std::function<void(bool)> answered,
                             const QString& title) {
    // Returns at once; answered runs when the box finishes. Only Yes gives true, so Escape or
    // closing the box counts as No, the default button. An empty title falls back to the title for
    // opening an address book.
    auto* box = new QMessageBox(QMessageBox::Question,
                                title.isEmpty() ? qs(textsOf(window_).carddav_open()) : title, text,
                                QMessageBox::Yes | QMessageBox::No, window_);
    box->setObjectName(QStringLiteral("carddavQuestion"));
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [box, answered = std::move(answered)](int) {
        answered(box->standardButton(box->clickedButton()) == QMessageBox::Yes);
    });
    box->open();
}

// ---- Open and upload: the login, the discovery, the choice ----

void AddressBookActions::openAddressBook() {
    if (busy_) return;
    begin();
    AddressBookLogin remembered;
    // Without settings, the login dialog starts empty.
    if (settings_) {
        remembered.server = settings_->value(kServerKey).toString();
        remembered.user = settings_->value(kUserKey).toString();
        remembered.remember = settings_->value(kRememberKey).toBool();
    }
    const auto purpose = Purpose::open;
    // The password is read from the secret store only when remembering is on and a server is
    // known. The read answers later, and self checks that this object still exists. A missing
    // password shows as an empty field.
    if (remembered.remember && !remembered.server.isEmpty() && secrets_) {
        QPointer<AddressBookActions> self(this);
        secrets_->read(addressBookSecretKey(remembered.user, QUrl(remembered.server)),
                       [self, purpose, remembered](std::optional<QString> password) {
                           if (self)
                               self->showLogin(purpose, remembered, password.value_or(QString()));
                       });
        return;
    }
    showLogin(purpose, remembered, QString());
}

void AddressBookActions::uploadToAddressBook() {
    // Needs a loaded document. Otherwise it takes the same login path as openAddressBook, with
    // Purpose::upload.
    if (busy_ || !document_.isLoaded()) return;
    begin();
    AddressBookLogin remembered;
    if (settings_) {
        remembered.server = settings_->value(kServerKey).toString();
        remembered.user = settings_->value(kUserKey).toString();
        remembered.remember = settings_->value(kRememberKey).toBool();
    }
    if (remembered.remember && !remembered.server.isEmpty() && secrets_) {
        QPointer<AddressBookActions> self(this);
        secrets_->read(addressBookSecretKey(remembered.user, QUrl(remembered.server)),
                       [self, remembered](std::optional<QString> password) {
                           if (self)
                               self->showLogin(Purpose::upload, remembered,
                                               password.value_or(QString()));
                       });
        return;
    }
    showLogin(Purpose::upload, remembered, QString());
}

void AddressBookActions::showLogin(Purpose purpose, const AddressBookLogin& remembered,
                                   const QString& password, const QString& problem,
                                   std::shared_ptr<const Attempt> before) {
    // problem, when given, is shown as the reason for asking again, and before is the attempt
    // whose login failed. Rejecting the dialog ends the run.
    auto* dialog = new AddressBookLoginDialog(remembered, password, window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (purpose == Purpose::upload) dialog->setWindowTitle(qs(textsOf(window_).carddav_upload()));
    if (!problem.isEmpty()) dialog->askAgain(problem);
    connect(dialog, &QDialog::finished, this, [this, dialog, purpose, before](int result) {
        if (result != QDialog::Accepted) {
            end();
            return;
        }
        auto attempt = std::make_shared<Attempt>();
        attempt->purpose = purpose;
        attempt->login = dialog->login();
        attempt->password = dialog->password();
        QString server = attempt->login.server;
        if (!server.contains(QStringLiteral("://"))) server.prepend(QStringLiteral("https://"));
        // Parsed strictly, so malformed input yields an invalid URL instead of being corrected.
        attempt->address = QUrl(server, QUrl::StrictMode);
        if (settings_)
            attempt->trusted = settings_->value(trustKey(attempt->address)).toStringList();
        // Asking again for the login of the same server: what the user allowed stays allowed.
        if (before && before->address == attempt->address) {
            attempt->allowPlainHttp = before->allowPlainHttp;
            for (const QString& fingerprint : before->trusted) {
                if (!attempt->trusted.contains(fingerprint)) attempt->trusted << fingerprint;
            }
        }
        connectTo(attempt);
    });
    dialog->open();
}

// Returns false for any problem other than a refused login, leaving it to the caller. Otherwise
// the failed attempt is retired and the login dialog opens again with the same user and server, an
// empty password and the reason. The attempt is passed along so its trust carries over. busy_
// stays set; the dialog's outcome ends the run or continues it.
bool AddressBookActions::loginAgain(const std::shared_ptr<Attempt>& attempt,
                                    const Problem& problem) {
    if (!loginRefused(problem)) return false;
    log::write(describe(problem).toStdString());
    retireAttempt();
    // The user name and the address stay; the password is typed again.
    showLogin(attempt->purpose, attempt->login, QString(),
              addressBookProblemText(textsOf(window_), problem), attempt);
    return true;
}

// Builds a fresh session each time. A retry after allowing plain HTTP or a certificate therefore
// runs discovery again with the widened connection.
void AddressBookActions::connectTo(std::shared_ptr<Attempt> attempt) {
    Connection connection;
    connection.user = attempt->login.user;
    // An empty password field offers no password: the callback yields nullopt rather than an empty
    // string.
    connection.password = [password = attempt->password]() -> std::optional<QString> {
        if (password.isEmpty()) return std::nullopt;
        return password;
    };
    connection.allowPlainHttp = attempt->allowPlainHttp;
    connection.trustedCertificates = attempt->trusted;
    attempt->session =
        std::make_unique<AddressBookSession>(AddressBook{attempt->address, {}}, connection);
    // attempt_ is set before discovery starts, so an older attempt whose session still answers is
    // ignored.
    attempt_ = attempt;
    AddressBookProgress* progress = showProgress(attempt->address.host());
    CardDavClient* client = &attempt->session->client();
    // Cancel in the progress dialog cancels this attempt's client.
    connect(progress, &AddressBookProgress::cancelRequested, this, [client] { client->cancel(); });
    QPointer<AddressBookActions> self(this);
    client->discover(attempt->address, [self, attempt](DiscoveryResult found) {
        if (self && self->attempt_ == attempt) self->discovered(attempt, std::move(found));
    });
}

// Problems are handled in this order. Plain HTTP to another host, or an untrusted certificate,
// asks the user and reconnects on Yes. A refused login asks for the login again. Any other
// failure, or no book found, ends the run with an error unless it was cancelled. A single book is
// used at once; several go to the chooser.
void AddressBookActions::discovered(std::shared_ptr<Attempt> attempt, DiscoveryResult found) {
    closeProgress();
    const S& s = textsOf(window_);
    const Problem& problem = found.problem;
    if (problem.kind == Failure::plainHttpToOtherHost) {
        ask(qs(s.carddav_plain_http()), [this, attempt](bool yes) {
            if (!yes) {
                retireAttempt();
                end();
                return;
            }
            attempt->allowPlainHttp = true;
            connectTo(attempt);
        });
        return;
    }
    if (problem.kind == Failure::untrustedCertificate && !problem.fingerprint.isEmpty()) {
        ask(qs(s.carddav_untrusted(problem.fingerprint.toStdString())),
            [this, attempt, fingerprint = problem.fingerprint](bool yes) {
                if (!yes) {
                    retireAttempt();
                    end();
                    return;
                }
                // The fingerprint joins the attempt before reconnecting, so connectTo passes it in
                // trustedCertificates.
                attempt->trusted << fingerprint;
                // The answer is remembered for this server.
                if (settings_) settings_->setValue(trustKey(attempt->address), attempt->trusted);
                connectTo(attempt);
            });
        return;
    }
    if (loginAgain(attempt, problem)) return;
    // A discovery that succeeded but found no book shows the not-an-address-book text instead of a
    // problem text.
    if (problem.failed() || found.books.empty()) {
        if (problem.kind != Failure::cancelled) {
            log::write(describe(problem).toStdString());
            showError(problem.failed() ? addressBookProblemText(s, problem)
                                       : qs(s.carddav_not_address_book()));
        }
        retireAttempt();
        end();
        return;
    }
    if (found.books.size() == 1) {
        useBook(attempt, found.books.front());
        return;
    }
    std::vector<AddressBookEntry> entries;
    for (const AddressBook& book : found.books) entries.push_back({book.name, book.url});
    auto* chooser = new AddressBookChooser(entries, window_);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QDialog::finished, this,
            [this, chooser, attempt, books = std::move(found.books)](int result) {
                const int chosen = chooser->chosen();
                // A negative choice counts as no choice, just as Cancel does.
                if (result != QDialog::Accepted || chosen < 0) {
                    retireAttempt();
                    end();
                    return;
                }
                useBook(attempt, books[static_cast<std::size_t>(chosen)]);
            });
    chooser->open();
}

void AddressBookActions::useBook(std::shared_ptr<Attempt> attempt, const AddressBook& book) {
    attempt->book = book;
    attempt->session->setBook(book);
    if (attempt->purpose == Purpose::open)
        load(attempt);
    else
        upload(attempt);
}

void AddressBookActions::remember(const Attempt& attempt) {
    // The book URL is stored without user info, then the login and password are stored.
    if (settings_) settings_->setValue(kBookKey, attempt.book.url.toString(QUrl::RemoveUserInfo));
    rememberLogin(attempt.login, attempt.address, attempt.password);
}

void AddressBookActions::rememberLogin(const AddressBookLogin& login, const QUrl& address,
                                       const QString& password) {
    if (settings_) {
        settings_->setValue(kServerKey, login.server);
        settings_->setValue(kUserKey, login.user);
        settings_->setValue(kRememberKey, login.remember);
    }
    if (!secrets_) return;
    const QString key = addressBookSecretKey(login.user, address);
    // The password is written only when remembering is on and one was typed. Turning remembering
    // off removes the stored one. Remembering on with an empty password leaves the store as it
    // was.
    if (login.remember && !password.isEmpty())
        secrets_->write(key, password);
    else if (!login.remember)
        secrets_->remove(key);
}

// Works only while a session is open. Returns true when it takes over the problem, which is an
// untrusted certificate with a fingerprint or a refused login. Then retry runs after a positive
// answer, and cancelled runs otherwise. cancelled(true) means the failure should still be told, as
// when the login dialog is dismissed; cancelled(false) means it should not, as when the
// certificate is declined.
bool AddressBookActions::askAgain(const Problem& problem, std::function<void()> retry,
                                  std::function<void(bool)> cancelled) {
    if (!session_) return false;
    const S& s = textsOf(window_);
    // The raw pointer is compared with session_ after the answer, because another document may
    // have ended the session while the question was open.
    AddressBookSession* session = session_.get();
    if (problem.kind == Failure::untrustedCertificate && !problem.fingerprint.isEmpty()) {
        ask(
            qs(s.carddav_untrusted(problem.fingerprint.toStdString())),
            [this, session, fingerprint = problem.fingerprint, retry = std::move(retry),
             cancelled = std::move(cancelled)](bool yes) {
                if (!yes || session_.get() != session) {
                    cancelled(false);
                    return;
                }
                DavSession& connection = session->client().session();
                // The fingerprint is trusted in the live connection, so the retry uses it without
                // building a new session.
                connection.trust(fingerprint);
                // The answer is remembered for this server, as at the opening.
                if (settings_)
                    settings_->setValue(trustKey(sessionAddress_),
                                        connection.connection().trustedCertificates);
                retry();
            },
            session->title());
        return true;
    }
    if (!loginRefused(problem)) return false;
    // The dialog starts from the session's login with an empty password, and the address cannot be
    // changed.
    auto* dialog = new AddressBookLoginDialog(sessionLogin_, QString(), window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(qs(s.carddav_sign_in_title(session_->title().toStdString())));
    dialog->keepAddress(qs(s.carddav_sign_in()));
    dialog->askAgain(addressBookProblemText(s, problem));
    connect(dialog, &QDialog::finished, this,
            [this, dialog, session, retry = std::move(retry),
             cancelled = std::move(cancelled)](int result) {
                // Another document came meanwhile: there is nothing to sign in to.
                if (result != QDialog::Accepted || session_.get() != session) {
                    cancelled(true);
                    return;
                }
                // Only the user and the remember flag change; the session's server stays.
                sessionLogin_.user = dialog->login().user;
                sessionLogin_.remember = dialog->login().remember;
                const QString password = dialog->password();
                session->client().session().setLogin(
                    sessionLogin_.user,
                    password.isEmpty() ? std::nullopt : std::optional<QString>(password));
                rememberLogin(sessionLogin_, sessionAddress_, password);
                retry();
            });
    dialog->open();
    return true;
}

void AddressBookActions::load(std::shared_ptr<Attempt> attempt) {
    const S& s = textsOf(window_);
    const QString name = attempt->session->title();
    AddressBookProgress* progress = showProgress(name);
    progress->setWindowTitle(qs(s.carddav_loading(name.toStdString())));
    CardDavClient* client = &attempt->session->client();
    connect(progress, &AddressBookProgress::cancelRequested, this, [client] { client->cancel(); });
    QPointer<AddressBookActions> self(this);
    // Progress goes to whichever dialog progress_ names at that moment, and the hook is removed
    // when the load answers.
    client->onProgress = [self](qsizetype done, qsizetype total) {
        if (self && self->progress_) self->progress_->setProgress(done, total);
    };
    client->load(attempt->book.url, [self, attempt](LoadResult loaded) {
        if (!self || self->attempt_ != attempt) return;
        AddressBookActions& actions = *self;
        actions.closeProgress();
        attempt->session->client().onProgress = nullptr;
        if (actions.loginAgain(attempt, loaded.problem)) return;
        if (loaded.problem.failed()) {
            if (loaded.problem.kind != Failure::cancelled) {
                log::write(describe(loaded.problem).toStdString());
                actions.showError(addressBookProblemText(textsOf(actions.window_), loaded.problem));
            }
            actions.retireAttempt();
            actions.end();
            return;
        }
        std::string text;
        std::size_t size = 0;
        // Each card adds at most one newline, so text size plus one per card is enough; two cards
        // of 10 and 12 bytes reserve 24.
        for (const RemoteCard& card : loaded.cards) size += card.text.size() + 1;
        text.reserve(size);
        for (const RemoteCard& card : loaded.cards) {
            text += card.text;
            // Cards are joined so that each starts on its own line; a text that already ends in a
            // newline gets no second one.
            if (!text.empty() && text.back() != '\n') text += '\n';
        }
        // replacing_ makes documentReplaced ignore this replacement, which the load itself causes.
        // It is reset right after, so any later replacement ends the session.
        actions.replacing_ = true;
        // An empty book opens as a new document, not as empty text.
        if (text.empty())
            actions.document_.createNew();
        else
            actions.document_.openText(std::move(text), QString());
        actions.replacing_ = false;
        // The book from the load replaces the discovered one only when it brings both a URL and a
        // name.
        if (!loaded.book.url.isEmpty() && !loaded.book.name.isEmpty())
            attempt->session->setBook(loaded.book);
        // adopt receives the document state, the fetched cards and the sync token before the
        // session moves into session_ and becomes the open book.
        attempt->session->adopt(actions.document_.state(), loaded.cards, loaded.syncToken);
        actions.session_ = std::move(attempt->session);
        actions.sessionLogin_ = attempt->login;
        actions.sessionAddress_ = attempt->address;
        actions.clearRefusals();
        actions.remember(*attempt);
        actions.retireAttempt();
        // Starting sinceRefresh_ here makes the first refresh on activation wait a full gap after
        // the load.
        actions.sinceRefresh_.start();
        actions.refreshTimer_->start();
        actions.end();
        emit actions.sessionChanged();
    });
}

void AddressBookActions::documentReplaced() {
    if (replacing_ || !session_) return;
    // Another file or a new document: the address book is no longer shown.
    const std::unique_ptr<AddressBookSession> ended = std::move(session_);
    // The ended session is cancelled and dropped. Its pending save or refresh answers then find
    // session_ changed and do nothing.
    ended->client().cancel();
    refreshTimer_->stop();
    clearRefusals();
    emit sessionChanged();
}

// ---- Save ----

void AddressBookActions::save() {
    if (!session_ || busy_) return;
    begin();
    const S& s = textsOf(window_);
    // The planned changes and the changes sent keep the same order; saved and markRefusals rely on
    // that order to pair the answers by index.
    std::vector<AddressBookSession::PlannedChange> planned = session_->plan(document_.state());
    // An empty plan still counts as a full success: the undo stack is marked clean and
    // saveFinished(true) is emitted at once.
    if (planned.empty()) {
        // Nothing waits to be stored: no card is refused either.
        clearRefusals();
        settleCleanState();
        showNotice(qs(s.carddav_saved()));
        end();
        emit saveFinished(true);
        return;
    }
    std::vector<CardChange> changes;
    changes.reserve(planned.size());
    for (const auto& each : planned) changes.push_back(each.change);
    AddressBookProgress* progress =
        showProgress(qs(s.carddav_saving(session_->title().toStdString())));
    progress->setWindowTitle(qs(s.carddav_saving(session_->title().toStdString())));
    AddressBookSession* session = session_.get();
    connect(progress, &AddressBookProgress::cancelRequested, this,
            [session] { session->client().cancel(); });
    QPointer<AddressBookActions> self(this);
    session->client().onProgress = [self](qsizetype done, qsizetype total) {
        if (self && self->progress_) self->progress_->setProgress(done, total);
    };
    session->client().save(
        session->book().url, changes,
        [self, session, planned = std::move(planned)](SaveResult result) mutable {
            // An answer for a session that has since ended is dropped, and onProgress is cleared
            // only on the live session.
            if (!self || self->session_.get() != session) return;
            session->client().onProgress = nullptr;
            self->saved(std::move(planned), std::move(result));
        });
}

// Walks the answers by index. Saved changes update the session. A conflict on a deletion brings
// the server's card back as a new card; a conflict on any other change is queued for the conflict
// dialog. Refused changes are listed in notSaved_, and failed or cancelled ones stay pending. Then
// refusals are marked, restored cards are tied to their server version, conflicts are resolved one
// by one, and the outcome is reported or asked about.
void AddressBookActions::saved(std::vector<AddressBookSession::PlannedChange> planned,
                               SaveResult result) {
    closeProgress();
    const S& s = textsOf(window_);
    // notSaved_ collects this save's lines for the final message, so lines from earlier saves are
    // cleared.
    notSaved_.clear();
    std::vector<std::unique_ptr<Svcard>> restored;
    std::vector<RemoteCard> restoredFrom;
    for (std::size_t i = 0; i < planned.size() && i < result.changes.size(); ++i) {
        const AddressBookSession::PlannedChange& change = planned[i];
        const ChangeResult& answer = result.changes[i];
        switch (answer.outcome) {
            case Outcome::saved:
                session_->stored(change, answer);
                break;
            case Outcome::conflict:
                if (change.change.kind == ChangeKind::remove) {
                    // Deleted here, changed there: the server's version comes back rather
                    // than being deleted unseen.
                    if (answer.server) {
                        restored.push_back(documentCardOf(answer.server->text));
                        restoredFrom.push_back(*answer.server);
                        notSaved_ << cardLabel(restored.back().get(), change.uid) +
                                         QStringLiteral(": ") + qs(s.carddav_kept_on_server());
                    }
                    // The session drops the href whether or not the server sent its card.
                    session_->forget(change.change.href);
                } else {
                    // The server's href is used when the server sent its card, else the planned
                    // one.
                    conflicts_.push_back({change.card,
                                          answer.server ? answer.server->href : change.change.href,
                                          answer.server});
                }
                break;
            case Outcome::refused:
                notSaved_ << cardLabel(change.card, change.uid) + QStringLiteral(": ") +
                                 qs(s.carddav_refused(refusalReason(answer).toStdString()));
                break;
            case Outcome::failed:
            case Outcome::cancelled:
                break;
        }
    }
    markRefusals(planned, result);
    if (!restored.empty()) {
        std::vector<const Svcard*> added;
        // added comes back from the step, and the loop below pairs it with restoredFrom by index
        // to record each new card's href and etag.
        applyServerVersions({}, {}, std::move(restored), &added);
        for (std::size_t i = 0; i < added.size(); ++i) {
            session_->setServerVersion(restoredFrom[i].href, restoredFrom[i].etag, added[i],
                                       AddressBookSession::digestOf(added[i]->textView()));
        }
    }
    // Copied, because the conflict dialogs finish after this call returns and the lambda keeps the
    // problem.
    const Problem problem = result.problem;
    // resolve sets this flag when keepMine or merge is chosen, which leaves something to send.
    resendAfterConflicts_ = false;
    resolveConflicts([this, problem] {
        if (resendAfterConflicts_ && !problem.failed()) {
            // The user's choices build on the server's versions now: they go at once.
            resendAfterConflicts_ = false;
            end();
            save();
            return;
        }
        // allStored is taken after the conflicts are settled, so choices such as takeTheirs count.
        settleCleanState();
        const bool allStored = !session_->hasChanges(document_.state());
        // A refused login or a new certificate is asked about, and the save runs once more
        // with the answer; Cancel ends the save as the failure would have, and No to the
        // certificate ends it without a word.
        const bool asked = askAgain(
            problem,
            [this] {
                end();
                save();
            },
            [this, problem, allStored](bool sayWhy) {
                Problem said = problem;
                if (!sayWhy) said.kind = Failure::cancelled;
                finishSave(said, allStored);
            });
        // Problems that askAgain does not take over are reported directly.
        if (!asked) finishSave(problem, allStored);
    });
}

// A failed save shows the problem text, with the cards not saved appended. Otherwise the list of
// cards not saved alone is shown as an error, and a full success shows the saved notice. A cancel
// skips the problem text and falls through to the other cases. saveFinished carries allStored on
// each of these paths.
void AddressBookActions::finishSave(const Problem& problem, bool allStored) {
    const S& texts = textsOf(window_);
    if (problem.failed() && problem.kind != Failure::cancelled) {
        log::write(describe(problem).toStdString());
        QString text = addressBookProblemText(texts, problem);
        if (!notSaved_.isEmpty())
            text += u' ' + qs(texts.carddav_not_saved(notSaved_.join(u"; ").toStdString()));
        showError(text);
    } else if (!notSaved_.isEmpty()) {
        showError(qs(texts.carddav_not_saved(notSaved_.join(u"; ").toStdString())));
    } else if (allStored) {
        showNotice(qs(texts.carddav_saved()));
    }
    end();
    emit saveFinished(allStored);
}

// Runs save and spins a local event loop until saveFinished arrives, then returns whether
// everything was stored. The connection is made before save because save can emit saveFinished
// before it returns, as with an empty plan. answer then already holds the result, and the loop is
// skipped.
bool AddressBookActions::saveAndWait() {
    if (!session_ || busy_) return false;
    QEventLoop loop;
    std::optional<bool> answer;
    const QMetaObject::Connection connection =
        connect(this, &AddressBookActions::saveFinished, &loop, [&answer, &loop](bool all) {
            answer = all;
            loop.quit();
        });
    save();
    if (!answer) loop.exec();
    disconnect(connection);
    // If no answer arrived, the result is false.
    return answer.value_or(false);
}

// ---- Conflicts ----

void AddressBookActions::resolveConflicts(std::function<void()> done) {
    // Shows one dialog per queued conflict, each opening only after the previous one finished, and
    // calls done once the queue is empty.
    if (conflicts_.empty()) {
        done();
        return;
    }
    const Conflict conflict = conflicts_.front();
    conflicts_.pop_front();
    // A conflict without a document card shows its own side as empty text.
    const std::string mine =
        conflict.card ? serverCardText(conflict.card->textView()) : std::string();
    auto* dialog = new CardConflictDialog(
        mine, conflict.server ? std::optional<std::string>(conflict.server->text) : std::nullopt,
        window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this,
            [this, dialog, conflict, done = std::move(done)](int) mutable {
                // The choice travels as an int and is cast back to the dialog's Choice inside
                // resolve.
                resolve(conflict, static_cast<int>(dialog->choice()));
                resolveConflicts(std::move(done));
            });
    dialog->open();
}

void AddressBookActions::resolve(const Conflict& conflict, int choice) {
    using Choice = CardConflictDialog::Choice;
    // Ignored when the session has ended or the conflict has no document card.
    if (!session_ || !conflict.card) return;
    const std::optional<RemoteCard>& server = conflict.server;
    switch (static_cast<Choice>(choice)) {
        case Choice::none:
            // Decided later: the card stays changed, and meets the server's version again.
            break;
        case Choice::keepMine:
            // With the server's card present, its href, etag and text digest are recorded for this
            // card. With it deleted, the href is forgotten. Either way resendAfterConflicts_ asks
            // for a new send.
            if (server) {
                session_->setServerVersion(
                    server->href, server->etag, conflict.card,
                    AddressBookSession::digestOf(documentCardOf(server->text)->textView()));
            } else {
                session_->forget(conflict.href);
            }
            resendAfterConflicts_ = true;
            break;
        case Choice::takeTheirs: {
            // The server deleted the card, so taking theirs removes it here too.
            if (!server) {
                applyServerVersions({}, {conflict.card}, {});
                session_->forget(conflict.href);
                break;
            }
            std::unique_ptr<Svcard> theirs = documentCardOf(server->text);
            // The digest is taken before the parsed card moves into the replacement.
            const std::string digest = AddressBookSession::digestOf(theirs->textView());
            std::vector<std::pair<const Svcard*, std::unique_ptr<Svcard>>> replace;
            replace.emplace_back(conflict.card, std::move(theirs));
            applyServerVersions(std::move(replace), {}, {});
            session_->setServerVersion(server->href, server->etag, conflict.card, digest);
            break;
        }
        case Choice::merge: {
            // Merging needs the server's card; without it the choice does nothing.
            if (!server) break;
            const std::unique_ptr<Svcard> theirs = documentCardOf(server->text);
            auto merged = std::make_unique<Svcard>(
                mergedCard({conflict.card, theirs.get()}, 0, region ? region() : std::string()));
            std::vector<std::pair<const Svcard*, std::unique_ptr<Svcard>>> replace;
            replace.emplace_back(conflict.card, std::move(merged));
            applyServerVersions(std::move(replace), {}, {});
            // The digest recorded is that of the server's card, not that of the merged one.
            session_->setServerVersion(server->href, server->etag, conflict.card,
                                       AddressBookSession::digestOf(theirs->textView()));
            resendAfterConflicts_ = true;
            break;
        }
    }
}

// Maps the given card pointers to their places in the document and skips any card no longer there.
// Then it pushes a single RemoteChangesCommand, so the whole batch undoes as one step. Removal
// places are sorted in ascending order. When all three lists end up empty, nothing is pushed and
// added is left untouched.
void AddressBookActions::applyServerVersions(
    std::vector<std::pair<const Svcard*, std::unique_ptr<Svcard>>> replace,
    std::vector<const Svcard*> remove, std::vector<std::unique_ptr<Svcard>> add,
    std::vector<const Svcard*>* added) {
    const MyHomePageState& state = document_.state();
    state.finishCards();
    std::map<const Svcard*, std::size_t> places;
    // Each card pointer is mapped to its index once, so each lookup below is one map search.
    for (std::size_t i = 0; i < state.cards.size(); ++i) places[state.cards[i].get()] = i;
    std::vector<RemoteChangesCommand::Replacement> replacements;
    for (auto& [card, after] : replace) {
        const auto found = places.find(card);
        if (found == places.end()) continue;
        replacements.push_back({found->second, *card, std::move(*after)});
    }
    std::vector<std::size_t> removals;
    for (const Svcard* card : remove) {
        const auto found = places.find(card);
        if (found != places.end()) removals.push_back(found->second);
    }
    std::sort(removals.begin(), removals.end());
    if (replacements.empty() && removals.empty() && add.empty()) return;
    auto* step = new RemoteChangesCommand(document_, std::move(replacements), std::move(removals),
                                          std::move(add), document_.selectedIndex());
    // added is read from the step before the stack takes it over.
    if (added) *added = step->addedCards();
    document_.undoStack()->push(step);
}

// Ties the undo stack's clean mark to the server. The stack is marked clean when the session sees
// no changes. When changes remain but the stack looks clean, the clean mark is reset.
void AddressBookActions::settleCleanState() {
    if (!session_) return;
    QUndoStack* stack = document_.undoStack();
    if (!session_->hasChanges(document_.state())) {
        stack->setClean();
    } else if (stack->isClean()) {
        stack->resetClean();
    }
}

// ---- Refresh ----

void AddressBookActions::refresh(bool asked) {
    if (!session_ || busy_) return;
    begin();
    // sinceRefresh_ restarts at each refresh, asked or not; refreshWhenIdle measures its gap from
    // this point.
    sinceRefresh_.start();
    AddressBookSession* session = session_.get();
    QPointer<AddressBookActions> self(this);
    session->client().refresh(session->book().url, session->syncState(),
                              [self, session, asked](RefreshResult result) {
                                  if (!self || self->session_.get() != session) return;
                                  self->refreshed(std::move(result), asked);
                              });
}

void AddressBookActions::refreshWhenIdle() {
    // Skipped while busy, while not idle, or within a minute of the last refresh; a refresh 45 s
    // ago means none now.
    if (!session_ || busy_ || (isIdle && !isIdle())) return;
    if (sinceRefresh_.isValid() && sinceRefresh_.elapsed() < kActivationRefreshGapMs) return;
    refresh(false);
}

void AddressBookActions::refreshed(RefreshResult result, bool asked) {
    const S& s = textsOf(window_);
    if (result.problem.failed()) {
        // Logs any failure other than a cancel and shows it only for a refresh the user asked for,
        // when sayWhy allows. Then it ends the run.
        const auto finish = [this, problem = result.problem, asked](bool sayWhy) {
            if (problem.kind != Failure::cancelled) {
                log::write(describe(problem).toStdString());
                if (asked && sayWhy) showError(addressBookProblemText(textsOf(window_), problem));
            }
            end();
            emit refreshFinished();
        };
        // A refresh the user asked for asks about a refused login or a new certificate and
        // runs once more; one of the window's own only notes it.
        const bool signIn = asked && askAgain(
                                         result.problem,
                                         [this] {
                                             end();
                                             refresh(true);
                                         },
                                         finish);
        if (!signIn) finish(true);
        return;
    }
    AddressBookSession& session = *session_;
    const MyHomePageState& state = document_.state();
    state.finishCards();
    // Keeps where a server card came from until the step has assigned its document card.
    struct Version {
        QString href;
        QByteArray etag;
        const Svcard* card;
        std::string digest;
    };
    std::vector<std::pair<const Svcard*, std::unique_ptr<Svcard>>> replace;
    std::vector<Version> replaced;
    std::vector<const Svcard*> remove;
    std::vector<std::unique_ptr<Svcard>> add;
    std::vector<Version> addedFrom;
    for (RemoteCard& card : result.changed) {
        const AddressBookSession::Entry* entry = session.entryOf(card.href);
        // The document's own save since the last refresh.
        if (entry && entry->etag == card.etag) continue;
        // An href the session doesn't know is a card new on the server. It is added, and its href
        // and etag are recorded after the step.
        if (!entry) {
            add.push_back(documentCardOf(card.text));
            addedFrom.push_back({card.href, card.etag, nullptr, {}});
            continue;
        }
        const std::optional<std::size_t> place = session.placeOf(state, *entry);
        // Deleted here and not saved yet: the save meets the server's change.
        if (!place) continue;
        const Svcard* mine = state.cards[*place].get();
        // A card changed here since the last known server version becomes a conflict; otherwise
        // the server's version replaces it.
        if (AddressBookSession::changedSince(*mine, *entry)) {
            conflicts_.push_back({mine, card.href, card});
            continue;
        }
        std::unique_ptr<Svcard> theirs = documentCardOf(card.text);
        replaced.push_back(
            {card.href, card.etag, mine, AddressBookSession::digestOf(theirs->textView())});
        replace.emplace_back(mine, std::move(theirs));
    }
    std::vector<QString> forgotten;
    for (const QString& href : result.removed) {
        const AddressBookSession::Entry* entry = session.entryOf(href);
        if (!entry) continue;
        const std::optional<std::size_t> place = session.placeOf(state, *entry);
        // Gone both here and on the server: only the href is forgotten.
        if (!place) {
            forgotten.push_back(href);
            continue;
        }
        const Svcard* mine = state.cards[*place].get();
        if (AddressBookSession::changedSince(*mine, *entry)) {
            conflicts_.push_back({mine, href, std::nullopt});
            continue;
        }
        remove.push_back(mine);
        forgotten.push_back(href);
    }
    // The counts are taken before the vectors are moved out. For example, 2 new cards, 1 replaced
    // card and no removed card give a notice with 2, 1 and 0.
    const std::size_t changes[] = {add.size(), replace.size(), remove.size()};
    std::vector<const Svcard*> added;
    applyServerVersions(std::move(replace), std::move(remove), std::move(add), &added);
    // Server versions are recorded only after the step has run; new cards are paired with their
    // href by index.
    for (const Version& version : replaced)
        session.setServerVersion(version.href, version.etag, version.card, version.digest);
    for (std::size_t i = 0; i < added.size() && i < addedFrom.size(); ++i)
        session.setServerVersion(addedFrom[i].href, addedFrom[i].etag, added[i],
                                 AddressBookSession::digestOf(added[i]->textView()));
    for (const QString& href : forgotten) session.forget(href);
    // The sync token advances even while conflicts are still open.
    session.setSyncToken(result.syncToken);
    if (changes[0] + changes[1] + changes[2] > 0)
        showNotice(qs(s.carddav_refreshed(changes[0], changes[1], changes[2])));
    resolveConflicts([this] {
        // Choices made here go with the next save.
        resendAfterConflicts_ = false;
        settleCleanState();
        end();
        emit refreshFinished();
    });
}

// ---- Upload ----

void AddressBookActions::upload(std::shared_ptr<Attempt> attempt) {
    // Uploads the open document to the chosen book. It lists the server's cards and fetches the
    // texts it needs, then plans each card as create, update, unchanged or conflict. It saves only
    // the creates and updates, and keeps what was stored in the record for the current file.
    const S& s = textsOf(window_);
    const QString name = attempt->session->title();
    AddressBookProgress* progress = showProgress(name);
    progress->setWindowTitle(qs(s.carddav_saving(name.toStdString())));
    CardDavClient* client = &attempt->session->client();
    connect(progress, &AddressBookProgress::cancelRequested, this, [client] { client->cancel(); });
    QPointer<AddressBookActions> self(this);
    // Shared by the list and fetch answers. A refused login asks again; any other failure except a
    // cancel is shown, and the run ends with uploadFinished.
    const auto fail = [self, attempt](const Problem& problem) {
        if (!self || self->attempt_ != attempt) return;
        self->closeProgress();
        if (self->loginAgain(attempt, problem)) return;
        if (problem.kind != Failure::cancelled) {
            log::write(describe(problem).toStdString());
            self->showError(addressBookProblemText(textsOf(self->window_), problem));
        }
        self->retireAttempt();
        self->end();
        emit self->uploadFinished();
    };
    client->list(attempt->book.url, [self, attempt, fail](ListResult listed) {
        if (!self || self->attempt_ != attempt) return;
        if (listed.problem.failed()) return fail(listed.problem);
        // Every card is matched by its UID; one without gets one, as a step the user can
        // take back, so that the file keeps it once saved and the next upload finds it.
        AddressBookActions& actions = *self;
        const MyHomePageState& state = actions.document_.state();
        state.finishCards();
        std::vector<std::pair<const Svcard*, std::unique_ptr<Svcard>>> withUids;
        for (const auto& card : state.cards) {
            // Only cards without a UID are copied and given a fresh one, and all of them go in one
            // undo step.
            if (uidOf(card->textView())) continue;
            auto named = std::make_unique<Svcard>(*card);
            addUid(*named, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
            withUids.emplace_back(card.get(), std::move(named));
        }
        actions.applyServerVersions(std::move(withUids), {}, {});
        auto file = std::make_shared<std::vector<FileCard>>();
        // Lines without a value (the editor adds an empty telephone line to a card it shows)
        // are no content: a card equal to the server's but for them is not sent.
        for (const auto& card : state.cards) {
            std::string text = AddressBookSession::withoutEmptyLines(card->textView());
            std::string digest = cardDigest(text);
            file->push_back(
                {uidOf(text).value_or(std::string()), std::move(digest), std::move(text)});
        }
        // The record is read only for a document that has a file; an unsaved document starts with
        // an empty record.
        const QString recordFile = recordPath(actions.document_.currentFile(), attempt->book.url);
        auto remembered = std::make_shared<RememberedCards>(
            actions.document_.currentFile().isEmpty() ? RememberedCards() : readRecord(recordFile));
        // The server's cards by UID: by the record's href where it knows them, else read.
        std::map<std::string, std::string> uidByHref;
        // The record turned around, from href to UID, so that listed cards can be recognised
        // without fetching them.
        for (const auto& [uid, card] : *remembered) uidByHref[card.href] = uid;
        std::map<std::string, std::size_t> fileByUid;
        // emplace keeps the first index when a UID repeats.
        for (std::size_t i = 0; i < file->size(); ++i) fileByUid.emplace((*file)[i].uid, i);
        auto server = std::make_shared<ServerCards>();
        std::vector<QString> toFetch;
        for (const Listed& card : listed.cards) {
            const auto known = uidByHref.find(card.href.toStdString());
            // An href the record doesn't know is fetched so that its UID can be read.
            if (known == uidByHref.end()) {
                toFetch.push_back(card.href);
                continue;
            }
            ServerCard& entry = (*server)[known->second];
            entry = {card.href.toStdString(), card.etag.toStdString(), std::nullopt};
            const auto inFile = fileByUid.find(known->second);
            // A known card is fetched only when the file holds its UID and needsServerText, given
            // the file card, the listed entry and the record, asks for its text.
            if (inFile != fileByUid.end() &&
                needsServerText((*file)[inFile->second], entry, &(*remembered)[known->second]))
                toFetch.push_back(card.href);
        }
        attempt->session->client().fetch(
            attempt->book.url, toFetch,
            [self, attempt, fail, file, remembered, server, recordFile](FetchResult fetched) {
                if (!self || self->attempt_ != attempt) return;
                if (fetched.problem.failed()) return fail(fetched.problem);
                std::vector<ServerCard> withoutUid;
                for (const RemoteCard& card : fetched.cards) {
                    ServerCard entry{card.href.toStdString(), card.etag.toStdString(),
                                     documentCardOf(card.text)->rawText()};
                    // A fetched card is keyed by its UID and overrides the listed entry; cards
                    // without a UID go to planUpload separately.
                    if (const std::optional<std::string> uid = uidOf(card.text))
                        (*server)[*uid] = std::move(entry);
                    else
                        withoutUid.push_back(std::move(entry));
                }
                auto steps = std::make_shared<std::vector<UploadStep>>(
                    planUpload(*file, *server, withoutUid, *remembered, UploadChoices{}));
                std::vector<CardChange> changes;
                auto stepOfChange = std::make_shared<std::vector<std::size_t>>();
                // Only creates and updates are sent; stepOfChange maps the c-th change back to its
                // step so that each answer finds its card.
                for (std::size_t i = 0; i < steps->size(); ++i) {
                    const UploadStep& step = (*steps)[i];
                    if (step.kind != StepKind::create && step.kind != StepKind::update) continue;
                    changes.push_back(
                        {step.kind == StepKind::create ? ChangeKind::create : ChangeKind::update,
                         QString::fromStdString(step.href), QByteArray::fromStdString(step.ifMatch),
                         serverCardText((*file)[*step.fileIndex].text)});
                    stepOfChange->push_back(i);
                }
                attempt->session->client().save(
                    attempt->book.url, changes,
                    [self, attempt, file, remembered, server, recordFile, steps,
                     stepOfChange](SaveResult saved) {
                        if (!self || self->attempt_ != attempt) return;
                        AddressBookActions& actions = *self;
                        actions.closeProgress();
                        const S& texts = textsOf(actions.window_);
                        std::size_t created = 0, updated = 0, unchanged = 0;
                        QStringList notSent;
                        for (const UploadStep& step : *steps) {
                            if (step.kind == StepKind::unchanged) ++unchanged;
                            if (step.kind == StepKind::conflict)
                                notSent << qs(step.uid) + QStringLiteral(": ") +
                                               qs(texts.carddav_conflict_title());
                        }
                        for (std::size_t c = 0; c < stepOfChange->size(); ++c) {
                            const UploadStep& step = (*steps)[(*stepOfChange)[c]];
                            const ChangeResult& result = saved.changes.at(c);
                            if (result.outcome != Outcome::saved) {
                                notSent << qs(step.uid) + QStringLiteral(": ") +
                                               (result.outcome == Outcome::conflict
                                                    ? qs(texts.carddav_conflict_title())
                                                    : qs(texts.carddav_refused(
                                                          result.reason.toStdString())));
                                continue;
                            }
                            // Counts the card as created or updated according to its step kind,
                            // and records its new href, etag and file digest under its UID.
                            ++(step.kind == StepKind::create ? created : updated);
                            (*remembered)[step.uid] =
                                RememberedCard{result.href.toStdString(), result.etag.toStdString(),
                                               (*file)[*step.fileIndex].digest};
                        }
                        // The record is written only for a document saved to a file.
                        if (!actions.document_.currentFile().isEmpty())
                            writeRecord(recordFile, attempt->book.url, *remembered);
                        const QString summary = qs(texts.carddav_uploaded(
                            attempt->session->title().toStdString(), created, updated, unchanged,
                            static_cast<std::size_t>(notSent.size())));
                        // A failure other than a cancel takes the place of the summary. Otherwise,
                        // cards not sent turn the summary into an error that lists them.
                        if (saved.problem.failed() && saved.problem.kind != Failure::cancelled)
                            actions.showError(addressBookProblemText(texts, saved.problem));
                        else if (!notSent.isEmpty())
                            actions.showError(summary + u'\n' + notSent.join(u"; "));
                        else
                            actions.showNotice(summary);
                        // The login and book are remembered even when some cards were not sent.
                        actions.remember(*attempt);
                        actions.retireAttempt();
                        actions.end();
                        emit actions.uploadFinished();
                    });
            });
    });
}

}  // namespace qf
