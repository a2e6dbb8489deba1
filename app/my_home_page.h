// The application's one page: a title bar with the title and the language label over a body
// that shows the empty layout (New, Open, the drop hint) while no document is loaded, and the
// loaded layout otherwise: the side panel for ticked cards, Add and Open over the contact
// list, the card editor of the selected card and the floating save button. Files dropped
// anywhere on the body are opened. The page owns the contact document and draws itself from
// it. Every change of the document is a step of the page's undo stack; the stack's clean
// state is the document as opened or saved last, which the window's title marks. Before a
// changed document is closed or replaced the page asks whether to save it.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "document/my_home_page_state.h"

class QLabel;
class QScrollArea;
class QUndoStack;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QUndoStack;
class QVBoxLayout;

namespace qf {

class CardEditor;
class CardListModel;
class DeleteConfirmation;
class DuplicatesDialog;
class ListCardView;
class Platform;
class SaveButton;
class SidePanel;
class TapLabel;

class MyHomePage : public QWidget {
    Q_OBJECT

  public:
    MyHomePage(std::function<void()> changeLanguage, Platform& platform, QWidget* parent = nullptr);
    ~MyHomePage() override;

    MyHomePageState& state() { return state_; }
    const MyHomePageState& state() const { return state_; }
    ListCardView* list() const { return list_; }
    CardEditor* editor() const { return editor_; }

    // The actions of the page's controls, also reachable for tests and benchmarks.
    void createNewFile();
    void openFromDialog();
    void openDropped(const QStringList& files);
    // Opens a file named on the command line as a drop of it would.
    void openFile(const QString& path);
    void addCard();
    void uncheckAll();
    void askToDeleteChecked();
    void deleteChecked();
    void selectCard(int index);
    void tapLanguage();
    // Saves through the save dialog; true when the file was written.
    bool _write();
    void undo();
    void redo();

    // The document's undo stack. Every change is one step; opening a file or starting a new
    // one clears it. A feature with a change of its own pushes a QUndoCommand whose undo and
    // redo change state() inside applyStep (see CardEditCommand, AddCardCommand,
    // DeleteCardsCommand, MergeCommand).
    QUndoStack* undoStack() const { return undoStack_; }
    // What a step changed: one card's text (at row), the list of cards through takeCards and
    // putCards below (cards added or removed; the same card objects), or everything (cards
    // may have new addresses).
    enum class StepChange { OneCard, List, Everything };
    // Applies an undo or redo to the document: runs operation with the views told of the
    // change, redraws and shows the selected card.
    void applyStep(const std::function<void()>& operation, StepChange change, int row = -1);
    // Take the cards at places (ascending) out of the document and put cards so taken back,
    // telling the views which rows left or came: run by run of neighbouring places, so that
    // the list and the search keep everything else, or as a change of every row when the
    // places fall into many runs.
    std::vector<MyHomePageState::PlacedCard> takeCards(const std::vector<std::size_t>& places);
    void putCards(std::vector<MyHomePageState::PlacedCard> taken);

    // True when the document differs from the one opened or saved last, typed text not yet
    // written into a card included.
    bool isModified() const;
    // The file name the title shows: the file opened or saved last, or "Untitled".
    QString documentName() const;
    // Asks before a changed document is closed or replaced: true when the caller may go on
    // (nothing to lose, saved, or discarded), false when the user kept the document.
    bool mayDropChanges();
    // Writes the title of the window: the document's name, the modified mark, the program.
    void updateTitle();
    // Export (button beside Add, Ctrl+E): the export dialog, then the cards written as a
    // workbook, a CSV table or a vCard file by the chosen name's ending.
    void exportContacts();
    // Find duplicates (Ctrl+D): the groups of cards that share a number or a name, in a
    // dialog whose Merge buttons call mergeDuplicates.
    void findDuplicates();
    // Merges the group (card positions, ascending) into its first card as one undo step.
    // Numbers are compared in the region of the current language. False when it did not fit.
    bool mergeDuplicates(const std::vector<std::size_t>& group);
    DuplicatesDialog* duplicatesDialog() const { return duplicatesDialog_; }

    // Called by the card editor after it wrote a field: false redraws the contact list alone,
    // true redraws the whole page.
    void cardChanged(bool rebuildAll);

    // Draws the page again from the document.
    void rebuild();

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class ListChange { None, ReplaceAll, InsertAtTop, UncheckAll };

    QWidget* buildTitleBar();
    QWidget* buildEmptyLayout();
    QWidget* buildLoadedLayout();
    QPushButton* makeButton(const char* objectName, bool small = false);
    void retranslate();
    void placeSaveButton();
    void updateEditor();
    void dropEditor();
    void setTabOrder();
    // The editor wrote a field into its card: a step from the card's copy taken before.
    void recordCardEdit();
    // A file was opened or a new document started: no steps, nothing modified.
    void documentReplaced(const QString& path);
    void step(bool back);
    void addShortcut(const QList<QKeySequence>& keys, const std::function<void()>& action);

    // Runs before every action: writes the text of the editor's focused field into its card.
    // With leaveEditor the focus also leaves the editor, as at a click outside the field:
    // for actions that may replace or remove cards, choose another one or reload the fields,
    // so that no later loss of focus writes into a card that is gone or a text nobody typed.
    void beforeAction(bool leaveEditor = false);
    // Runs a document operation with the list announcing its change, then redraws the page.
    void change(ListChange listChange, const std::function<void()>& operation);
    // Reads the file as workbook bytes for the import or as vCard text in any encoding (asking
    // for the encoding when it cannot be recognised); a file that cannot be read or decoded
    // leaves the document as it was, is logged and named in an error notice.
    void openPath(const QString& path, bool spreadsheet);
    void openVcfText(std::string text, const QString& path);
    // Imports the file's bytes apart from the open document, which takes the cards only when
    // the import made some, so that a failed import changes nothing; the notice says how it went.
    void openSpreadsheet(const std::string& bytes, const QString& path);
    // Says how an import of the named file went: the cards it made, or why it failed.
    void showImportNotice(const ImportResult& result, const QString& name);
    // Shows an error notice that stays until dismissed, in place of any notice showing.
    void showError(const QString& text);

    bool handleDrag(QEvent* event);
    // The groups the dialog shows, read from the document now.
    void refreshDuplicates();

    std::function<void()> changeLanguage_;
    Platform& platform_;
    MyHomePageState state_;
    CardListModel* model_;

    TapLabel* languageLabel_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* body_ = nullptr;
    QStackedWidget* layouts_ = nullptr;
    QWidget* emptyLayout_ = nullptr;
    QWidget* loadedLayout_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QLabel* dragHint_ = nullptr;
    SidePanel* sidePanel_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* duplicatesButton_ = nullptr;
    QShortcut* exportShortcut_ = nullptr;
    QShortcut* duplicatesShortcut_ = nullptr;
    DuplicatesDialog* duplicatesDialog_ = nullptr;
    QPushButton* loadedOpenButton_ = nullptr;
    QWidget* searchField_ = nullptr;
    ListCardView* list_ = nullptr;
    QScrollArea* editorScroll_ = nullptr;
    QWidget* editorArea_ = nullptr;
    QVBoxLayout* editorLayout_ = nullptr;
    CardEditor* editor_ = nullptr;
    SaveButton* saveButton_ = nullptr;
    QShortcut* saveShortcut_ = nullptr;
    DeleteConfirmation* deleteConfirmation_ = nullptr;

    QUndoStack* undoStack_ = nullptr;
    // The card the editor shows and a copy of it as it was before the field written last.
    Svcard* editBaseCard_ = nullptr;
    std::optional<Svcard> editBase_;
    QString documentPath_;  // the file opened or saved last; empty for a new document
    bool inStep_ = false;

    bool inOperation_ = false;
    bool scrollToTopPending_ = false;
};

}  // namespace qf
