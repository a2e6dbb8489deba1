// The blue bar at the top of the page: the application's title at the left and the language
// label at the right, which a tap (or Return or Space while it has the focus) asks to switch
// to the next language. It reads its texts in the current language.
#pragma once

#include <QWidget>

class QLabel;

namespace qf {

class TapLabel;

class TitleBar : public QWidget {
    Q_OBJECT

  public:
    explicit TitleBar(QWidget* parent = nullptr);

    TapLabel* languageLabel() const { return language_; }
    // Reads the title and the language's name in the current language.
    void retranslate();

  signals:
    void languageTapped();

  private:
    QLabel* title_;
    TapLabel* language_;
};

}  // namespace qf
