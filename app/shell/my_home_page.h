// The application's one page: a title bar with the title and the language label over a body
// that shows the empty layout (New, Open, the drop hint) while no document is loaded, and the
// loaded layout otherwise (with a bar over it when another program changed the open file): the side
// panel for ticked cards, Add and Open over the contact list, the card editor of the selected card
// and the floating save button. The page builds and wires: the document (CardDocument) owns the
// cards and their history, the file actions (FileActions) open, save and export, the drop filter
// watches drags over the body, and the page redraws itself whenever the document changes.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "document/card_document.h"

class QAction;
class QStackedWidget;
class QUndoStack;
class QVBoxLayout;

namespace qf {

class AddressBookActions;
class CardEditor;
class DeleteConfirmation;
class DiskChangeBar;
class DropFilter;
class DuplicatesDialog;
class EditorArea;
class EmptyLayout;
class LoadedLayout;
class FileActions;
class ListCardView;
class Platform;
class SaveButton;
class SendToPhoneDialog;
class TitleBar;
class WindowMenu;

class MyHomePage : public QWidget {
    Q_OBJECT

  public:
    explicit MyHomePage(Platform& platform, QWidget* parent = nullptr);
    ~MyHomePage() override;

    CardDocument& document() { return document_; }
    const MyHomePageState& state() const { return document_.state(); }
    QUndoStack* undoStack() const { return document_.undoStack(); }
    ListCardView* list() const { return list_; }
    CardEditor* editor() const;
    DuplicatesDialog* duplicatesDialog() const { return duplicatesDialog_; }
    // The Send to phone dialog while it is open, or null.
    SendToPhoneDialog* sendDialog() const;
    AddressBookActions* addressBooks() const { return addressBooks_; }

    // The actions of the page's controls and keys, also reachable for tests and benchmarks.
    // Each first writes the text of the editor's focused field into its card.
    void createNewFile();
    void openFromDialog();
    void openDropped(const QStringList& files);
    // Opens a file named on the command line as a drop of it would.
    void openFile(const QString& path);
    // Saves to the file, or to the address book the document came from (answered later).
    bool save();
    // Open address book… (asks first when there are unsaved changes), Upload to address
    // book… and the refresh of the address book shown (F5).
    void openAddressBook();
    void uploadToAddressBook();
    void refreshAddressBook();
    void exportContacts();
    // Send to phone: the ticked cards (every card when none is ticked), as saving them would
    // write them now, served to a phone from a dialog modal to the page.
    void sendToPhone();
    // Opens the file again as it is on disk (after another program changed it), asking first
    // when the document has unsaved changes.
    void reloadFromDisk();
    void addCard();
    void uncheckAll();
    // Delete acts on the ticked cards the search shows; the ticks it hides are kept.
    void askToDeleteChecked();
    void deleteChecked();
    void selectCard(int index);
    void tapLanguage();
    void undo();
    void redo();
    // Find duplicates: the groups of cards that share a number or a name, in a dialog whose
    // Merge buttons call askToMerge.
    void findDuplicates();
    // Shows what merging the group (card positions, ascending) gives and lets the user choose
    // whose name to keep and which cards stay out; its Merge calls mergeDuplicates.
    void askToMerge(const std::vector<std::size_t>& group);
    // Merges the group into its first card as chosen, as one undo step. Numbers without a
    // country code are read in the region of the cards' numbers and the system's locale (not
    // the window's language). False when it did not fit.
    bool mergeDuplicates(const std::vector<std::size_t>& group, const MergeChoice& choice = {});

    // True when the document differs from the one opened or saved last, typed text not yet
    // written into a card included.
    bool isModified() const;
    // Asks before a changed document is closed or replaced: true when the caller may go on.
    // The page asks so too when its window is about to close, once it watches the window's
    // events (MyApp installs it as the frame's event filter).
    bool mayDropChanges();
    // Writes the title of the window: the document's name, the modified mark, the program.
    void updateTitle();

  signals:
    // The language label was tapped.
    void languageChangeRequested();

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void addShortcuts();
    // A key of the window: runs action while no dialog covers the page (and, with
    // needsDocument, while a document is loaded).
    QAction* addKeys(const QList<QKeySequence>& keys, bool needsDocument,
                     const std::function<void()>& action);
    bool dialogIsOpen() const;
    // The region of the system's locale (empty when it names none).
    std::string systemRegion() const;
    void retranslate();
    void placeSaveButton();
    // The ticked cards the search hides, and the places of those it shows.
    std::size_t hiddenTicks() const;
    std::vector<std::size_t> tickedShownPlaces() const;
    // The side panel: open while cards are ticked; Delete while some of them are shown.
    void updateTicks();
    void setTabOrder();

    // Draws the page again from the document.
    void rebuild();
    void updateEditor();
    void dropEditor();
    // The editor wrote a field into its card: a step from the card's copy taken before, and
    // the card's row drawn again.
    void cardWritten();
    // After an undo step: the selected card in view, an open duplicates list up to date.
    void showStep();
    // Runs before every action: writes the text of the editor's focused field into its card.
    // With leaveEditor the focus also leaves the editor, as at a click outside the field:
    // for actions that may replace or remove cards, choose another one or reload the fields,
    // so that no later loss of focus writes into a card that is gone or a text nobody typed.
    void beforeAction(bool leaveEditor = false);
    void step(bool back);

    Platform& platform_;
    CardDocument document_;
    FileActions* files_ = nullptr;
    AddressBookActions* addressBooks_ = nullptr;
    DropFilter* drops_ = nullptr;

    TitleBar* titleBar_ = nullptr;
    QWidget* body_ = nullptr;
    QStackedWidget* layouts_ = nullptr;
    EmptyLayout* emptyLayout_ = nullptr;
    LoadedLayout* loadedLayout_ = nullptr;
    ListCardView* list_ = nullptr;
    EditorArea* editorArea_ = nullptr;
    SaveButton* saveButton_ = nullptr;
    DeleteConfirmation* deleteConfirmation_ = nullptr;
    DuplicatesDialog* duplicatesDialog_ = nullptr;
    WindowMenu* menu_ = nullptr;
    DiskChangeBar* diskChangeBar_ = nullptr;
    QPointer<SendToPhoneDialog> sendDialog_;

    // The card the editor shows and a copy of it as it was before the field written last.
    Svcard* editBaseCard_ = nullptr;
    std::optional<Svcard> editBase_;
};

}  // namespace qf
