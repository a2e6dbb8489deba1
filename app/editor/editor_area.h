// The scrolling area beside the contact list that hosts the card editor of the selected card.
// It scrolls where the window is too low for the editor; beside the editor and below its last
// row it keeps room (bottomRoom) for the page's floating save button, so that no field stays
// under it. The editor is made when a card first shows and taken down when none does.
#pragma once

#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>

namespace qf {

class CardEditor;
class Svcard;

class EditorArea : public QScrollArea {
    Q_OBJECT

  public:
    explicit EditorArea(int bottomRoom, QWidget* parent = nullptr);
    ~EditorArea() override;

    CardEditor* editor() const { return editor_; }
    // Shows card in the editor, making the editor first when there is none.
    void showCard(Svcard* card);
    // Takes the editor down at once, so that none of its timers or focus changes reaches a
    // card that may be gone.
    void dropEditor();
    // How the editor asks for an image file when a photo is to be set.
    void setPhotoChooser(std::function<std::optional<QString>()> chooser);

  signals:
    // A new editor shows, or rows came or went in it (its fields take their place in the
    // Tab order).
    void editorMade();
    // The editor's signals, passed on.
    void typed();
    void cardWritten();

  private:
    QWidget* area_;
    CardEditor* editor_ = nullptr;
    std::function<std::optional<QString>()> photoChooser_;
};

}  // namespace qf
