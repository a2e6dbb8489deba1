// The open contact document as the window holds it: the cards (MyHomePageState), the list
// model over them, the undo stack of their changes and the file they came from. It is the one
// place that changes cards: every change goes through it, it tells the model which rows
// changed (as a model's owner does, with the begin/end calls), and it emits changed()
// afterwards, once per change, so that the views redraw. A change the user can take back is a
// command on the undo stack (see commands/) whose redo() and undo() call the operations for
// commands below. The clean state of the stack is the document as opened or saved last.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/my_home_page_state.h"
#include "duplicates/card_merge.h"

class QUndoStack;

namespace qf {

class CardListModel;

class CardDocument : public QObject {
    Q_OBJECT

  public:
    explicit CardDocument(QObject* parent = nullptr);
    ~CardDocument() override;

    // The cards, the selection and the ticks. Read them here; change them through the
    // operations below.
    const MyHomePageState& state() const { return state_; }
    CardListModel* model() const { return model_; }
    QUndoStack* undoStack() const { return undoStack_; }

    bool isLoaded() const { return state_.isLoaded(); }
    int selectedIndex() const { return state_.selectedIndex; }
    // Waits for the cards of a large file still being built, so that any card may be read.
    void finishCards() { state_.finishCards(); }

    // The file opened or saved last; empty for a new document.
    const QString& currentFile() const { return currentFile_; }
    // True when the cards differ from the ones opened or saved last.
    bool isModified() const;
    // The document now is the file at path (opened or saved there): its path, with the clean
    // state set; currentFileChanged follows.
    void setCurrentFile(const QString& path);

    // Replace the whole document: a vCard text from the file at path (path empty for an
    // imported spreadsheet, which has no file to save to), or a new document of one blank
    // card. No steps: the history starts afresh.
    void openText(std::string text, const QString& path);
    void openImported(std::string cardText, const QString& path);
    void createNew();

    // Changes that are steps of the undo stack.
    void addCard();
    // The cards of an imported text after the document's cards, the first of them selected.
    void addImportedCards(std::string cardText);
    // Deletes the ticked cards; the selection goes.
    void deleteChecked();
    // Deletes the cards at places (ascending: the ticked cards the list shows); the selection
    // goes.
    void deleteCards(std::vector<std::size_t> places);
    // Merges the group of duplicates (card positions, ascending) into its first card as the
    // user chose (whose name, which cards stay out), reading numbers in the system's region;
    // false when the group does not fit the document.
    bool merge(const std::vector<std::size_t>& group, const std::string& region,
               const MergeChoice& choice = {});
    // What that merge would give, changing nothing; none when it would merge fewer than two.
    std::optional<MergePreview> previewMerge(const std::vector<std::size_t>& group,
                                             const MergeChoice& choice, const std::string& region);
    // A field of the editor wrote into card, which was before as it was: a step, unless the
    // card has left the document or the change happens while a step is being applied.
    void recordEdit(const Svcard* card, Svcard before);
    void undo();
    void redo();

    // Changes outside the history.
    void selectCard(int index);
    void uncheckAll();
    void setDragging(bool dragging);
    // Tells the model that the card at row changed outside the document (an editor wrote it).
    void cardEdited(int row);

    // The operations for commands: each tells the model, sets the selection to selectAfter and
    // emits changed() and stepApplied(). A card taken out keeps its address, its text and its
    // tick, so putting it back restores it byte for byte at the place it had.
    using PlacedCard = MyHomePageState::PlacedCard;
    // A blank card at the top, selected; cardAdded() follows.
    void insertNewCard();
    std::vector<PlacedCard> takeCards(const std::vector<std::size_t>& places, int selectAfter);
    void putCards(std::vector<PlacedCard> taken, int selectAfter);
    // Gives the card at place the text of snapshot. Nothing is announced when it has that text
    // already and the selection is selectAfter: a step pushed after the change it records.
    void restoreCard(std::size_t place, const Svcard& snapshot, int selectAfter);
    // Runs change on the cards, which may give any of them new addresses:
    // aboutToReplaceCards() goes first.
    void replaceCards(const std::function<void(MyHomePageState&)>& change);

  signals:
    // The cards, the ticks or the selection changed.
    void changed();
    // A blank card went in at the top of the list.
    void cardAdded();
    // The cards are about to get new addresses: whoever points to one lets go.
    void aboutToReplaceCards();
    // An undo step was done or taken back.
    void stepApplied();
    // The file's path or the clean state changed.
    void currentFileChanged();
    // The whole document was replaced (opened, imported or made new).
    void documentReplaced();

  private:
    void replaceDocument(const std::function<void()>& open, const QString& path);
    void setSelection(int index);
    void stepDone();

    MyHomePageState state_;
    CardListModel* model_;
    QUndoStack* undoStack_;
    QString currentFile_;
    // True while a command changes the document: a view reloading meanwhile may write into a
    // card, which is no step of its own.
    bool applyingStep_ = false;
};

}  // namespace qf
