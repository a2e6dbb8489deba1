// The window on an address book of a real Radicale started on 127.0.0.1: opening it through
// the login, editing, adding and deleting cards and saving them back (read from the server's
// storage), a second client's change met by the side-by-side choice, a refresh bringing in
// another client's additions, changes and deletions, a card the server refuses, a wrong
// password asked again (at the opening, and at a save or refresh of the open book), a server
// that stops in the middle of a save, a certificate the system does not trust (at the opening,
// and a new one while the book is open), and plain http:// to another machine.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSslCertificate>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <map>
#include <memory>

#include "../net/carddav/radicale_server.h"
#include "../net/carddav/raw_http.h"
#include "carddav/address_book_actions.h"
#include "carddav/card_conflict_dialog.h"
#include "carddav/secret_store.h"
#include "editor/card_editor.h"
#include "editor/editor_line_edit.h"
#include "l10n/l10n.h"
#include "list/card_list_model.h"
#include "shell/l10n_qt.h"
#include "window_test_support.h"

using namespace qf;
using qf::testing::AppFixture;
using qf::testing::RadicaleServer;
using qf::testing::rawRequest;
using qf::testing::vcard;

namespace {

// A secret store in memory: what the window keeps there, and nothing on the desktop.
class MemorySecrets : public SecretStore {
  public:
    explicit MemorySecrets(std::map<QString, QString>& kept) : kept_(kept) {}
    void read(const QString& key, std::function<void(std::optional<QString>)> done) override {
        const auto found = kept_.find(key);
        done(found == kept_.end() ? std::nullopt : std::optional<QString>(found->second));
    }
    void write(const QString& key, const QString& secret) override { kept_[key] = secret; }
    void remove(const QString& key) override { kept_.erase(key); }

  private:
    std::map<QString, QString>& kept_;
};

}  // namespace

class AddressBookWindowTest : public QObject {
    Q_OBJECT

    AppFixture f;
    std::unique_ptr<RadicaleServer> server;
    std::map<QString, QString> secrets;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QSettings> settings;
    int books = 0;

    AddressBookActions* actions() const { return f.page->addressBooks(); }

    // A fresh address book of alice's holding count cards c0, c1, ... named "Card i".
    QUrl bookWith(RadicaleServer& on, int count) {
        const std::string name = "book" + std::to_string(++books);
        on.makeBook("alice", name, "Shop " + std::to_string(books));
        for (int i = 0; i < count; ++i) {
            const std::string uid = "c" + std::to_string(i);
            on.putCard("alice", name, uid + ".vcf", vcard(uid, "Card " + std::to_string(i)));
        }
        return on.book("alice", name);
    }
    std::string lastBook() const { return "book" + std::to_string(books); }

    // The visible one of the window's dialogs of that name (one closed before may still wait
    // for its deletion).
    template <typename T = QDialog>
    T* shown(const char* name) const {
        for (T* dialog : f.page->window()->findChildren<T*>(QLatin1String(name))) {
            if (dialog->isVisible()) return dialog;
        }
        return nullptr;
    }
    QDialog* shownLogin() const { return shown("addressBookLogin"); }
    QMessageBox* shownQuestion() const { return shown<QMessageBox>("carddavQuestion"); }

    // Answers the login shown with these and presses Open.
    void answerLogin(const QUrl& address, const QString& password, bool remember = false) {
        QTRY_VERIFY(shownLogin());
        QDialog* login = shownLogin();
        login->findChild<QLineEdit*>(QStringLiteral("carddavServer"))->setText(address.toString());
        login->findChild<QLineEdit*>(QStringLiteral("carddavUser"))
            ->setText(QStringLiteral("alice"));
        login->findChild<QLineEdit*>(QStringLiteral("carddavPassword"))->setText(password);
        login->findChild<QCheckBox*>(QStringLiteral("carddavRemember"))->setChecked(remember);
        auto* open = login->findChild<QPushButton*>(QStringLiteral("carddavOpenButton"));
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    }
    // Answers the login with these and waits until the address book has opened or failed.
    void logIn(const QUrl& address, const QString& password, bool remember = false) {
        answerLogin(address, password, remember);
        QTRY_VERIFY_WITH_TIMEOUT(!actions()->isBusy(), 15000);
    }
    // Waits for the question and answers it.
    void answerQuestion(QMessageBox::StandardButton answer) {
        QTRY_VERIFY_WITH_TIMEOUT(shownQuestion(), 15000);
        shownQuestion()->button(answer)->click();
    }
    // The problem the list shows on the card's row; empty for none.
    QString problemShown(const std::string& name) const {
        const CardListModel* model = f.page->document().model();
        return model->data(model->index(rowOf(name)), CardListModel::ProblemRole).toString();
    }
    void open(const QUrl& address, const QString& password = QStringLiteral("secret")) {
        f.page->openAddressBook();
        logIn(address, password);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& card : f.page->state().cards) out.push_back(card->name1());
        std::sort(out.begin(), out.end());
        return out;
    }
    int rowOf(const std::string& name) const {
        const auto& cards = f.page->state().cards;
        for (std::size_t i = 0; i < cards.size(); ++i)
            if (cards[i]->name1() == name) return static_cast<int>(i);
        return -1;
    }
    // Selects the card and types its new name; the text is written at the next action.
    void rename(const std::string& from, const QString& to) {
        const int row = rowOf(from);
        QVERIFY2(row >= 0, from.c_str());
        f.page->selectCard(row);
        auto* field = f.find<EditorLineEdit>("nameField");
        QVERIFY(field);
        // Another client's request may have taken the activation from the window.
        f.page->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.page->window()));
        field->setFocus();
        QVERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, to);
    }
    void saveAndWait() {
        f.page->save();
        QTRY_VERIFY_WITH_TIMEOUT(!actions()->isBusy(), 15000);
    }
    bool modified() const { return f.page->window()->isWindowModified(); }
    QString lastNotice() const {
        return f.fake->notices.empty() ? QString() : f.fake->notices.back().text;
    }
    std::string stored(const std::string& card) const {
        return server->storedCard("alice", lastBook(), card).value_or("(none)");
    }

  private slots:
    void initTestCase() {
        if (!RadicaleServer::available()) QSKIP("Radicale is not installed (scripts/setup)");
        server = std::make_unique<RadicaleServer>();
        QVERIFY2(server->start(), qPrintable(server->log()));
    }
    void cleanupTestCase() { server.reset(); }
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        settings = std::make_unique<QSettings>(dir->filePath(QStringLiteral("settings.ini")),
                                               QSettings::IniFormat);
        secrets.clear();
        f.start();
        installS(S::load(Locale{"en", std::nullopt, std::nullopt}));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(f.page, &change);
        actions()->setSettings(settings.get());
        actions()->setSecretStore(std::make_unique<MemorySecrets>(secrets));
    }
    void cleanup() {
        f.stop();
        settings.reset();
        dir.reset();
    }

    void openingShowsTheBookAndSavingSendsEditsAdditionsAndDeletions() {
        const QUrl book = bookWith(*server, 3);
        open(book);
        QCOMPARE(names(), (std::vector<std::string>{"Card 0", "Card 1", "Card 2"}));
        const QString title = f.page->window()->windowTitle();
        QVERIFY2(
            title.contains(QStringLiteral("Shop")) && title.contains(QStringLiteral("127.0.0.1")),
            qPrintable(title));
        QVERIFY2(!title.contains(QStringLiteral("alice")), qPrintable(title));
        QVERIFY(!modified());

        rename("Card 1", QStringLiteral("Renamed"));
        f.page->selectCard(rowOf("Card 2"));
        f.clickTick(rowOf("Card 2"));
        f.page->deleteChecked();
        f.page->addCard();
        rename("", QStringLiteral("New Person"));
        f.page->addCard();  // a blank card is nothing to store
        QVERIFY(modified());
        const std::string before0 = stored("c0.vcf");

        saveAndWait();
        QVERIFY2(!modified(), qPrintable(lastNotice()));
        QVERIFY(stored("c1.vcf").find("FN:Renamed") != std::string::npos);
        QCOMPARE(stored("c2.vcf"), std::string("(none)"));
        QCOMPARE(stored("c0.vcf"), before0);  // unchanged: not sent
        // The new card went under a UID of its own; the server holds it and nothing else.
        const auto listing = rawRequest("PROPFIND", book, {}, {{"Depth", "1"}});
        QCOMPARE(QString::fromUtf8(listing.body).count(QStringLiteral(".vcf</")), 2 + 1);

        // Undo is a change again, which the next save sends.
        f.page->undo();
        QVERIFY(modified());
        saveAndWait();
        QVERIFY(!modified());
    }

    void aConflictOffersBothVersions_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("hasTheirNumber");
        QTest::newRow("keep mine") << "cardConflictKeepMine"
                                   << "Mine" << false;
        QTest::newRow("take theirs") << "cardConflictTakeTheirs"
                                     << "Theirs" << true;
        QTest::newRow("merge") << "cardConflictMerge"
                               << "Mine" << true;
    }
    void aConflictOffersBothVersions() {
        QFETCH(QString, button);
        QFETCH(QString, kept);
        QFETCH(bool, hasTheirNumber);
        const QUrl book = bookWith(*server, 2);
        open(book);
        // A second client changes the card between the load and the save.
        const QUrl card = book.resolved(QUrl(QStringLiteral("c0.vcf")));
        const auto theirs =
            rawRequest("PUT", card, vcard("c0", "Theirs", "TEL;TYPE=CELL:0912-000-111\r\n"));
        QVERIFY(theirs.status == 201 || theirs.status == 204);

        rename("Card 0", QStringLiteral("Mine"));
        f.page->save();
        QTRY_VERIFY_WITH_TIMEOUT(f.find<CardConflictDialog>("cardConflict") &&
                                     f.find<CardConflictDialog>("cardConflict")->isVisible(),
                                 15000);
        auto* dialog = f.find<CardConflictDialog>("cardConflict");
        QVERIFY(dialog->mineShown().contains(QStringLiteral("Mine")));
        QVERIFY(dialog->theirsShown().contains(QStringLiteral("Theirs")));
        f.click(button.toLatin1().constData());
        QTRY_VERIFY_WITH_TIMEOUT(!actions()->isBusy(), 15000);

        const int row = rowOf(kept.toStdString());
        QVERIFY2(row >= 0, qPrintable(kept));
        const std::string text = f.page->state().cards[static_cast<std::size_t>(row)]->rawText();
        QCOMPARE(text.find("0912-000-111") != std::string::npos, hasTheirNumber);
        // Whatever was chosen is on the server now, and nothing waits to be saved.
        QVERIFY(stored("c0.vcf").find("FN:" + kept.toStdString()) != std::string::npos);
        QCOMPARE(stored("c0.vcf").find("0912-000-111") != std::string::npos, hasTheirNumber);
        QVERIFY(!modified());
    }

    void refreshBringsInOthersChangesAndNeverOverwritesMine() {
        const QUrl book = bookWith(*server, 4);
        open(book);
        QVERIFY(rawRequest("PUT", book.resolved(QUrl(QStringLiteral("c9.vcf"))),
                           vcard("c9", "Added"), {{"If-None-Match", "*"}})
                    .status == 201);
        QVERIFY(rawRequest("PUT", book.resolved(QUrl(QStringLiteral("c1.vcf"))),
                           vcard("c1", "Changed there"))
                    .status < 300);
        QVERIFY(rawRequest("DELETE", book.resolved(QUrl(QStringLiteral("c2.vcf")))).status < 300);
        QVERIFY(rawRequest("PUT", book.resolved(QUrl(QStringLiteral("c3.vcf"))),
                           vcard("c3", "Edited there"))
                    .status < 300);
        rename("Card 3", QStringLiteral("Edited here"));

        f.key(Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(f.find<CardConflictDialog>("cardConflict") &&
                                     f.find<CardConflictDialog>("cardConflict")->isVisible(),
                                 15000);
        // Escape decides nothing: the user's text stays, and the next save meets it again.
        f.find<CardConflictDialog>("cardConflict")->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!actions()->isBusy(), 15000);
        QCOMPARE(names(),
                 (std::vector<std::string>{"Added", "Card 0", "Changed there", "Edited here"}));
        QVERIFY(modified());
        QVERIFY(stored("c3.vcf").find("Edited there") != std::string::npos);

        // Undo takes the refresh back as one step; redo brings it again.
        f.page->undo();
        QCOMPARE(names(), (std::vector<std::string>{"Card 0", "Card 1", "Card 2", "Edited here"}));
        f.page->redo();
        QCOMPARE(names(),
                 (std::vector<std::string>{"Added", "Card 0", "Changed there", "Edited here"}));
    }

    void aRememberedPasswordIsOfferedAndKeptOutOfTheSettings() {
        const QUrl book = bookWith(*server, 1);
        f.page->openAddressBook();
        logIn(book, QStringLiteral("secret"), true);
        QCOMPARE(names(), std::vector<std::string>{"Card 0"});
        QCOMPARE(secrets.size(), std::size_t(1));
        settings->sync();
        QVERIFY(!qf::testing::readAll(settings->fileName()).contains("secret"));

        f.page->openAddressBook();
        QTRY_VERIFY(f.find<QDialog>("addressBookLogin") &&
                    f.find<QDialog>("addressBookLogin")->isVisible());
        QCOMPARE(f.find<QLineEdit>("carddavPassword")->text(), QStringLiteral("secret"));
        QCOMPARE(f.find<QLineEdit>("carddavServer")->text(), book.toString());
        f.find<QDialog>("addressBookLogin")->reject();
        QTRY_VERIFY(!actions()->isBusy());
    }

    void uploadSendsAFilesNewCardsAndLeavesEqualOnesAlone() {
        const QUrl book = bookWith(*server, 1);
        const QString path = dir->filePath(QStringLiteral("people.vcf"));
        QVERIFY(qf::testing::writeAll(
            path, QByteArray::fromStdString(vcard("c0", "Card 0") +
                                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Brand New\r\n"
                                            "N:;Brand New;;;\r\nEND:VCARD\r\n")));
        f.page->openFile(path);
        QVERIFY(!modified());
        f.page->uploadToAddressBook();
        logIn(book, QStringLiteral("secret"));
        QVERIFY2(lastNotice().contains(QStringLiteral("1 new, 0 changed, 1 unchanged, 0 not sent")),
                 qPrintable(lastNotice()));
        const auto listing = rawRequest("PROPFIND", book, {}, {{"Depth", "1"}});
        QCOMPARE(QString::fromUtf8(listing.body).count(QStringLiteral(".vcf</")), 2);
        // The new card's UID is the document's now, a step to save into the file.
        QVERIFY(modified());
        const std::string added =
            f.page->state().cards[static_cast<std::size_t>(rowOf("Brand New"))]->rawText();
        QVERIFY(added.find("UID:") != std::string::npos);
        QVERIFY(!actions()->session());
    }

    void aCardTheServerRefusesStaysMarkedUntilASaveStoresIt() {
        const QUrl book = bookWith(*server, 2);
        open(book);
        // Radicale refuses a photo that is no base64 (400 Bad Request); the other change goes.
        f.page->document().addImportedCards(
            vcard("refused", "Broken Photo", "PHOTO;ENCODING=b;TYPE=JPEG:!!!notbase64\r\n"));
        rename("Card 0", QStringLiteral("Renamed"));
        saveAndWait();
        QVERIFY(stored("c0.vcf").find("FN:Renamed") != std::string::npos);
        QVERIFY(problemShown("Renamed").isEmpty());
        const QString problem = problemShown("Broken Photo");
        QVERIFY2(problem.contains(QStringLiteral("Bad Request")), qPrintable(problem));
        const CardListModel* model = f.page->document().model();
        const QModelIndex row = model->index(rowOf("Broken Photo"));
        QCOMPARE(model->data(row, Qt::ToolTipRole).toString(), problem);
        QVERIFY(model->data(row, Qt::AccessibleTextRole).toString().contains(problem));
        QVERIFY(!model->data(model->index(rowOf("Renamed")), Qt::ToolTipRole).isValid());
        QVERIFY2(lastNotice().contains(QStringLiteral("Broken Photo")) &&
                     lastNotice().contains(QStringLiteral("Bad Request")),
                 qPrintable(lastNotice()));
        // The card's text stays in the document, and the document waits to be saved.
        Svcard* card = f.page->state().cards[static_cast<std::size_t>(rowOf("Broken Photo"))].get();
        QVERIFY(card->rawText().find("!!!notbase64") != std::string::npos);
        QVERIFY(modified());

        // Saved again unchanged: refused again, still marked.
        saveAndWait();
        QCOMPARE(problemShown("Broken Photo"), problem);

        // The photo taken out, the next save stores the card and the mark goes.
        const Svcard before = *card;
        QVERIFY(card->removeProperty(*card->firstPropertyIndex("PHOTO")));
        f.page->document().recordEdit(card, before);
        saveAndWait();
        QVERIFY2(!modified(), qPrintable(lastNotice()));
        QVERIFY(problemShown("Broken Photo").isEmpty());
        const auto listing = rawRequest("PROPFIND", book, {}, {{"Depth", "1"}});
        QCOMPARE(QString::fromUtf8(listing.body).count(QStringLiteral(".vcf</")), 3);
    }

    void aRefusedCardChangedBackLosesItsMark() {
        const QUrl book = bookWith(*server, 1);
        open(book);
        f.page->document().addImportedCards(
            vcard("refused", "Broken Photo", "PHOTO;ENCODING=b;TYPE=JPEG:!!!notbase64\r\n"));
        saveAndWait();
        QVERIFY(!problemShown("Broken Photo").isEmpty());
        // Undone, the card is nothing to send: the save has no refusal left to show.
        f.page->undo();
        saveAndWait();
        QVERIFY(!modified());
        f.page->redo();
        QVERIFY(problemShown("Broken Photo").isEmpty());
    }

    void aWrongPasswordAsksForTheLoginAgain() {
        const QUrl book = bookWith(*server, 1);
        for (const bool thenRight : {false, true}) {
            f.page->openAddressBook();
            answerLogin(book, QStringLiteral("wrong"));
            // The same dialog comes back, saying why, with the address and the user name kept
            // and the password emptied for typing it again.
            QTRY_VERIFY_WITH_TIMEOUT(
                shownLogin() && shownLogin()
                                    ->findChild<QWidget*>(QStringLiteral("carddavLoginProblemRow"))
                                    ->isVisible(),
                15000);
            QDialog* again = shownLogin();
            QCOMPARE(again->findChild<QLabel*>(QStringLiteral("carddavLoginProblem"))->text(),
                     QString::fromStdString(textsOf(f.page).carddav_wrong_password()));
            QCOMPARE(again->findChild<QLineEdit*>(QStringLiteral("carddavServer"))->text(),
                     book.toString());
            QCOMPARE(again->findChild<QLineEdit*>(QStringLiteral("carddavUser"))->text(),
                     QStringLiteral("alice"));
            auto* password = again->findChild<QLineEdit*>(QStringLiteral("carddavPassword"));
            QVERIFY(password->text().isEmpty());
            QCOMPARE(again->focusWidget(), password);
            QVERIFY(!f.page->state().isLoaded());
            if (!thenRight) {
                again->reject();
                QTRY_VERIFY(!actions()->isBusy());
                QVERIFY(!f.page->state().isLoaded());
                QVERIFY(!actions()->session());
                continue;
            }
            QTest::keyClicks(password, QStringLiteral("secret"));
            auto* open = again->findChild<QPushButton*>(QStringLiteral("carddavOpenButton"));
            QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
            QTRY_VERIFY_WITH_TIMEOUT(!actions()->isBusy(), 15000);
            QCOMPARE(names(), std::vector<std::string>{"Card 0"});
            QVERIFY(actions()->session());
        }
    }

    // The password changed on the server while the book was open: a save, and a refresh the
    // user asked for, ask for the login again (the address shown but kept), Cancel says why and
    // leaves the document as it was, and the new password runs the step.
    void aLoginRefusedWhileTheBookIsOpenIsAskedAgain_data() {
        QTest::addColumn<bool>("saving");
        QTest::newRow("save") << true;
        QTest::newRow("refresh") << false;
    }
    void aLoginRefusedWhileTheBookIsOpenIsAskedAgain() {
        QFETCH(bool, saving);
        const QUrl book = bookWith(*server, 2);
        open(book);
        QVERIFY(actions()->session());
        const S& s = textsOf(f.page);
        if (saving) {
            rename("Card 0", QStringLiteral("Renamed"));
        } else {
            QVERIFY(rawRequest("PUT", book.resolved(QUrl(QStringLiteral("c9.vcf"))),
                               vcard("c9", "Added"), {{"If-None-Match", "*"}})
                        .status == 201);
        }
        server->setPassword("alice", "changed");
        const auto restore = qScopeGuard([this] { server->setPassword("alice", "secret"); });
        for (const bool thenRight : {false, true}) {
            f.page->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.page->window()));
            f.key(saving ? Qt::Key_S : Qt::Key_F5, saving ? Qt::ControlModifier : Qt::NoModifier);
            QVERIFY(actions()->isBusy());
            QTRY_VERIFY2_WITH_TIMEOUT(shownLogin(), qPrintable(lastNotice()), 15000);
            QDialog* again = shownLogin();
            QCOMPARE(again->windowTitle(), QString::fromStdString(s.carddav_sign_in_title(
                                               actions()->documentName().toStdString())));
            QCOMPARE(again->findChild<QLabel*>(QStringLiteral("carddavLoginProblem"))->text(),
                     QString::fromStdString(s.carddav_wrong_password()));
            auto* address = again->findChild<QLineEdit*>(QStringLiteral("carddavServer"));
            QCOMPARE(address->text(), book.toString());
            QVERIFY(address->isReadOnly());
            QCOMPARE(again->findChild<QLineEdit*>(QStringLiteral("carddavUser"))->text(),
                     QStringLiteral("alice"));
            auto* password = again->findChild<QLineEdit*>(QStringLiteral("carddavPassword"));
            QVERIFY(password->text().isEmpty());
            QCOMPARE(again->focusWidget(), password);
            auto* signIn = again->findChild<QPushButton*>(QStringLiteral("carddavOpenButton"));
            QCOMPARE(signIn->text(), QString::fromStdString(s.carddav_sign_in()));
            QVERIFY(actions()->isBusy());
            if (!thenRight) {
                again->reject();
                QTRY_VERIFY(!actions()->isBusy());
                QCOMPARE(lastNotice(), QString::fromStdString(s.carddav_wrong_password()));
                if (saving) {
                    QVERIFY(modified());
                    QVERIFY(stored("c0.vcf").find("Renamed") == std::string::npos);
                } else {
                    QCOMPARE(rowOf("Added"), -1);
                }
                continue;
            }
            QTest::keyClicks(password, QStringLiteral("changed"));
            again->findChild<QCheckBox*>(QStringLiteral("carddavRemember"))->setChecked(true);
            QTest::mouseClick(signIn, Qt::LeftButton, {}, signIn->rect().center());
            QTRY_VERIFY_WITH_TIMEOUT(!actions()->isBusy(), 15000);
            QVERIFY(!shownLogin());
            // The new password is the one kept, in the secret store only.
            QCOMPARE(secrets.size(), std::size_t(1));
            QCOMPARE(secrets.begin()->second, QStringLiteral("changed"));
            settings->sync();
            QVERIFY(!qf::testing::readAll(settings->fileName()).contains("changed"));
            if (saving) {
                QVERIFY2(!modified(), qPrintable(lastNotice()));
                QVERIFY(stored("c0.vcf").find("FN:Renamed") != std::string::npos);
            } else {
                QVERIFY(rowOf("Added") >= 0);
            }
        }
    }

    // A certificate for 127.0.0.1 that no system trusts, made by openssl: name.pem and
    // name-key.pem in the test's folder, and its SHA-256 fingerprint as the window shows it.
    void makeCertificate(const QString& name, QString* fingerprint) {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        QProcess make;
        make.start(openssl,
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    dir->filePath(name + QStringLiteral("-key.pem")), QStringLiteral("-out"),
                    dir->filePath(name + QStringLiteral(".pem")), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                    QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        QVERIFY(make.waitForFinished(60000));
        QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
        const QList<QSslCertificate> made =
            QSslCertificate::fromPath(dir->filePath(name + QStringLiteral(".pem")));
        QCOMPARE(made.size(), 1);
        *fingerprint =
            QString::fromLatin1(made[0].digest(QCryptographicHash::Sha256).toHex(':').toUpper());
    }
    // From the next start on, the server shows the certificate of that name.
    void serveWith(RadicaleServer& server, const QString& name) const {
        server.useTls(dir->filePath(name + QStringLiteral(".pem")).toStdString(),
                      dir->filePath(name + QStringLiteral("-key.pem")).toStdString());
    }

    void anUntrustedCertificateIsAskedAboutOnceForTheServer() {
        if (!QSslSocket::supportsSsl()) QSKIP("no TLS in this Qt");
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl makes the test's certificate (scripts/setup)");
        QString fingerprint;
        makeCertificate(QStringLiteral("certificate"), &fingerprint);
        if (QTest::currentTestFailed()) return;

        RadicaleServer tls;
        serveWith(tls, QStringLiteral("certificate"));
        QVERIFY2(tls.start(), qPrintable(tls.log()));
        const QUrl book = bookWith(tls, 1);
        QCOMPARE(book.scheme(), QStringLiteral("https"));

        // No: nothing opens and nothing is remembered.
        f.page->openAddressBook();
        answerLogin(book, QStringLiteral("secret"));
        QTRY_VERIFY_WITH_TIMEOUT(shownQuestion(), 15000);
        QVERIFY2(shownQuestion()->text().contains(fingerprint),
                 qPrintable(shownQuestion()->text()));
        answerQuestion(QMessageBox::No);
        QTRY_VERIFY(!actions()->isBusy());
        QVERIFY(!f.page->state().isLoaded());
        settings->sync();
        QVERIFY(!qf::testing::readAll(settings->fileName()).contains("trusted"));

        // Yes: the book opens over TLS, and the answer is kept for this server.
        f.page->openAddressBook();
        answerLogin(book, QStringLiteral("secret"));
        answerQuestion(QMessageBox::Yes);
        QTRY_VERIFY_WITH_TIMEOUT(!actions()->isBusy(), 15000);
        QCOMPARE(names(), std::vector<std::string>{"Card 0"});
        rename("Card 0", QStringLiteral("Over TLS"));
        saveAndWait();
        QVERIFY(!modified());
        QVERIFY(tls.storedCard("alice", lastBook(), "c0.vcf")->find("FN:Over TLS") !=
                std::string::npos);

        // The next time it is not asked again.
        f.page->openAddressBook();
        logIn(book, QStringLiteral("secret"));
        QVERIFY(!shownQuestion());
        QCOMPARE(names(), std::vector<std::string>{"Over TLS"});
    }

    // The server's certificate changes while its book is open (renewed, say): a save asks
    // whether to trust the new one over the window; No keeps the change here without a
    // word, Yes sends it and remembers the new certificate beside the old one.
    void aCertificateChangedWhileTheBookIsOpenIsAskedAbout() {
        if (!QSslSocket::supportsSsl()) QSKIP("no TLS in this Qt");
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl makes the test's certificate (scripts/setup)");
        QString first, second;
        makeCertificate(QStringLiteral("first"), &first);
        makeCertificate(QStringLiteral("second"), &second);
        if (QTest::currentTestFailed()) return;
        RadicaleServer tls;
        serveWith(tls, QStringLiteral("first"));
        QVERIFY2(tls.start(), qPrintable(tls.log()));
        const QUrl book = bookWith(tls, 1);
        f.page->openAddressBook();
        answerLogin(book, QStringLiteral("secret"));
        answerQuestion(QMessageBox::Yes);
        QTRY_VERIFY_WITH_TIMEOUT(!actions()->isBusy(), 15000);
        QCOMPARE(names(), std::vector<std::string>{"Card 0"});

        tls.stop();
        serveWith(tls, QStringLiteral("second"));
        QVERIFY2(tls.start(), qPrintable(tls.log()));
        rename("Card 0", QStringLiteral("Renewed"));
        for (const bool trust : {false, true}) {
            f.page->save();
            QTRY_VERIFY_WITH_TIMEOUT(shownQuestion(), 15000);
            QVERIFY2(shownQuestion()->text().contains(second), qPrintable(shownQuestion()->text()));
            QCOMPARE(shownQuestion()->windowTitle(), actions()->documentName());
            const std::size_t notices = f.fake->notices.size();
            answerQuestion(trust ? QMessageBox::Yes : QMessageBox::No);
            QTRY_VERIFY_WITH_TIMEOUT(!actions()->isBusy(), 15000);
            if (!trust) {
                QCOMPARE(f.fake->notices.size(), notices);
                QVERIFY(modified());
                QVERIFY(tls.storedCard("alice", lastBook(), "c0.vcf")->find("Renewed") ==
                        std::string::npos);
                continue;
            }
            QVERIFY2(!modified(), qPrintable(lastNotice()));
            QVERIFY(tls.storedCard("alice", lastBook(), "c0.vcf")->find("FN:Renewed") !=
                    std::string::npos);
        }
        settings->sync();
        const QByteArray kept = qf::testing::readAll(settings->fileName());
        QVERIFY2(kept.contains(first.toLatin1()) && kept.contains(second.toLatin1()),
                 kept.constData());
    }

    void plainHttpToAnotherMachineAsksBeforeConnecting() {
        // Whatever the window sends goes to this listener on 127.0.0.1, its proxy: nothing
        // reaches another machine, and the test sees what would have left.
        QTcpServer proxy;
        QVERIFY(proxy.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        int connections = 0;
        QByteArray received;
        connect(&proxy, &QTcpServer::newConnection, &proxy, [&] {
            while (QTcpSocket* socket = proxy.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [socket, &received] {
                    received += socket->readAll();
                    if (!received.contains("\r\n\r\n")) return;
                    socket->write(
                        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                        "Connection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        QNetworkProxy::setApplicationProxy(QNetworkProxy(
            QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
        struct NoProxyAfter {
            ~NoProxyAfter() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
        } noProxyAfter;
        const QUrl elsewhere(QStringLiteral("http://contacts.invalid:5232/alice/shop/"));

        // No: nothing is sent anywhere.
        f.page->openAddressBook();
        answerLogin(elsewhere, QStringLiteral("secret"));
        QTRY_VERIFY_WITH_TIMEOUT(shownQuestion(), 15000);
        QCOMPARE(shownQuestion()->text(),
                 QString::fromStdString(textsOf(f.page).carddav_plain_http()));
        QCOMPARE(connections, 0);
        answerQuestion(QMessageBox::No);
        QTRY_VERIFY(!actions()->isBusy());
        QTest::qWait(200);
        QCOMPARE(connections, 0);
        QVERIFY(!f.page->state().isLoaded());

        // Yes: the request goes (here to the proxy, which answers that the server is away).
        f.page->openAddressBook();
        answerLogin(elsewhere, QStringLiteral("secret"));
        answerQuestion(QMessageBox::Yes);
        QTRY_VERIFY_WITH_TIMEOUT(!actions()->isBusy(), 15000);
        QVERIFY(connections > 0);
        QVERIFY2(received.contains("http://contacts.invalid:5232/"), received.constData());
        QCOMPARE(lastNotice(), QString::fromStdString(textsOf(f.page).carddav_unreachable()));
        QVERIFY(!f.page->state().isLoaded());
    }

    void aServerStoppedMidSaveKeepsTheChanges() {
        RadicaleServer own;
        QVERIFY2(own.start(), qPrintable(own.log()));
        const QUrl book = bookWith(own, 2);
        open(book);
        rename("Card 0", QStringLiteral("Not yet stored"));
        own.stop();
        saveAndWait();
        QCOMPARE(lastNotice(), QString::fromStdString(textsOf(f.page).carddav_unreachable()));
        QVERIFY(modified());
        QVERIFY(rowOf("Not yet stored") >= 0);
    }
};

QTEST_MAIN(AddressBookWindowTest)
#include "address_book_window_test.moc"
