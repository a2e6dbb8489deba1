/*
 * Sets up the application window and its language. The constructor applies the light theme when
 * the running application is a QApplication, loads the starting locale's texts, then builds the
 * main window around a MyHomePage whose language callback is changeLanguage. Each language change
 * moves the locale index on, reloads the app's catalogue and Qt's own translations, and sends
 * LanguageChange to every top-level window.
 */
#include "my_app.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>

#include "l10n_qt.h"
#include "my_home_page.h"
#include "theme.h"

namespace qf {
namespace {

// Builds the Qt locale name from the language code plus "_" and a non-empty country code, so "zh"
// with "TW" gives "zh_TW".
QLocale toQLocale(const Locale& locale) {
    std::string name = locale.languageCode;
    if (locale.countryCode && !locale.countryCode->empty()) name += "_" + *locale.countryCode;
    return QLocale(QString::fromStdString(name));
}

}  // namespace

MyApp::MyApp(Platform& platform) : platform_(platform) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        theme::applyLightTheme(*app);
    // The texts are loaded before the first view reads one.
    loadLocale();
    frame_ = std::make_unique<QMainWindow>();
    frame_->setObjectName(QStringLiteral("frame"));
    frame_->setWindowTitle(QStringLiteral("Quillfold"));
    page_ = new MyHomePage([this] { changeLanguage(); }, platform_);
    frame_->setCentralWidget(page_);
    frame_->resize(1000, 700);
}

MyApp::~MyApp() = default;

void MyApp::show() { frame_->show(); }

void MyApp::loadLocale() {
    const Locale& locale = supportedLocales().at(static_cast<std::size_t>(localeIndex_));
    if (delegate_.isSupported(locale)) installS(delegate_.load(locale));
    const QLocale qtLocale = toQLocale(locale);
    QLocale::setDefault(qtLocale);
    // The previous translator is removed before loading, so a failed load leaves none of the old
    // language's Qt texts installed.
    QCoreApplication::removeTranslator(&qtTexts_);
    if (qtTexts_.load(qtLocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts_);
}

void MyApp::changeLanguage() {
    // Cycles through indices 2, 0, 1, then 2 again.
    localeIndex_ = (localeIndex_ + 1) % 3;
    loadLocale();
    // A default-built QLocale is the default that loadLocale has just set.
    if (frame_) frame_->setLocale(QLocale());
    // Every view re-reads its texts on LanguageChange; a widget passes the event on to its
    // children.
    QEvent event(QEvent::LanguageChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        QCoreApplication::sendEvent(window, &event);
}

}  // namespace qf
