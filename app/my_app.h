// The application: holds the current language and builds the frame, a window titled
// "Quillfold" in the light blue theme around the one page. It starts in Traditional Chinese;
// each changeLanguage moves on to English, then Simplified Chinese, then back.
#pragma once

#include <QTranslator>

#include <memory>

#include "generated/l10n.h"

class QMainWindow;

namespace qf {

class MyHomePage;
class Platform;

class MyApp {
  public:
    explicit MyApp(Platform& platform);
    ~MyApp();
    MyApp(const MyApp&) = delete;
    MyApp& operator=(const MyApp&) = delete;

    // Index into supportedLocales(): 0 English, 1 Simplified Chinese, 2 Traditional Chinese.
    int localeIndex() const { return localeIndex_; }
    QMainWindow* frame() const { return frame_.get(); }
    MyHomePage* homePage() const { return page_; }

    void show();
    // Advances to the next language and redraws every window in it. The document, the
    // selection and the ticks stay as they are.
    void changeLanguage();

  private:
    void loadLocale();

    Platform& platform_;
    AppLocalizationDelegate delegate_;
    // Qt's own texts (buttons of the file dialogs and the like) in the current language.
    QTranslator qtTexts_;
    int localeIndex_ = 2;
    std::unique_ptr<QMainWindow> frame_;
    MyHomePage* page_ = nullptr;
};

}  // namespace qf
