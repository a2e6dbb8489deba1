// The application's one page: a title bar with the title and the language label over a body
// that shows the empty layout (New, Open, the drop hint) while no document is loaded, and the
// loaded layout otherwise: the side panel for ticked cards, Add over the contact list, the
// card editor of the selected card and the floating save button. Files dropped anywhere on
// the body are opened. The page owns the contact document and draws itself from it.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

#include "document/my_home_page_state.h"

class QLabel;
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
    void addCard();
    void uncheckAll();
    void askToDeleteChecked();
    void deleteChecked();
    void selectCard(int index);
    void tapLanguage();
    void _write();
    // Export (button beside Add, Ctrl+E): the export dialog, then the cards written as a
    // workbook, a CSV table or a vCard file by the chosen name's ending.
    void exportContacts();
    // Find duplicates (Ctrl+D): the groups of cards that share a number or a name, in a
    // dialog whose Merge buttons call mergeDuplicates.
    void findDuplicates();
    // Merges the group (card positions, ascending) into its first card as one undo step.
    // Numbers are compared in the region of the current language. False when it did not fit.
    bool mergeDuplicates(const std::vector<std::size_t>& group);
    // The page's undo steps (merges).
    QUndoStack* undoStack() const { return undoStack_; }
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
    // Imports into a document of its own and takes it only when the import made cards, so that
    // a failed import changes nothing.
    void openSpreadsheet(const std::string& bytes);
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
    QUndoStack* undoStack_ = nullptr;
    ListCardView* list_ = nullptr;
    QWidget* editorArea_ = nullptr;
    QVBoxLayout* editorLayout_ = nullptr;
    CardEditor* editor_ = nullptr;
    SaveButton* saveButton_ = nullptr;
    QShortcut* saveShortcut_ = nullptr;
    DeleteConfirmation* deleteConfirmation_ = nullptr;

    bool inOperation_ = false;
    bool scrollToTopPending_ = false;
};

}  // namespace qf
