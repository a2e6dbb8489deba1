/*
 * Builds the address section of the card editor as a vertical stack of blocks: one block for each
 * address of the card, plus at most one open block for an address not yet in the card.
 * setAddresses and openBlock size the stack through resizeBlocks, and loadBlock fills a block
 * while keeping its combo box quiet. Edits come back through lambdas that find their block by the
 * sending widget with indexOf. They then emit addressWritten, kindChosen or removeRequested with
 * the card property that the block holds. The member openBlock_ and the open flag of the last
 * block together mark the one block that has no property yet.
 */
#include "editor/address_list.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/editor_style.h"
#include "editor/wheel_guard.h"

namespace qf {
namespace {

// Stems of the fields' object names, in the order that partOf maps them. A field is named
// address<Part><block index>, so the postcode of the third block is addressPostcode2.
const char* const kPartNames[AddressList::partCount] = {"Street", "Locality", "Region", "Postcode",
                                                        "Country"};

// Any part from 4 upward gives the country, so a wrong index never yields null. Every caller loops
// part over 0..partCount-1.
std::string* partOf(AddressField& address, int part) {
    switch (part) {
        case 0:
            return &address.street;
        case 1:
            return &address.locality;
        case 2:
            return &address.region;
        case 3:
            return &address.postcode;
        default:
            return &address.country;
    }
}

}  // namespace

// The blocks get a layout of their own, between the heading and the add button. A block added
// later therefore always lands above the button.
AddressList::AddressList(QWidget* parent)
    : QWidget(parent),
      headingLabel_(makeSectionHeading(this)),
      blocksLayout_(new QVBoxLayout),
      add_(makeAddButton(this)) {
    setObjectName(QStringLiteral("addressSection"));
    add_->setObjectName(QStringLiteral("addressAdd"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(headingLabel_);
    blocksLayout_->setContentsMargins(0, 0, 0, 0);
    blocksLayout_->setSpacing(12);
    layout->addLayout(blocksLayout_);
    layout->addWidget(add_, 0, Qt::AlignLeft);
    connect(add_, &QPushButton::clicked, this, &AddressList::openBlock);
}

// The texts are kept so that blocks made later get them from retitle in makeBlock, and blocks
// already shown are retitled at once. The parts are read by position, and a missing entry gives an
// empty name.
void AddressList::setTexts(const QString& heading, const QString& add, const QStringList& kinds,
                           const QString& remove, const QStringList& parts) {
    heading_ = heading;
    headingLabel_->setText(heading);
    add_->setText(QStringLiteral("+ ") + add);
    add_->setAccessibleName(add_->text());
    kinds_ = kinds;
    remove_ = remove;
    parts_ = parts;
    for (Block& block : blocks_) retitle(block);
}

void AddressList::retitle(Block& block) {
    // The index is read before clear(), which sets the combo box to no item. It is then put back
    // once the kinds in the new language are in.
    const int chosen = block.kind->currentIndex();
    // The blocker keeps the refill from emitting any of the combo box's signals.
    const QSignalBlocker blocker(block.kind);
    block.kind->clear();
    block.kind->addItems(kinds_);
    block.kind->setCurrentIndex(chosen);
    block.kind->setAccessibleName(heading_);
    block.remove->setToolTip(remove_);
    block.remove->setAccessibleName(remove_);
    for (int i = 0; i < partCount; ++i) {
        const QString name = parts_.value(i);
        block.labels[static_cast<std::size_t>(i)]->setText(name);
        block.fields[static_cast<std::size_t>(i)]->setAccessibleName(name);
    }
}

// For each block the order is kind, remove, then the five fields from top to bottom. The add
// button closes the chain.
std::vector<QWidget*> AddressList::tabChain() const {
    std::vector<QWidget*> chain;
    for (const Block& block : blocks_) {
        chain.push_back(block.kind);
        chain.push_back(block.remove);
        for (EditorLineEdit* field : block.fields) chain.push_back(field);
    }
    chain.push_back(add_);
    return chain;
}

std::vector<EditorLineEdit*> AddressList::fields() const {
    std::vector<EditorLineEdit*> all;
    for (const Block& block : blocks_)
        for (EditorLineEdit* field : block.fields) all.push_back(field);
    return all;
}

// The kinds list must have an entry for every address, because at() throws otherwise. Without
// keepOpenBlock the open block is dropped. With keepOpenBlock it stays after the card's addresses,
// so two addresses give three blocks. rowsChanged fires only when the number of blocks changed.
void AddressList::setAddresses(const std::vector<AddressField>& addresses,
                               const std::vector<int>& kinds, bool keepOpenBlock) {
    if (!keepOpenBlock) openBlock_ = false;
    const std::size_t before = blocks_.size();
    resizeBlocks(addresses.size() + (openBlock_ ? 1 : 0));
    for (std::size_t i = 0; i < addresses.size(); ++i)
        loadBlock(blocks_[i], addresses[i], kinds.at(i));
    // loadBlock cleared the open flag, so the last block is marked again here. That block is not
    // loaded, so its fields keep what the user typed.
    if (openBlock_) blocks_.back().open = true;
    if (blocks_.size() != before) emit rowsChanged();
}

void AddressList::openBlock() {
    // Only one open block exists at a time. A second click only moves the focus to the street
    // field of that block.
    if (!openBlock_) {
        openBlock_ = true;
        resizeBlocks(blocks_.size() + 1);
        loadBlock(blocks_.back(), AddressField{}, 0);
        blocks_.back().open = true;
        emit rowsChanged();
    }
    blocks_.back().fields[0]->setFocus(Qt::OtherFocusReason);
}

// Blocks are removed and added only at the end, so the blocks that stay keep their widgets and
// their focus. A removed widget is hidden and deleted later, because this can run from a slot of
// that block's own remove button.
void AddressList::resizeBlocks(std::size_t count) {
    while (blocks_.size() > count) {
        Block block = blocks_.back();
        blocks_.pop_back();
        for (EditorLineEdit* field : block.fields) field->detach();
        forgetNames(block.widget);
        block.widget->hide();
        block.widget->deleteLater();
    }
    while (blocks_.size() < count) {
        // The new block's position becomes the suffix of its object names.
        blocks_.push_back(makeBlock(static_cast<int>(blocks_.size())));
        blocksLayout_->addWidget(blocks_.back().widget);
        blocks_.back().widget->show();
    }
}

// The lambdas capture widgets, not positions, and look up their block only when the signal
// arrives. blocks_ may have grown or reallocated since the block was made.
AddressList::Block AddressList::makeBlock(int index) {
    Block block;
    block.widget = new QWidget(this);
    auto* grid = new QGridLayout(block.widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    block.kind = new QComboBox(block.widget);
    keepWheelForScrolling(block.kind);
    block.kind->setObjectName(QStringLiteral("addressKind%1").arg(index));
    block.kind->setFixedWidth(110);
    block.remove = makeRemoveButton(block.widget, remove_);
    block.remove->setObjectName(QStringLiteral("addressRemove%1").arg(index));
    auto* top = new QHBoxLayout;
    top->addWidget(block.kind);
    top->addStretch(1);
    top->addWidget(block.remove);
    grid->addLayout(top, 0, 0, 1, 2);
    for (int i = 0; i < partCount; ++i) {
        auto* label = new QLabel(block.widget);
        auto* field = new EditorLineEdit(block.widget);
        shapeEditorField(field);
        field->setWritesOnlyChanges(true);
        field->setObjectName(
            QStringLiteral("address%1%2").arg(QLatin1String(kPartNames[i])).arg(index));
        label->setBuddy(field);
        label->setWordWrap(true);
        block.labels[static_cast<std::size_t>(i)] = label;
        block.fields[static_cast<std::size_t>(i)] = field;
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(field, i + 1, 1);
        connect(field, &QLineEdit::textEdited, this, &AddressList::typed);
        // The whole address is built from the block's stored copy with only this part replaced, so
        // one field writes all five parts. In the open block an empty text writes nothing and the
        // block stays open. The first part with text ends the open state and emits the address
        // with no property, for example a postcode typed into a fresh block.
        connect(field, &EditorLineEdit::written, this, [this, field, i](const std::string& text) {
            const int at = indexOf(field);
            // A field whose block was already removed finds no index and is ignored.
            if (at < 0) return;
            Block& b = blocks_[static_cast<std::size_t>(at)];
            AddressField address = b.address;
            *partOf(address, i) = text;
            if (b.open) {
                if (text.empty()) return;
                openBlock_ = false;
                b.open = false;
                emit addressWritten(std::nullopt, address, b.kind->currentIndex());
            } else {
                emit addressWritten(address.property, address, b.kind->currentIndex());
            }
        });
    }
    grid->setColumnStretch(1, 1);
    // A kind chosen in the open block is not sent on its own. It is read from the combo box when
    // the block's first part is written.
    connect(block.kind, &QComboBox::activated, this, [this, kind = block.kind](int chosen) {
        const int at = indexOf(kind);
        if (at < 0) return;
        const Block& b = blocks_[static_cast<std::size_t>(at)];
        if (!b.open) emit kindChosen(b.address.property, chosen);
    });
    // For a card's block, removal is only requested: the block goes when the card is reloaded. The
    // open block has nothing in the card, so it is dropped here and the focus moves to the add
    // button.
    connect(block.remove, &QToolButton::clicked, this, [this, button = block.remove] {
        const int at = indexOf(button);
        if (at < 0) return;
        const Block& b = blocks_[static_cast<std::size_t>(at)];
        if (!b.open) {
            emit removeRequested(b.address.property);
            return;
        }
        openBlock_ = false;
        resizeBlocks(blocks_.size() - 1);
        emit rowsChanged();
        add_->setFocus(Qt::OtherFocusReason);
    });
    retitle(block);
    return block;
}

// The stored address carries the property that later signals name. The blocker keeps the kind
// change from emitting signals.
void AddressList::loadBlock(Block& block, const AddressField& address, int kind) {
    block.address = address;
    block.open = false;
    for (int i = 0; i < partCount; ++i)
        block.fields[static_cast<std::size_t>(i)]->load(
            QString::fromStdString(*partOf(block.address, i)));
    const QSignalBlocker blocker(block.kind);
    block.kind->setCurrentIndex(kind);
}

// The search is linear over the widgets of every block. It returns -1 when the sender belongs to
// no current block.
int AddressList::indexOf(const QObject* sender) const {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const Block& block = blocks_[i];
        if (block.kind == sender || block.remove == sender) return static_cast<int>(i);
        for (EditorLineEdit* field : block.fields)
            if (field == sender) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace qf
