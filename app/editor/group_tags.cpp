/*
 * Shows a card's groups as tag buttons that remove them, in rows that wrap to the section's width,
 * above a field that adds one. Input never changes groups_ directly: adding or removing emits
 * groupsChosen with the whole new list, and setGroups brings the card's groups back and rebuilds
 * every tag. A change of width rebuilds them as well, since the wrapping depends on it.
 */
#include "editor/group_tags.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/editor_line_edit.h"
#include "editor/editor_style.h"

namespace qf {

GroupTags::GroupTags(QWidget* parent)
    : QWidget(parent),
      heading_(makeSectionHeading(this)),
      tagArea_(new QWidget(this)),
      tagRows_(new QVBoxLayout(tagArea_)),
      field_(new EditorLineEdit(this)) {
    setObjectName(QStringLiteral("groupSection"));
    field_->setObjectName(QStringLiteral("groupField"));
    shapeEditorField(field_);
    tagRows_->setContentsMargins(0, 0, 0, 0);
    tagRows_->setSpacing(4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(heading_);
    layout->addWidget(tagArea_);
    layout->addWidget(field_);
    connect(field_, &EditorLineEdit::written, this, &GroupTags::addTyped);
    // Return writes the field, so a group added with Return goes through written just like leaving
    // the field.
    connect(field_, &QLineEdit::returnPressed, field_, &EditorLineEdit::write);
    connect(field_, &QLineEdit::textEdited, this, &GroupTags::typed);
}

void GroupTags::setTexts(const QString& heading, const QString& add, const QString& remove) {
    heading_->setText(heading);
    field_->setPlaceholderText(add);
    field_->setAccessibleName(add);
    remove_ = remove;
    rebuildTags();
}

void GroupTags::setGroups(const std::vector<std::string>& groups) {
    // The second test forces a rebuild when the tags and the groups disagree on being empty, as
    // with groups set before any tags exist.
    if (groups == groups_ && !tags_.empty() == !groups.empty()) return;
    groups_ = groups;
    rebuildTags();
}

std::vector<QWidget*> GroupTags::tabChain() const {
    std::vector<QWidget*> chain(tags_.begin(), tags_.end());
    chain.push_back(field_);
    return chain;
}

void GroupTags::addTyped(const std::string& text) {
    const QString typed = QString::fromStdString(text).trimmed();
    // The field is cleared in every case, so a blank entry or one already present just disappears;
    // the duplicate test is exact after trimming.
    field_->load(QString());
    if (typed.isEmpty()) return;
    std::vector<std::string> groups = groups_;
    if (std::find(groups.begin(), groups.end(), typed.toStdString()) != groups.end()) return;
    groups.push_back(typed.toStdString());
    emit groupsChosen(groups);
}

void GroupTags::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a change from the width last laid out rebuilds, so a resize of the height alone does
    // nothing.
    if (event->size().width() != laidOutWidth_) rebuildTags();
}

void GroupTags::rebuildTags() {
    // The tags go in rows as wide as the section.
    for (QToolButton* tag : tags_) {
        forgetNames(tag);
        tag->hide();
        tag->deleteLater();
    }
    tags_.clear();
    // Each item is a row's layout; deleting it leaves the tags to deleteLater.
    while (QLayoutItem* item = tagRows_->takeAt(0)) delete item;
    laidOutWidth_ = width();
    // A floor of 200 lets a section not yet laid out, at width 0, still put several tags on a row.
    const int available = std::max(200, width());
    QHBoxLayout* row = nullptr;
    int used = 0;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        auto* tag = new QToolButton(tagArea_);
        const QString name = QString::fromStdString(groups_[i]);
        tag->setObjectName(QStringLiteral("groupTag%1").arg(i));
        tag->setText(name);
        tag->setIcon(crossIcon());
        tag->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tag->setLayoutDirection(Qt::RightToLeft);  // the cross after the name
        tag->setToolTip(remove_ + QStringLiteral(": ") + name);
        tag->setAccessibleName(name);
        tag->setFocusPolicy(Qt::StrongFocus);
        tag->setStyleSheet(QStringLiteral(
            "QToolButton { background: #e8f0fe; color: #174ea6; border: 1px solid #c6dafc; "
            "border-radius: 12px; padding: 3px 10px; }"
            "QToolButton:focus { border: 2px solid #2196f3; }"));
        // With 300 available and tags 120 wide each, two fit (240) and the third starts a new row.
        const int width = tag->sizeHint().width() + 6;
        if (!row || used + width > available) {
            row = new QHBoxLayout;
            row->setSpacing(6);
            row->addStretch(1);
            tagRows_->addLayout(row);
            used = 0;
        }
        // Each tag goes before the row's trailing stretch, which keeps the tags at the left.
        row->insertWidget(row->count() - 1, tag);
        tag->show();
        used += width;
        tags_.push_back(tag);
        connect(tag, &QToolButton::clicked, this, [this, i] {
            // The index is checked against the current groups, which may be fewer than when this
            // tag was made.
            if (i >= groups_.size()) return;
            std::vector<std::string> groups = groups_;
            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i));
            emit groupsChosen(groups);
        });
    }
    tagArea_->setVisible(!groups_.empty());
}

}  // namespace qf
