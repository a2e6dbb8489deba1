// The application: holds the current language and builds the frame, a window titled
// "Quillfold" in the light blue theme around the one page, as large as 1000 by 700 or the
// screen, whichever is smaller. It starts in the language chosen last (kept in the settings
// it is given), or in Traditional Chinese; each changeLanguage moves on to English, then
// Simplified Chinese, then back.
#pragma once

#include <QTranslator>

#include <memory>

#include "l10n/l10n.h"

class QMainWindow;
class QSettings;

namespace qf {

class MyHomePage;
class Platform;

class MyApp {
  public:
    // settings keeps the language between runs; null keeps nothing (tests, benchmarks).
    explicit MyApp(Platform& platform, QSettings* settings = nullptr);
    ~MyApp();
    MyApp(const MyApp&) = delete;
    MyApp& operator=(const MyApp&) = delete;

    // Index into supportedLocales(): 0 English, 1 Simplified Chinese, 2 Traditional Chinese.
    int localeIndex() const { return localeIndex_; }
    QMainWindow* frame() const { return frame_.get(); }
    MyHomePage* homePage() const { return page_; }

    // The language index kept in settings, or Traditional Chinese when none is kept.
    static int rememberedLocaleIndex(QSettings* settings);
    // The smallest size at which nothing in the window overlaps.
    static QSize minimumWindowSize();

    void show();
    // Advances to the next language and redraws every window in it. The document, the
    // selection and the ticks stay as they are.
    void changeLanguage();

  private:
    void loadLocale();

    Platform& platform_;
    QSettings* settings_;
    AppLocalizationDelegate delegate_;
    // Qt's own texts (buttons of the file dialogs and the like) in the current language.
    QTranslator qtTexts_;
    int localeIndex_;
    std::unique_ptr<QMainWindow> frame_;
    MyHomePage* page_ = nullptr;
};

}  // namespace qf
