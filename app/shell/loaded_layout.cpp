#include "shell/loaded_layout.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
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

constexpr int kListWidth = 200;

}  // namespace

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
    list_->setFixedWidth(kListWidth);

    auto* column = new QVBoxLayout;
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
    search->setFixedWidth(kListWidth);
    column->addWidget(search);
    searchField_ = search->field();
    column->addWidget(list_, 1);

    editorArea_ = new EditorArea(editorBottomRoom);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSidePanel());
    layout->addLayout(column);
    layout->addWidget(theme::makeDivider(this));
    layout->addWidget(editorArea_, 1);
    QWidget::setTabOrder(searchField_, list_);
}

QWidget* LoadedLayout::buildSidePanel() {
    auto* content = new QWidget;
    deleteButton_ = makeButton("deleteButton", &LoadedLayout::deleteRequested);
    cancelButton_ = makeButton("cancelButton", &LoadedLayout::cancelRequested);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(deleteButton_);
    layout->addWidget(cancelButton_);
    layout->addStretch();
    sidePanel_ = new SidePanel(content);
    return sidePanel_;
}

std::vector<QWidget*> LoadedLayout::tabOrderBeforeEditor() const {
    return {addButton_,        exportButton_, openButton_,
            duplicatesButton_, sendButton_,   addressBookButton_,
            uploadButton_,     searchField_,  list_};
}

std::vector<QWidget*> LoadedLayout::tabOrderAfterSave() const {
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
    sendButton_->setToolTip(QString::fromStdString(s.tooltip_with_key(
        s.send_to_phone(), kSendToPhoneKey.toString(QKeySequence::NativeText).toStdString())));
    addressBookButton_->setToolTip(addressBookButton_->text() + QStringLiteral(" (") +
                                   kOpenAddressBookKey.toString(QKeySequence::NativeText) + u')');
}

void LoadedLayout::setUploadOffered(bool offered) { uploadButton_->setVisible(offered); }

}  // namespace qf
