// A card changed on the server while the user changed it too: both versions side by side
// (every field as the editor shows it, the fields that differ marked), and the user keeps
// theirs, takes the server's, or merges them as duplicates merge. Nothing is lost either way;
// Escape decides nothing, and the card stays marked until the user does.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QTextEdit;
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

    QTextEdit* mine_ = nullptr;
    QTextEdit* theirs_ = nullptr;
    Choice choice_ = Choice::none;
};

class S;

// One field of a card as the editor shows it: its label and its value.
struct CardSummaryLine {
    QString label;
    QString value;
    bool operator==(const CardSummaryLine&) const = default;
};

// The card's fields as the editor shows them, in the editor's order: the name, the nickname,
// telephones, e-mail addresses, postal addresses, organisation, job title, birthday, web
// sites, groups, the photo and the note.
std::vector<CardSummaryLine> cardSummary(const std::string& cardText, const S& s);

}  // namespace qf
