// The encoding question: the likely encodings with their names, the first one chosen until
// the user picks another, texts in the current language.
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/encoding_question.h"
#include "l10n/l10n.h"
#include "shell/l10n_qt.h"

using namespace qf;

// Each test installs its language strings with installS before it builds an EncodingQuestion, so
// no test relies on the language an earlier test left installed.
class EncodingQuestionTest : public QObject {
    Q_OBJECT

  private:
    // Three options in the order the list should show them: two names, one name and none. That
    // covers both the joined names and the no-names text, and BIG5, as the first, is the one
    // expected to be chosen until a click.
    const std::vector<EncodingOption> options_ = {
        {QStringLiteral("BIG5"), {QStringLiteral("王小明"), QStringLiteral("陳大文")}},
        {QStringLiteral("WINDOWS-1252"), {QStringLiteral("¤ý¤p©ú")}},
        {QStringLiteral("KOI8-R"), {}},
    };

  private slots:
    // Each row gives a language code and the title, Open button text and no-names text expected in
    // it; "en" is handled apart from the two region codes.
    void showsTheOptionsInTheCurrentLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("noNames");
        QTest::newRow("en") << "en"
                            << "Text encoding"
                            << "Open"
                            << "(no names)";
        QTest::newRow("zh_CN") << "CN"
                               << "文字编码"
                               << "打开"
                               << "(没有姓名)";
        QTest::newRow("zh_TW") << "TW"
                               << "文字編碼"
                               << "打開"
                               << "(沒有姓名)";
    }

    void showsTheOptionsInTheCurrentLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, open);
        QFETCH(QString, noNames);
        // "en" becomes an English locale with both optional fields empty; any other code becomes
        // the third field of a "zh" locale. For example, "TW" gives zh with TW.
        const Locale locale = language == QStringLiteral("en")
                                  ? Locale{"en", std::nullopt, std::nullopt}
                                  : Locale{"zh", std::nullopt, language.toStdString()};
        installS(S::load(locale));
        EncodingQuestion question(QStringLiteral("old.vcf"), options_, nullptr);
        QCOMPARE(question.windowTitle(), title);
        auto* hint = question.findChild<QLabel*>(QStringLiteral("encodingHint"));
        QVERIFY(hint->text().contains(QStringLiteral("old.vcf")));
        QCOMPARE(question.findChild<QPushButton*>(QStringLiteral("encodingOpenButton"))->text(),
                 open);
        QListWidget* list = question.list();
        QCOMPARE(list->objectName(), QStringLiteral("encodingList"));
        QCOMPARE(list->count(), 3);
        // An item's accessible text is the encoding name, a line break, then its names joined by "
        // · ".
        QCOMPARE(list->item(0)->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("BIG5\n王小明 · 陳大文"));
        // An option with no names gets the localized no-names text as its second line.
        QCOMPARE(list->item(2)->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("KOI8-R\n") + noNames);
        // Nothing was clicked, so the chosen encoding is still the first option's.
        QCOMPARE(question.chosenEncoding(), QStringLiteral("BIG5"));
    }

    void openTakesTheSelectedEncodingAndCancelNone() {
        installS(S::load({"en", std::nullopt, std::nullopt}));
        EncodingQuestion question(QStringLiteral("old.vcf"), options_, nullptr);
        question.show();
        QVERIFY(QTest::qWaitForWindowExposed(&question));
        QListWidget* list = question.list();
        // Clicking the centre of the second row selects it, and chosenEncoding follows that
        // selection before Open is pressed.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        QCOMPARE(question.chosenEncoding(), QStringLiteral("WINDOWS-1252"));
        QTest::mouseClick(question.findChild<QPushButton*>(QStringLiteral("encodingOpenButton")),
                          Qt::LeftButton);
        QCOMPARE(question.result(), int(QDialog::Accepted));

        // A second dialog, shown fresh, checks that Escape rejects it, the cancel path.
        EncodingQuestion other(QStringLiteral("old.vcf"), options_, nullptr);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::keyClick(&other, Qt::Key_Escape);
        QCOMPARE(other.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(EncodingQuestionTest)
#include "encoding_question_test.moc"
