// A card changed on the server while the user changed it too: both versions side by side (the
// name, the telephone numbers and the note as the editor shows them), and the user keeps
// theirs, takes the server's, or merges them as duplicates merge. Nothing is lost either way;
// Escape decides nothing, and the card stays marked until the user does.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace qf {

class CardConflictDialog : public QDialog {
    Q_OBJECT

  public:
    enum class Choice { none, keepMine, takeTheirs, merge };

    // theirs: the server's text of the card; none when it was deleted there.
    CardConflictDialog(const std::string& mine, const std::optional<std::string>& theirs,
                       QWidget* parent);

    Choice choice() const { return choice_; }

    // What each side shows, for the tests.
    QString mineShown() const;
    QString theirsShown() const;

  private:
    void choose(Choice choice);

    QPlainTextEdit* mine_ = nullptr;
    QPlainTextEdit* theirs_ = nullptr;
    Choice choice_ = Choice::none;
};

// The card as the editor shows it, one field a line: its name, its telephone numbers, then
// its note after an empty line.
QString cardSummary(const std::string& cardText);

}  // namespace qf
