#include "dialogs/duplicates_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "duplicates/duplicate_groups.h"
#include "shell/l10n_qt.h"

namespace qf {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// "0912-345-678, 02-2345-6789 (Work)" for the card's numbers; the kind in the current
// language's words for the table columns.
QString numbersOf(const CardFields& fields, const S& s) {
    QStringList numbers;
    for (const CardPhone& phone : fields.phones) {
        QString text = qs(phone.number);
        if (phone.kind == PhoneKind::work) text += QStringLiteral(" (%1)").arg(qs(s.company()));
        numbers << text;
    }
    return numbers.join(QStringLiteral(", "));
}

}  // namespace

DuplicatesDialog::DuplicatesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("duplicatesDialog"));
    setModal(true);
    resize(560, 480);

    content_ = new QWidget;
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setSpacing(12);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("duplicateGroups"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(content_);

    none_ = new QLabel;
    none_->setObjectName(QStringLiteral("noDuplicates"));
    none_->setAlignment(Qt::AlignCenter);

    close_ = new QPushButton;
    close_->setObjectName(QStringLiteral("closeButton"));
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(none_);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
}

void DuplicatesDialog::showGroupsOf(const MyHomePageState& document, const std::string& region) {
    std::vector<DuplicateGroupView> views;
    for (std::vector<std::size_t>& group : findDuplicateGroups(document.cards, region)) {
        DuplicateGroupView view;
        for (std::size_t index : group)
            view.fields.push_back(readCardFields(*document.cards[index]));
        view.cards = std::move(group);
        views.push_back(std::move(view));
    }
    setGroups(std::move(views));
}

void DuplicatesDialog::setGroups(std::vector<DuplicateGroupView> groups) {
    groups_ = std::move(groups);
    rebuildGroups();
}

void DuplicatesDialog::rebuildGroups() {
    const S& s = textsOf(this);
    setWindowTitle(qs(s.duplicates_title()));
    close_->setText(qs(s.close()));
    close_->setAccessibleName(close_->text());
    none_->setText(qs(s.duplicates_none()));
    none_->setAccessibleName(none_->text());
    none_->setVisible(groups_.empty());

    while (QLayoutItem* item = contentLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) delete widget;
        delete item;
    }
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const DuplicateGroupView& group = groups_[g];
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("duplicateGroup"));
        box->setFrameShape(QFrame::StyledPanel);
        auto* boxLayout = new QVBoxLayout(box);
        auto* head = new QHBoxLayout;
        auto* count =
            new QLabel(qs(s.duplicates_count())
                           .replace(QStringLiteral("{n}"), QString::number(group.cards.size())));
        QFont bold = count->font();
        bold.setBold(true);
        count->setFont(bold);
        auto* merge = new QPushButton(qs(s.duplicates_merge()));
        merge->setObjectName(QStringLiteral("mergeButton"));
        merge->setAccessibleName(merge->text());
        connect(merge, &QPushButton::clicked, this, [this, g] {
            // The callback refills the dialog, which deletes this button: copy the group first.
            if (g < groups_.size()) emit mergeRequested(std::vector<std::size_t>(groups_[g].cards));
        });
        head->addWidget(count);
        head->addStretch();
        head->addWidget(merge);
        boxLayout->addLayout(head);
        for (std::size_t i = 0; i < group.cards.size(); ++i) {
            const CardFields& fields = group.fields[i];
            const QString name = fields.name.empty() ? qs(s.empty()) : qs(fields.name);
            QString text =
                QStringLiteral("<b>%1. %2</b>").arg(group.cards[i] + 1).arg(name.toHtmlEscaped());
            const QString numbers = numbersOf(fields, s);
            if (!numbers.isEmpty()) text += QStringLiteral("<br>") + numbers.toHtmlEscaped();
            if (!fields.note.empty()) {
                text += QStringLiteral("<br><i>%1 %2</i>")
                            .arg(qs(s.note()).toHtmlEscaped(), qs(fields.note).toHtmlEscaped());
            }
            auto* row = new QLabel(text);
            row->setObjectName(QStringLiteral("duplicateCard"));
            row->setTextFormat(Qt::RichText);
            row->setWordWrap(true);
            row->setAccessibleName(row->text());
            boxLayout->addWidget(row);
        }
        contentLayout_->addWidget(box);
    }
    contentLayout_->addStretch();
}

void DuplicatesDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && maybeTextsOf(this)) rebuildGroups();
    QDialog::changeEvent(event);
}

}  // namespace qf
