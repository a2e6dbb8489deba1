// The search above the contact list: a field that filters the list as the user types, and a
// label that tells how many cards are shown of how many ("N of M") while it filters. Ctrl+F
// (the platform's Find key) puts the keyboard focus into the field; Escape there clears it and
// gives the whole list back, scrolled to the selected card, with the focus on the list.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QShortcut;

namespace qf {

class ListCardView;

class SearchBar : public QWidget {
    Q_OBJECT

  public:
    explicit SearchBar(ListCardView* list, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QLabel* countLabel() const { return count_; }

    // Ctrl+F: the field takes the focus, its text selected so that typing replaces it.
    void focusField();
    // Escape: no search text, every card shown, the selected card in view.
    void clear();

  protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void retranslate();
    void updateCount();

    ListCardView* list_;
    QLineEdit* field_;
    QLabel* count_;
    QShortcut* find_;
};

}  // namespace qf
