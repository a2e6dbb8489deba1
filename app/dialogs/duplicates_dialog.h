// The duplicates found in the document: a list with a row per group (each card's number,
// name, telephone numbers and note, read only for the rows in view) and a Merge button that
// asks for the selected group to be merged (the page shows what the merge gives before anything
// changes). The groups are found on another thread while the dialog shows how far the search
// has come; Cancel stops it. The page refills the dialog after every merge; a document without
// duplicates shows a line that says so.
#pragma once

#include <QDialog>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "document/my_home_page_state.h"
#include "duplicates/duplicate_groups.h"

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

namespace qf {

class DuplicateGroupsModel;

struct DuplicateGroupView {
    std::vector<std::size_t> cards;  // positions in the document, from 0
};

class DuplicatesDialog : public QDialog {
    Q_OBJECT

  public:
    explicit DuplicatesDialog(QWidget* parent);
    ~DuplicatesDialog() override;

    // Looks for the groups of duplicates among the cards, numbers read in region, on another
    // thread; the list shows them once found. The cards must not change until the search has
    // ended: stopSearch() first.
    void showGroupsOf(const MyHomePageState& document, const std::string& region);
    // Stops a running search and waits for its thread to end.
    void stopSearch();
    bool isSearching() const { return thread_ != nullptr; }
    std::vector<DuplicateGroupView> groups() const;
    DuplicateGroupsModel* model() const { return model_; }
    QListView* list() const { return list_; }

  signals:
    // Merge was pressed for the selected group: its card positions.
    void mergeRequested(const std::vector<std::size_t>& group);
    // A search ended and its groups show.
    void groupsShown();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();
    void searchEnded();
    void showProgress();
    void updateControls();

    const MyHomePageState* document_ = nullptr;
    DuplicateGroupsModel* model_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* none_ = nullptr;
    QLabel* searching_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* merge_ = nullptr;
    QPushButton* close_ = nullptr;
    QTimer* progressTimer_ = nullptr;

    // The running search: its thread, what it shares with it and what it found.
    QThread* thread_ = nullptr;
    std::shared_ptr<DuplicateSearchControl> control_;
    std::shared_ptr<std::vector<std::vector<std::size_t>>> found_;
    std::size_t searchedCards_ = 0;
};

}  // namespace qf
