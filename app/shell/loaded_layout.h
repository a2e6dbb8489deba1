// What the page shows while a document is loaded: Add, Export, Send to phone, Open and Find
// duplicates over the search and the contact list, a splitter, a thin line and the editor area,
// with the side panel of Delete and Cancel for ticked cards opening over the editor's edge. It
// lays the controls out and says which was pressed; the page acts.
#pragma once

#include <QWidget>

#include <cstddef>
#include <vector>

class QLabel;
class QPushButton;
class QSplitter;

namespace qf {

class CardListModel;
class EditorArea;
class ListCardView;
class ListControls;
class SidePanel;

class LoadedLayout : public QWidget {
    Q_OBJECT

  public:
    // The list shows model; the editor area keeps editorBottomRoom free below the editor.
    LoadedLayout(CardListModel* model, int editorBottomRoom, QWidget* parent = nullptr);

    ListCardView* list() const { return list_; }
    EditorArea* editorArea() const { return editorArea_; }
    SidePanel* sidePanel() const { return sidePanel_; }
    // Between the list's column and the editor; its sizes are what the settings remember.
    QSplitter* splitter() const { return splitter_; }
    // The controls the Tab key walks before the editor's fields, and after them (once the
    // page's save button has had its turn).
    std::vector<QWidget*> tabOrderBeforeEditor() const;
    std::vector<QWidget*> tabOrderAfterSave() const;

    // Reads the buttons' texts in the current language.
    void retranslate();
    // The ticked cards the list shows (Delete acts on them) and those the search hides, which
    // the side panel counts.
    void setTicks(std::size_t shown, std::size_t hidden);
    // Upload to an address book is offered for a document of a file, not for a book's own.
    void setUploadOffered(bool offered);

  signals:
    void addRequested();
    void exportRequested();
    void sendToPhoneRequested();
    void openRequested();
    void duplicatesRequested();
    void addressBookRequested();
    void uploadRequested();
    void deleteRequested();
    void cancelRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildSidePanel();
    QPushButton* makeButton(const char* objectName, void (LoadedLayout::*pressed)());

    SidePanel* sidePanel_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* hiddenTicks_ = nullptr;
    std::size_t hiddenTickCount_ = 0;
    QPushButton* addButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* duplicatesButton_ = nullptr;
    QPushButton* addressBookButton_ = nullptr;
    QPushButton* uploadButton_ = nullptr;
    QWidget* searchField_ = nullptr;
    ListControls* listControls_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* editorPane_ = nullptr;
    ListCardView* list_ = nullptr;
    EditorArea* editorArea_ = nullptr;
};

}  // namespace qf
