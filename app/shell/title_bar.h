// The blue bar at the top of the page: the application's title at the left, the language
// label at the right, which a tap (or Return or Space while it has the focus) asks to switch
// to the next language, and the menu button. Its height follows the title's font. It reads its
// texts in the current language.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace qf {

class TapLabel;

class TitleBar : public QWidget {
    Q_OBJECT

  public:
    explicit TitleBar(QWidget* parent = nullptr);

    TapLabel* languageLabel() const { return language_; }
    // Opens the window's menu (WindowMenu), at the right end.
    QToolButton* menuButton() const { return menuButton_; }
    // Reads the title and the language's name in the current language.
    void retranslate();

  signals:
    void languageTapped();

  private:
    QLabel* title_;
    TapLabel* language_;
    QToolButton* menuButton_;
};

}  // namespace qf
