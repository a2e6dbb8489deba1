// The groups of a card (CATEGORIES) as tags: each a small button that removes it when pressed,
// and a field in which Return (or leaving it) adds the group typed.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace qf {

class EditorLineEdit;

class GroupTags : public QWidget {
    Q_OBJECT

  public:
    explicit GroupTags(QWidget* parent = nullptr);

    void setTexts(const QString& heading, const QString& add, const QString& remove);
    void setGroups(const std::vector<std::string>& groups);
    const std::vector<std::string>& groups() const { return groups_; }

    EditorLineEdit* field() const { return field_; }
    std::vector<QWidget*> tabChain() const;

  signals:
    // The card's groups are to be these.
    void groupsChosen(const std::vector<std::string>& groups);
    void typed();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rebuildTags();
    void addTyped(const std::string& text);

    QLabel* heading_;
    QWidget* tagArea_;
    QVBoxLayout* tagRows_;
    EditorLineEdit* field_;
    QString remove_;
    std::vector<std::string> groups_;
    std::vector<QToolButton*> tags_;
    int laidOutWidth_ = 0;
};

}  // namespace qf
