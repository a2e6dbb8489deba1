/*
 * Lays out a loaded document as a splitter holding two panes. One is a list column with action
 * buttons, a search bar and the card list; the other is an editor pane with the editor area. A
 * side panel with Delete and Cancel sits over the editor pane's left edge, kept in place by an
 * event filter on that pane. Every button click is forwarded as a signal of this widget.
 * retranslate sets all texts, setTicks and setUploadOffered adjust what the panel and buttons
 * show, and the tab-order lists let the caller chain focus around the editor.
 */
#include "shell/loaded_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "editor/editor_area.h"
#include "list/list_card_view.h"
#include "list/search_bar.h"
#include "shell/l10n_qt.h"
#include "shell/theme.h"
#include "shell/window_keys.h"
#include "widgets/side_panel.h"

namespace qf {
namespace {

// The list column's width until the user drags the splitter, and the narrowest it goes.
constexpr int kListWidth = 240;
constexpr int kListMinWidth = 180;

}  // namespace

// Creates a themed button and forwards its clicks to the given signal of this widget.
QPushButton* LoadedLayout::makeButton(const char* objectName, void (LoadedLayout::*pressed)()) {
    QPushButton* button = theme::makePushButton(objectName, true);
    connect(button, &QPushButton::clicked, this, pressed);
    return button;
}

LoadedLayout::LoadedLayout(CardListModel* model, int editorBottomRoom, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("loadedLayout"));
    addButton_ = makeButton("addButton", &LoadedLayout::addRequested);
    exportButton_ = makeButton("exportButton", &LoadedLayout::exportRequested);
    sendButton_ = makeButton("sendToPhoneButton", &LoadedLayout::sendToPhoneRequested);
    duplicatesButton_ = makeButton("duplicatesButton", &LoadedLayout::duplicatesRequested);
    openButton_ = makeButton("loadedOpenButton", &LoadedLayout::openRequested);
    addressBookButton_ =
        makeButton("loadedOpenAddressBookButton", &LoadedLayout::addressBookRequested);
    uploadButton_ = makeButton("uploadButton", &LoadedLayout::uploadRequested);
    list_ = new ListCardView(model);

    auto* listPane = new QWidget;
    listPane->setObjectName(QStringLiteral("listPane"));
    listPane->setMinimumWidth(kListMinWidth);
    auto* column = new QVBoxLayout(listPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(10, 10, 10, 10);
    addRow->setSpacing(8);
    addRow->addWidget(addButton_);
    addRow->addWidget(exportButton_);
    addRow->addWidget(openButton_);
    addRow->addStretch();
    column->addLayout(addRow);
    auto* duplicatesRow = new QHBoxLayout;
    duplicatesRow->setContentsMargins(10, 0, 10, 10);
    duplicatesRow->addWidget(duplicatesButton_);
    duplicatesRow->addStretch();
    column->addLayout(duplicatesRow);
    // One button a row: side by side they would widen the column past the list.
    for (QPushButton* button : {sendButton_, addressBookButton_, uploadButton_}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(10, 0, 10, 10);
        row->addWidget(button);
        row->addStretch();
        column->addLayout(row);
    }
    // The search filters the list beneath it; it comes before the list for the Tab key.
    auto* search = new SearchBar(list_);
    column->addWidget(search);
    // The search bar hands out its line edit, which the tab order uses.
    searchField_ = search->field();
    column->addWidget(list_, 1);

    editorArea_ = new EditorArea(editorBottomRoom);
    editorPane_ = new QWidget;
    editorPane_->setObjectName(QStringLiteral("editorPane"));
    auto* editorRow = new QHBoxLayout(editorPane_);
    editorRow->setContentsMargins(0, 0, 0, 0);
    editorRow->setSpacing(0);
    editorRow->addWidget(theme::makeDivider(editorPane_));
    editorRow->addWidget(editorArea_, 1);

    // The list column is as wide as the user drags it; the editor takes the rest.
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("listSplitter"));
    // Panes cannot collapse to zero, so the list stops at its minimum width of 180.
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(5);
    splitter_->addWidget(listPane);
    splitter_->addWidget(editorPane_);
    // With stretch 0 on the list, resizing the window changes only the editor's width.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // The sizes give the list a tenth of the editor's share; Qt adjusts them to the space
    // available, within the list's minimum width.
    splitter_->setSizes({kListWidth, 10 * kListWidth});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter_);

    // The panel for ticked cards opens over the editor's edge beside the list, so that the
    // rows never move under the pointer while boxes are being ticked.
    buildSidePanel();
    // The filter on the editor pane re-pins the side panel whenever the pane is shown or resized.
    editorPane_->installEventFilter(this);
    QWidget::setTabOrder(searchField_, list_);
}

bool LoadedLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editorPane_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // The panel covers the pane's left SidePanel::kOpenWidth pixels at full height, and raise
        // keeps it above the editor area.
        sidePanel_->setGeometry(0, 0, SidePanel::kOpenWidth, editorPane_->height());
        sidePanel_->raise();
    }
    return QWidget::eventFilter(watched, event);
}

void LoadedLayout::buildSidePanel() {
    auto* content = new QWidget;
    deleteButton_ = makeButton("deleteButton", &LoadedLayout::deleteRequested);
    cancelButton_ = makeButton("cancelButton", &LoadedLayout::cancelRequested);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(deleteButton_);
    layout->addWidget(cancelButton_);
    hiddenTicks_ = new QLabel;
    hiddenTicks_->setObjectName(QStringLiteral("hiddenTicksLabel"));
    hiddenTicks_->setWordWrap(true);
    hiddenTicks_->setAlignment(Qt::AlignCenter);
    // Shown only by setTicks when ticked cards are hidden.
    hiddenTicks_->hide();
    layout->addWidget(hiddenTicks_);
    layout->addStretch();
    // Parented to the editor pane but outside its layout, so it overlaps the editor.
    sidePanel_ = new SidePanel(content, editorPane_);
}

// Widgets in Tab order, from the top buttons through the search field to the list; the search
// field comes before the list, as the constructor also sets.
std::vector<QWidget*> LoadedLayout::tabOrderBeforeEditor() const {
    return {addButton_,        exportButton_, openButton_,
            duplicatesButton_, sendButton_,   addressBookButton_,
            uploadButton_,     searchField_,  list_};
}

std::vector<QWidget*> LoadedLayout::tabOrderAfterSave() const {
    // The side panel's buttons, which follow the save button in Tab order.
    return {deleteButton_, cancelButton_};
}

void LoadedLayout::retranslate() {
    const S& s = textsOf(this);
    const std::pair<QPushButton*, std::string> buttons[] = {
        {deleteButton_, s.delete_()},
        {cancelButton_, s.cancel()},
        {addButton_, s.add()},
        {exportButton_, s.export_()},
        {sendButton_, s.send_to_phone()},
        {openButton_, s.open()},
        {duplicatesButton_, s.duplicates_title()},
        {addressBookButton_, s.carddav_open()},
        {uploadButton_, s.carddav_upload()},
    };
    for (const auto& [button, text] : buttons) {
        button->setText(QString::fromStdString(text));
        button->setAccessibleName(button->text());
    }
    sendButton_->setToolTip(QString::fromStdString(s.tooltip_key(
        s.send_to_phone(), kSendToPhoneKey.toString(QKeySequence::NativeText).toStdString())));
    addressBookButton_->setToolTip(addressBookButton_->text() + QStringLiteral(" (") +
                                   kOpenAddressBookKey.toString(QKeySequence::NativeText) + u')');
    // Uses the count stored by setTicks, so a language change keeps the current number.
    hiddenTicks_->setText(QString::fromStdString(s.delete_hidden_ticks(hiddenTickCount_)));
    hiddenTicks_->setAccessibleName(hiddenTicks_->text());
}

// Example: 0 shown and 3 hidden disables Delete and shows the label with the count 3; retranslate
// then refreshes every text to use that count.
void LoadedLayout::setTicks(std::size_t shown, std::size_t hidden) {
    deleteButton_->setEnabled(shown > 0);
    hiddenTickCount_ = hidden;
    hiddenTicks_->setVisible(hidden > 0);
    retranslate();
}

// Hides the upload button while offered is false.
void LoadedLayout::setUploadOffered(bool offered) { uploadButton_->setVisible(offered); }

}  // namespace qf
