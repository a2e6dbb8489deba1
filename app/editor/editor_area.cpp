/*
 * Hosts at most one CardEditor at the top of a frameless scrolled area whose layout ends in a
 * stretch. showCard makes the editor on the first card and hands later cards to the same editor.
 * dropEditor deletes the editor. The photo chooser is kept here so that an editor made later
 * receives it too.
 */
#include "editor/editor_area.h"

#include <QVBoxLayout>

#include "editor/card_editor.h"

namespace qf {
namespace {

constexpr int kInset = 28;

}  // namespace

EditorArea::EditorArea(int bottomRoom, QWidget* parent) : QScrollArea(parent), area_(new QWidget) {
    setObjectName(QStringLiteral("editorScroll"));
    area_->setObjectName(QStringLiteral("editorArea"));
    auto* layout = new QVBoxLayout(area_);
    // The save button floats in the lower right corner: the editor keeps clear of its column,
    // so that no field of a long, scrolled editor passes under it.
    layout->setContentsMargins(kInset, kInset, kInset + bottomRoom, kInset + bottomRoom);
    // The stretch takes the height the editor does not use, which keeps a short editor at the top
    // instead of centred.
    layout->addStretch();
    setWidget(area_);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    area_->setAutoFillBackground(false);
}

EditorArea::~EditorArea() { dropEditor(); }

void EditorArea::showCard(Svcard* card) {
    if (editor_) {
        editor_->setCard(card);
        return;
    }
    editor_ = new CardEditor(card, area_);
    connect(editor_, &CardEditor::typed, this, &EditorArea::typed);
    connect(editor_, &CardEditor::cardWritten, this, &EditorArea::cardWritten);
    // Rows coming or going in the editor are reported as editorMade too, so listeners rebuild the
    // Tab order for both cases.
    connect(editor_, &CardEditor::tabChainChanged, this, &EditorArea::editorMade);
    editor_->setPhotoChooser(photoChooser_);
    // Index 0 puts the editor before the stretch.
    static_cast<QVBoxLayout*>(area_->layout())->insertWidget(0, editor_);
    editor_->show();
    emit editorMade();
}

void EditorArea::setPhotoChooser(std::function<std::optional<QString>()> chooser) {
    photoChooser_ = std::move(chooser);
    if (editor_) editor_->setPhotoChooser(photoChooser_);
}

void EditorArea::dropEditor() {
    if (!editor_) return;
    CardEditor* editor = editor_;
    // editor_ is cleared before the delete, so a call that reaches this area while the editor is
    // being destroyed finds no editor.
    editor_ = nullptr;
    area_->layout()->removeWidget(editor);
    delete editor;
}

}  // namespace qf
