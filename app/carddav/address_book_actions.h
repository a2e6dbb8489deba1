// What the window does with address books on a CardDAV server: "Open address book…" (the
// login, the discovery, the choice among several books, the load with its progress and
// Cancel), saving a document that came from a book (only what changed since, each card
// conditional on the version it was based on, a conflict shown side by side), refreshing it
// with others' changes, and "Upload to address book…" of a document from a file. Every
// network step runs while the window stays responsive; a failure is said in words and leaves
// the document as it was.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "carddav/address_book_login.h"
#include "carddav/address_book_session.h"
#include "carddav/refused_cards.h"

class QSettings;
class QTimer;
class QWidget;

namespace qf {

class AddressBookProgress;
class CardDocument;
class Platform;
class SecretStore;

class AddressBookActions : public QObject {
    Q_OBJECT

  public:
    // Dialogs and notices show over window.
    AddressBookActions(CardDocument& document, Platform& platform, QWidget* window);
    ~AddressBookActions() override;

    // Where the server, the user name, the address book and trusted certificates are
    // remembered; none remembers nothing.
    void setSettings(QSettings* settings) { settings_ = settings; }
    // Where a password is remembered; the desktop's secret store unless replaced.
    void setSecretStore(std::unique_ptr<SecretStore> store);
    // True while the page has nothing in progress that a refresh could disturb: no dialog,
    // no text typed and not yet written into a card.
    std::function<bool()> isIdle;
    // The region telephone numbers are read in when two versions are merged.
    std::function<std::string()> region;

    // The address book the document came from; none for a document of a file.
    AddressBookSession* session() const { return session_.get(); }
    // The title's name of the document: the book's name and its server.
    QString documentName() const;
    // True while an operation or one of its dialogs is under way.
    bool isBusy() const { return busy_; }
    // Why the server refused the card at the last save, in words; empty when it did not. The
    // list shows it on the card's row.
    QString refusalOf(const Svcard& card) const;

    // The login, then the address book chosen becomes the document.
    void openAddressBook();
    // The login, then the document's cards go to the address book chosen: new UIDs made,
    // changed cards replaced, cards equal to the server's left alone.
    void uploadToAddressBook();
    // Sends the document's changes; saveFinished follows.
    void save();
    // Saves and waits for the answer and the choices it asks for: true when every change is
    // on the server.
    bool saveAndWait();
    // Brings in others' changes; refreshFinished follows. A failure is shown when the user
    // asked for the refresh, and only logged for one of the window's own.
    void refresh(bool asked = true);
    // A refresh when the page is idle and none ran lately: on activation of the window.
    void refreshWhenIdle();

    // How long the window waits between two refreshes of its own.
    static constexpr int kRefreshIntervalMs = 5 * 60 * 1000;

  signals:
    // The document now shows another address book, or none.
    void sessionChanged();
    // A save ended: allStored when every change reached the server.
    void saveFinished(bool allStored);
    void refreshFinished();
    void uploadFinished();

  private:
    enum class Purpose { open, upload };
    struct Attempt;
    struct Conflict {
        const Svcard* card = nullptr;  // the document's card; none when the user deleted it
        QString href;
        std::optional<carddav::RemoteCard> server;  // none: deleted on the server
    };

    void begin();
    void end();
    // Lets go of the attempt under way.
    void retireAttempt();
    // The login dialog; problem (a refused login of the attempt before) is said in it.
    void showLogin(Purpose purpose, const AddressBookLogin& remembered, const QString& password,
                   const QString& problem = {}, std::shared_ptr<const Attempt> before = nullptr);
    // After a failure of attempt: a refused login asks again; anything else is said and ends.
    // True when the login asks again.
    bool loginAgain(const std::shared_ptr<Attempt>& attempt, const carddav::Problem& problem);
    void connectTo(std::shared_ptr<Attempt> attempt);
    void discovered(std::shared_ptr<Attempt> attempt, carddav::DiscoveryResult found);
    void useBook(std::shared_ptr<Attempt> attempt, const carddav::AddressBook& book);
    void load(std::shared_ptr<Attempt> attempt);
    void upload(std::shared_ptr<Attempt> attempt);
    void remember(const Attempt& attempt);
    // The server, the user name and the Remember tick in the settings; the password in the
    // secret store when it is to be remembered, else none there.
    void rememberLogin(const AddressBookLogin& login, const QUrl& address, const QString& password);
    // A refused login or a certificate not trusted yet (the server's changed) while saving to
    // or refreshing the open book: asks for the login again over the window, the address
    // kept, or whether to trust the certificate. retry runs with the answer; Cancel calls
    // cancelled(true), for the failure to be said, No to the certificate cancelled(false), as
    // the user knows why. False (and nothing asked) for any other problem.
    bool askAgain(const carddav::Problem& problem, std::function<void()> retry,
                  std::function<void(bool sayWhy)> cancelled);
    // Asks yes or no over the window; answered calls back with the answer. The title is
    // "Open address book…" unless given.
    void ask(const QString& text, std::function<void(bool)> answered, const QString& title = {});

    void saved(std::vector<AddressBookSession::PlannedChange> planned, carddav::SaveResult result);
    // Says how the save ended and lets the next operation begin.
    void finishSave(const carddav::Problem& problem, bool allStored);
    void refreshed(carddav::RefreshResult result, bool asked);
    // Shows the conflicts one after another, then calls done.
    void resolveConflicts(std::function<void()> done);
    void resolve(const Conflict& conflict, int choice);
    // Replaces, removes and adds cards as one undo step.
    void applyServerVersions(std::vector<std::pair<const Svcard*, std::unique_ptr<Svcard>>> replace,
                             std::vector<const Svcard*> remove,
                             std::vector<std::unique_ptr<Svcard>> add,
                             std::vector<const Svcard*>* added = nullptr);
    // The `*` clears exactly when the server holds every change.
    void settleCleanState();
    // What a save made of the cards' refusals; the list shows them again.
    void markRefusals(const std::vector<AddressBookSession::PlannedChange>& planned,
                      const carddav::SaveResult& result);
    void clearRefusals();
    void documentReplaced();
    void showError(const QString& text);
    void showNotice(const QString& text);
    AddressBookProgress* showProgress(const QString& title);
    void closeProgress();

    CardDocument& document_;
    Platform& platform_;
    QWidget* window_;
    QSettings* settings_ = nullptr;
    std::unique_ptr<SecretStore> secrets_;
    std::unique_ptr<AddressBookSession> session_;
    // The login the open book was reached with, and the address it was typed as.
    AddressBookLogin sessionLogin_;
    QUrl sessionAddress_;
    std::shared_ptr<Attempt> attempt_;
    bool busy_ = false;
    bool replacing_ = false;
    QPointer<AddressBookProgress> progress_;
    std::deque<Conflict> conflicts_;
    bool resendAfterConflicts_ = false;
    QStringList notSaved_;
    RefusedCards refused_;
    QTimer* refreshTimer_ = nullptr;
    QElapsedTimer sinceRefresh_;
};

}  // namespace qf
