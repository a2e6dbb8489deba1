// The duplicates found in the document: one box per group with each card's number, name,
// telephone numbers and note, and a Merge button that asks for the group to be merged (the
// page shows what the merge gives before anything changes).
// The page fills it and refills it after every merge; a document without duplicates shows
// a line that says so.
#pragma once

#include <QDialog>

#include <cstddef>
#include <string>
#include <vector>

#include "document/my_home_page_state.h"
#include "export/card_fields.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qf {

struct DuplicateGroupView {
    std::vector<std::size_t> cards;  // positions in the document, from 0
    std::vector<CardFields> fields;  // what each card shows, in the same order
};

class DuplicatesDialog : public QDialog {
    Q_OBJECT

  public:
    explicit DuplicatesDialog(QWidget* parent);

    void setGroups(std::vector<DuplicateGroupView> groups);
    // Shows the groups of duplicates among the cards, numbers read in region.
    void showGroupsOf(const MyHomePageState& document, const std::string& region);
    const std::vector<DuplicateGroupView>& groups() const { return groups_; }

  signals:
    // A group's Merge button was pressed: its card positions.
    void mergeRequested(const std::vector<std::size_t>& group);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void rebuildGroups();

    std::vector<DuplicateGroupView> groups_;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QLabel* none_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace qf
