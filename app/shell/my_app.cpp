/*
 * The application object: it picks the starting language from the settings, loads the app's texts
 * and Qt's own texts, and builds the main window around the home page. The constructor runs in a
 * fixed order. It applies the theme, then loads the locale before any view reads a text, then
 * builds the frame and the page, then restores the splitter and the list order. The page's
 * languageChangeRequested signal leads to changeLanguage. That reloads the texts, stores the
 * choice and sends LanguageChange to every top-level window.
 */
#include "shell/my_app.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSplitter>

#include <algorithm>

#include "carddav/address_book_actions.h"
#include "list/list_controls.h"
#include "shell/l10n_qt.h"
#include "shell/my_home_page.h"
#include "shell/splitter_memory.h"
#include "shell/theme.h"

namespace qf {
namespace {

// A language "xx" with country "YY" becomes "xx_YY". An absent or empty country leaves just "xx".
QLocale toQLocale(const Locale& locale) {
    std::string name = locale.languageCode;
    if (locale.countryCode && !locale.countryCode->empty()) name += "_" + *locale.countryCode;
    return QLocale(QString::fromStdString(name));
}

constexpr int kTraditionalChinese = 2;
const QString kLanguageKey = QStringLiteral("language");

// This name is both what the settings store and what rememberedLocaleIndex compares against. Both
// sides build it the same way, so they match.
std::string localeName(const Locale& locale) {
    return locale.languageCode + (locale.countryCode ? "_" + *locale.countryCode : "");
}

}  // namespace

// Both a null settings pointer and a stored name that no supported locale matches give
// kTraditionalChinese.
int MyApp::rememberedLocaleIndex(QSettings* settings) {
    if (!settings) return kTraditionalChinese;
    const std::string kept = settings->value(kLanguageKey).toString().toStdString();
    const std::vector<Locale>& locales = supportedLocales();
    for (std::size_t i = 0; i < locales.size(); ++i)
        if (localeName(locales[i]) == kept) return static_cast<int>(i);
    return kTraditionalChinese;
}

QSize MyApp::minimumWindowSize() { return {720, 480}; }

MyApp::MyApp(Platform& platform, QSettings* settings)
    : platform_(platform), settings_(settings), localeIndex_(rememberedLocaleIndex(settings)) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        theme::applyLightTheme(*app);
    // The texts are loaded before the first view reads one.
    loadLocale();
    frame_ = std::make_unique<QMainWindow>();
    frame_->setObjectName(QStringLiteral("frame"));
    frame_->setWindowTitle(QStringLiteral("Quillfold"));
    page_ = new MyHomePage(platform_);
    page_->addressBooks()->setSettings(settings_);
    QObject::connect(page_, &MyHomePage::languageChangeRequested, page_,
                     [this] { changeLanguage(); });
    frame_->setCentralWidget(page_);
    // The list's width is where the user left it.
    if (settings_)
        new SplitterMemory(page_->findChild<QSplitter*>(QStringLiteral("listSplitter")), settings_,
                           QStringLiteral("window/listSplitter"));
    // The list's order is the one chosen last.
    if (auto* controls = page_->findChild<ListControls*>()) controls->setSettings(settings_);
    // Closing the window asks about unsaved changes first.
    frame_->installEventFilter(page_);
    page_->updateTitle();
    // Never larger than the screen's free area; small screens still get the whole window.
    QSize size(1000, 700);
    QSize minimum = minimumWindowSize();
    // boundedTo keeps the smaller value in each dimension. On a 1280x650 free area the window is
    // 1000x650 and the minimum stays 720x480. On a 640x400 area both the window and the minimum
    // become 640x400.
    if (const QScreen* screen = frame_->screen()) {
        const QSize available = screen->availableGeometry().size();
        size = size.boundedTo(available);
        minimum = minimum.boundedTo(available);
    }
    frame_->setMinimumSize(minimum);
    frame_->resize(size);
}

MyApp::~MyApp() = default;

void MyApp::show() { frame_->show(); }

void MyApp::loadLocale() {
    const Locale& locale = supportedLocales().at(static_cast<std::size_t>(localeIndex_));
    // Only a supported locale replaces the app's texts through the delegate.
    if (delegate_.isSupported(locale)) installS(delegate_.load(locale));
    const QLocale qtLocale = toQLocale(locale);
    QLocale::setDefault(qtLocale);
    // Removing the translator before reloading keeps it from being installed twice. If the load
    // fails, it stays uninstalled.
    QCoreApplication::removeTranslator(&qtTexts_);
    if (qtTexts_.load(qtLocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts_);
}

void MyApp::changeLanguage() {
    // The index wraps around three values: 0 goes to 1, then 2, then back to 0.
    localeIndex_ = (localeIndex_ + 1) % 3;
    loadLocale();
    if (settings_)
        settings_->setValue(kLanguageKey, QString::fromStdString(localeName(supportedLocales().at(
                                              static_cast<std::size_t>(localeIndex_)))));
    // QLocale() now returns the default that loadLocale just set.
    if (frame_) frame_->setLocale(QLocale());
    // Every view re-reads its texts on LanguageChange; a widget passes the event on to its
    // children.
    QEvent event(QEvent::LanguageChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        QCoreApplication::sendEvent(window, &event);
}

}  // namespace qf
