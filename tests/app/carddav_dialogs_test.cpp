// The dialogs of an address book on a CardDAV server, as standalone widgets: the login (Open
// only with an address, the password hidden), the choice among several address books, the
// progress with Cancel, and the side-by-side choice after a conflict, in each language.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "carddav/address_book_chooser.h"
#include "carddav/address_book_login.h"
#include "carddav/address_book_problem.h"
#include "carddav/address_book_progress.h"
#include "carddav/card_conflict_dialog.h"
#include "l10n/l10n.h"
#include "shell/l10n_qt.h"

using namespace qf;

namespace {

// Checks the CardDAV dialogs as standalone widgets, each built with no parent and no main window.
// Before every test init() installs English texts, so a test that loads another language does not
// leak into the next one. Widgets are reached by object name through child(), then driven with
// real keys and clicks or with the dialogs' own accessors. The login, chooser and progress tests
// read back what the user entered or chose, and the conflict tests check both shown sides, which
// rows are tinted, the choice each button records and the texts in English, simplified and
// traditional Chinese.
Locale localeOf(const QString& language) {
    return language == QStringLiteral("en") ? Locale{"en", std::nullopt, std::nullopt}
                                            : Locale{"zh", std::nullopt, language.toStdString()};
}

// Finds a descendant by object name and returns null when none matches; the tests dereference the
// result directly, so a renamed widget makes the test crash rather than fail.
template <typename T>
T* child(const QWidget& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Both cards share UID u1 but differ in name; only mine has a note and only theirs has a work
// phone, which gives each side something the other lacks.
const std::string kMine =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u1\r\nN:;Ann Lee;;;\r\nFN:Ann Lee\r\n"
    "TEL;TYPE=CELL:0912-345-678\r\nNOTE:my note\r\nEND:VCARD\r\n";
const std::string kTheirs =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u1\r\nN:;Ann Li;;;\r\nFN:Ann Li\r\n"
    "TEL;TYPE=CELL:0912-345-678\r\nTEL;TYPE=WORK:02-2345-6789\r\nEND:VCARD\r\n";

}  // namespace

class CardDavDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { installS(S::load(localeOf(QStringLiteral("en")))); }

    // The dialog starts with no remembered login and no password, so Open must be disabled.
    void loginOpensOnlyWithAnAddressAndHidesThePassword() {
        AddressBookLoginDialog dialog({}, QString(), nullptr);
        auto* open = child<QPushButton>(dialog, "carddavOpenButton");
        auto* password = child<QLineEdit>(dialog, "carddavPassword");
        QVERIFY(!open->isEnabled());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // An address of two spaces still leaves Open disabled, so blank input counts as no
        // address.
        QTest::keyClicks(child<QLineEdit>(dialog, "carddavServer"), QStringLiteral("  "));
        QVERIFY(!open->isEnabled());
        // The address is typed after the two spaces, yet login().server below has none, which
        // shows the address is trimmed when read.
        QTest::keyClicks(child<QLineEdit>(dialog, "carddavServer"),
                         QStringLiteral("https://dav.example/"));
        QVERIFY(open->isEnabled());
        QTest::keyClicks(child<QLineEdit>(dialog, "carddavUser"), QStringLiteral("alice"));
        QTest::keyClicks(password, QStringLiteral("s3cret"));
        child<QCheckBox>(dialog, "carddavRemember")->setChecked(true);
        const AddressBookLogin login = dialog.login();
        QCOMPARE(login.server, QStringLiteral("https://dav.example/"));
        QCOMPARE(login.user, QStringLiteral("alice"));
        QVERIFY(login.remember);
        // The password is read apart from the login, which holds only server, user and the
        // remember flag.
        QCOMPARE(dialog.password(), QStringLiteral("s3cret"));
    }

    // A remembered login fills the dialog, so Open is enabled without typing and the given
    // password is shown.
    void loginStartsFromWhatWasRemembered() {
        AddressBookLoginDialog dialog(
            {QStringLiteral("https://dav.example/"), QStringLiteral("alice"), true},
            QStringLiteral("kept"), nullptr);
        QVERIFY(child<QPushButton>(dialog, "carddavOpenButton")->isEnabled());
        QVERIFY(child<QCheckBox>(dialog, "carddavRemember")->isChecked());
        QCOMPARE(dialog.password(), QStringLiteral("kept"));
    }

    void loginAskedAgainSaysWhyAndTakesOnlyThePasswordAgain() {
        AddressBookLoginDialog dialog(
            {QStringLiteral("https://dav.example/"), QStringLiteral("alice"), true},
            QStringLiteral("wrong"), nullptr);
        // isVisibleTo is used because the dialog is never shown; the problem row is hidden until
        // askAgain.
        QVERIFY(!child<QWidget>(dialog, "carddavLoginProblemRow")->isVisibleTo(&dialog));
        dialog.askAgain(QStringLiteral("The server refused the user name or password."));
        QVERIFY(child<QWidget>(dialog, "carddavLoginProblemRow")->isVisibleTo(&dialog));
        QCOMPARE(child<QLabel>(dialog, "carddavLoginProblem")->text(),
                 QStringLiteral("The server refused the user name or password."));
        auto* password = child<QLineEdit>(dialog, "carddavPassword");
        // Asking again clears the password and puts the focus on it, while server, user and
        // remember stay as they were.
        QVERIFY(password->text().isEmpty());
        QCOMPARE(dialog.focusWidget(), password);
        QCOMPARE(dialog.login().server, QStringLiteral("https://dav.example/"));
        QCOMPARE(dialog.login().user, QStringLiteral("alice"));
        QVERIFY(dialog.login().remember);
    }

    // A book with a name is listed as the name followed by a newline; one without a name is listed
    // by its address alone.
    void chooserTakesTheSelectedBook() {
        AddressBookChooser dialog(
            {{QStringLiteral("Family"), QUrl("https://dav.example/a/family/")},
             {QString(), QUrl("https://dav.example/a/shop/")}},
            nullptr);
        QCOMPARE(dialog.list()->count(), 2);
        QVERIFY(dialog.list()->item(0)->text().startsWith(QStringLiteral("Family\n")));
        QCOMPARE(dialog.list()->item(1)->text(), QStringLiteral("https://dav.example/a/shop/"));
        // The first row is chosen by default; with an empty list Open is disabled and chosen()
        // returns -1.
        QCOMPARE(dialog.chosen(), 0);
        dialog.list()->setCurrentRow(1);
        QCOMPARE(dialog.chosen(), 1);
        AddressBookChooser empty({}, nullptr);
        QVERIFY(!child<QPushButton>(empty, "addressBookOpenButton")->isEnabled());
        QCOMPARE(empty.chosen(), -1);
    }

    void progressCountsAndCancels() {
        AddressBookProgress dialog(QStringLiteral("Shop"), nullptr);
        QCOMPARE(child<QLabel>(dialog, "carddavLoading")->text(),
                 QStringLiteral("Loading “Shop”…"));
        // A maximum of 0 makes the bar a busy indicator until setProgress gives a total.
        QCOMPARE(child<QProgressBar>(dialog, "carddavProgressBar")->maximum(), 0);
        dialog.setProgress(250, 1000);
        QCOMPARE(child<QProgressBar>(dialog, "carddavProgressBar")->value(), 250);
        QCOMPARE(child<QLabel>(dialog, "carddavProgressCount")->text(),
                 QStringLiteral("250 of 1000 contacts"));
        QSignalSpy cancelled(&dialog, &AddressBookProgress::cancelRequested);
        dialog.show();
        // Cancel emits cancelRequested once and hides the dialog; after it is shown again, Escape
        // emits a second time.
        QTest::mouseClick(child<QPushButton>(dialog, "carddavProgressCancel"), Qt::LeftButton);
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!dialog.isVisible());
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(cancelled.count(), 2);
    }

    // The choice is stored as an int so the test data column can hold it.
    void conflictShowsBothSidesAndTakesTheChoice_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("choice");
        QTest::newRow("keep mine")
            << "cardConflictKeepMine" << int(CardConflictDialog::Choice::keepMine);
        QTest::newRow("take theirs")
            << "cardConflictTakeTheirs" << int(CardConflictDialog::Choice::takeTheirs);
        QTest::newRow("merge") << "cardConflictMerge" << int(CardConflictDialog::Choice::merge);
    }
    void conflictShowsBothSidesAndTakesTheChoice() {
        QFETCH(QString, button);
        QFETCH(int, choice);
        CardConflictDialog dialog(kMine, kTheirs, nullptr);
        QVERIFY(dialog.mineShown().contains(QStringLiteral("my note")));
        QVERIFY(dialog.theirsShown().contains(QStringLiteral("02-2345-6789")));
        dialog.show();
        // Any of the three buttons records its choice and closes the dialog as accepted.
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(int(dialog.choice()), choice);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void conflictShowsEveryFieldAndTintsTheOnesTheOtherSideLacks() {
        const S& s = textsOf(qApp);
        const std::string full =
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u1\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
            "NICKNAME:Annie\r\nTEL;TYPE=CELL:0912-345-678\r\nEMAIL:ann@example.com\r\n"
            "ADR;TYPE=HOME:;;1 Main St;Taipei;;100;Taiwan\r\nORG:Shop;Sales\r\n"
            "TITLE:Clerk\r\nBDAY:1990-02-03\r\nURL:https://ann.example/\r\n"
            "CATEGORIES:Friends,Work\r\nNOTE:line one\\nline two\r\nEND:VCARD\r\n";
        const auto line = [](const std::string& label, const char* value) {
            return CardSummaryLine{QString::fromStdString(label), QString::fromUtf8(value)};
        };
        // The summary lists fields in a fixed order; the address drops empty parts (;;1 Main
        // St;Taipei;;100;Taiwan gives 1 Main St, Taipei, 100, Taiwan), the organisation joins
        // parts with " / ", groups with ", ", and the note's \n becomes a real line break.
        QCOMPARE(
            cardSummary(full, s),
            (std::vector<CardSummaryLine>{
                line(s.field_name(), "Ann Lee"), line(s.field_nickname(), "Annie"),
                line(s.field_telephone(), "0912-345-678"), line(s.field_email(), "ann@example.com"),
                line(s.field_address(), "1 Main St, Taipei, 100, Taiwan"),
                line(s.field_organisation(), "Shop / Sales"), line(s.field_job_title(), "Clerk"),
                line(s.field_birthday(), "1990-02-03"),
                line(s.field_web_site(), "https://ann.example/"),
                line(s.field_groups(), "Friends, Work"),
                line(s.field_note(), "line one\nline two")}));

        // Only an e-mail address differs: that is the row marked on each side.
        std::string other = full;
        other.replace(other.find("ann@example.com"), 15, "ann@shop.example");
        CardConflictDialog dialog(full, other, nullptr);
        const QString mine = child<QTextEdit>(dialog, "cardConflictMine")->toHtml();
        const QString theirs = child<QTextEdit>(dialog, "cardConflictTheirs")->toHtml();
        // Both cells of one row each.
        QCOMPARE(mine.count(QStringLiteral("bgcolor=\"#fff1c2\"")), 2);
        QCOMPARE(theirs.count(QStringLiteral("bgcolor=\"#fff1c2\"")), 2);
        QVERIFY(dialog.theirsShown().contains(QStringLiteral("ann@shop.example")));
    }

    void conflictWithACardDeletedOnTheServer() {
        // With no card on the server, the other side reads as deleted and Merge is disabled, since
        // there is nothing to merge with.
        CardConflictDialog dialog(kMine, std::nullopt, nullptr);
        QCOMPARE(dialog.theirsShown(), QStringLiteral("Deleted on the server"));
        QVERIFY(!child<QPushButton>(dialog, "cardConflictMerge")->isEnabled());
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        // Escape closes without any button, so the choice stays none.
        QCOMPARE(dialog.choice(), CardConflictDialog::Choice::none);
    }

    // The language column is either en or the region code that localeOf puts as the third part of
    // a zh locale.
    void textsInEveryLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QString>("wrongPassword");
        QTest::newRow("en") << "en"
                            << "Changed on the server"
                            << "Keep mine"
                            << "The server refused the user name or password.";
        QTest::newRow("zh_CN") << "CN"
                               << "服务器上已更改"
                               << "保留我的"
                               << "服务器拒绝了用户名或密码。";
        QTest::newRow("zh_TW") << "TW"
                               << "伺服器上已變更"
                               << "保留我的"
                               << "伺服器拒絕了使用者名稱或密碼。";
    }
    void textsInEveryLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, keep);
        QFETCH(QString, wrongPassword);
        // The texts are installed before the dialogs are built, so each dialog reads the chosen
        // language when it is created.
        installS(S::load(localeOf(language)));
        CardConflictDialog dialog(kMine, kTheirs, nullptr);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(child<QPushButton>(dialog, "cardConflictKeepMine")->text(), keep);
        carddav::Problem problem;
        problem.kind = carddav::Failure::wrongPassword;
        // A problem with only its kind set to wrongPassword must give the same message that
        // askAgain is shown in English.
        QCOMPARE(addressBookProblemText(textsOf(&dialog), problem), wrongPassword);
        AddressBookLoginDialog login({}, QString(), nullptr);
        QCOMPARE(login.windowTitle(), QString::fromStdString(textsOf(&login).carddav_open()));
    }
};

int main(int argc, char** argv) {
    // A QApplication must exist before any widget is built, so main creates it and then runs every
    // slot through qExec.
    QApplication application(argc, argv);
    CardDavDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "carddav_dialogs_test.moc"
