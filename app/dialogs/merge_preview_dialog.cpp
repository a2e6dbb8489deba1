/*
 * Shows the cards of a group before a merge, each with a same-person check box and a radio button
 * for the name to keep, plus a live preview of the merged card. The constructor builds two grid
 * rows per card, ticks every card and checks the first name; retranslate() fills in the card texts
 * and then calls refresh(). Every toggle calls refresh(), which disables unticked cards and moves
 * the name choice off a disabled card. It then asks the preview callback for the result of
 * choice() and renders it as escaped rich text. Merge accepts the dialog and then emits
 * mergeConfirmed() with copies of the group and the choice.
 */
#include "dialogs/merge_preview_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/l10n_qt.h"

namespace qf {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// " (Work)", " (Home)", " (Fax)" or " (Pager)" after a number of that kind; nothing after a
// mobile number.
QString kindSuffix(PhoneKind kind, const S& s) {
    switch (kind) {
        case PhoneKind::work:
            return QStringLiteral(" (%1)").arg(qs(s.phone_work()));
        case PhoneKind::home:
            return QStringLiteral(" (%1)").arg(qs(s.phone_home()));
        case PhoneKind::fax:
            return QStringLiteral(" (%1)").arg(qs(s.export_title_fax()));
        case PhoneKind::pager:
            return QStringLiteral(" (%1)").arg(qs(s.export_title_pager()));
        case PhoneKind::mobile:
            break;
    }
    // Reached for mobile numbers, which get no suffix.
    return {};
}

}  // namespace

MergePreviewDialog::MergePreviewDialog(std::vector<std::size_t> group,
                                       std::vector<CardFields> fields, Preview preview,
                                       QWidget* parent)
    : QDialog(parent),
      group_(std::move(group)),
      fields_(std::move(fields)),
      preview_(std::move(preview)),
      nameGroup_(new QButtonGroup(this)),
      sameHeading_(new QLabel),
      nameHeading_(new QLabel),
      resultHeading_(new QLabel),
      result_(new QLabel),
      tooFew_(new QLabel),
      cancel_(new QPushButton),
      merge_(new QPushButton) {
    setObjectName(QStringLiteral("mergePreviewDialog"));
    setModal(true);
    resize(520, 460);

    auto* cards = new QGridLayout;
    cards->setHorizontalSpacing(16);
    cards->addWidget(sameHeading_, 0, 0);
    cards->addWidget(nameHeading_, 0, 1);
    QFont bold = sameHeading_->font();
    bold.setBold(true);
    sameHeading_->setFont(bold);
    nameHeading_->setFont(bold);
    for (std::size_t i = 0; i < group_.size(); ++i) {
        // Each card takes two grid rows below the headings: card 0 uses rows 1 and 2, card 1 rows
        // 3 and 4.
        const int row = static_cast<int>(i) * 2 + 1;
        auto* include = new QCheckBox;
        include->setObjectName(QStringLiteral("mergeSamePerson%1").arg(i));
        // Every card starts ticked, so the first preview covers the whole group.
        include->setChecked(true);
        connect(include, &QCheckBox::toggled, this, &MergePreviewDialog::refresh);
        auto* name = new QRadioButton;
        name->setObjectName(QStringLiteral("mergeKeepName%1").arg(i));
        // The button group makes the name radios exclusive, with the card's index in the group as
        // id.
        nameGroup_->addButton(name, static_cast<int>(i));
        connect(name, &QRadioButton::toggled, this, &MergePreviewDialog::refresh);
        auto* numbers = new QLabel;
        numbers->setObjectName(QStringLiteral("mergeCardNumbers%1").arg(i));
        numbers->setWordWrap(true);
        numbers->setTextFormat(Qt::PlainText);
        numbers->setContentsMargins(24, 0, 0, 0);
        // Each button as wide as its text: a click beside it hits nothing.
        cards->addWidget(include, row, 0, Qt::AlignLeft | Qt::AlignTop);
        cards->addWidget(name, row, 1, Qt::AlignLeft);
        cards->addWidget(numbers, row + 1, 1);
        included_.push_back(include);
        names_.push_back(name);
        numbers_.push_back(numbers);
    }
    cards->setColumnStretch(1, 1);
    // Checking the first name already runs refresh() through its toggled signal.
    if (!names_.empty()) names_.front()->setChecked(true);

    resultHeading_->setFont(bold);
    result_->setObjectName(QStringLiteral("mergeResult"));
    result_->setTextFormat(Qt::RichText);
    result_->setWordWrap(true);
    result_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* resultBox = new QFrame;
    resultBox->setFrameShape(QFrame::StyledPanel);
    auto* resultLayout = new QVBoxLayout(resultBox);
    resultLayout->addWidget(result_);
    tooFew_->setObjectName(QStringLiteral("mergeTooFew"));
    tooFew_->setWordWrap(true);

    cancel_->setObjectName(QStringLiteral("mergeCancelButton"));
    merge_->setObjectName(QStringLiteral("mergeConfirmButton"));
    merge_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(merge_, &QPushButton::clicked, this, [this] {
        // Group and choice are taken before accept(), so the signal carries values read while the
        // dialog still shows them.
        const std::vector<std::size_t> group = group_;
        const MergeChoice chosen = choice();
        accept();
        emit mergeConfirmed(group, chosen);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(merge_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cards);
    layout->addSpacing(8);
    layout->addWidget(resultHeading_);
    layout->addWidget(resultBox, 1);
    layout->addWidget(tooFew_);
    layout->addLayout(buttons);
    retranslate();
}

MergeChoice MergePreviewDialog::choice() const {
    // leftOut holds indices within the group, not document positions; nameFrom is the index of the
    // checked radio and keeps its default if none is checked.
    MergeChoice chosen;
    for (std::size_t i = 0; i < included_.size(); ++i) {
        if (!included_[i]->isChecked()) chosen.leftOut.push_back(i);
        if (names_[i]->isChecked()) chosen.nameFrom = i;
    }
    return chosen;
}

void MergePreviewDialog::retranslate() {
    const S& s = textsOf(this);
    setWindowTitle(qs(s.merge_title()));
    sameHeading_->setText(qs(s.merge_same_person()));
    nameHeading_->setText(qs(s.merge_keep_name()));
    resultHeading_->setText(qs(s.merge_result()));
    tooFew_->setText(qs(s.merge_too_few()));
    cancel_->setText(qs(s.cancel()));
    merge_->setText(qs(s.duplicates_merge()));
    // fields_ is indexed like group_, so it needs at least as many entries.
    for (std::size_t i = 0; i < group_.size(); ++i) {
        const CardFields& card = fields_[i];
        const QString name = card.name.empty() ? qs(s.empty()) : qs(card.name);
        // The label shows the 1-based document position: a card at place 4 reads "5. Name".
        names_[i]->setText(QStringLiteral("%1. %2").arg(group_[i] + 1).arg(name));
        names_[i]->setAccessibleName(qs(s.merge_keep_name()) + QStringLiteral(": ") + name);
        included_[i]->setAccessibleName(qs(s.merge_same_person()) + QStringLiteral(": ") + name);
        QStringList lines;
        for (const CardPhone& phone : card.phones)
            lines << qs(phone.number) + kindSuffix(phone.kind, s);
        // The note joins the numbers under the card, after the word for note.
        if (!card.note.empty()) lines << qs(s.note()) + QLatin1Char(' ') + qs(card.note);
        numbers_[i]->setText(lines.join(QLatin1Char('\n')));
    }
    refresh();
}

void MergePreviewDialog::refresh() {
    if (refreshing_) return;  // a choice moved below reports itself
    refreshing_ = true;
    const S& s = textsOf(this);
    // A card left out of the merge cannot give its name: the choice moves to the first card
    // still ticked.
    int ticked = 0;
    for (std::size_t i = 0; i < included_.size(); ++i) {
        // Unticked cards grey out both their name choice and their numbers.
        const bool in = included_[i]->isChecked();
        ticked += in ? 1 : 0;
        names_[i]->setEnabled(in);
        numbers_[i]->setEnabled(in);
    }
    const auto chosen = std::find_if(names_.begin(), names_.end(),
                                     [](const QRadioButton* name) { return name->isChecked(); });
    // The name moves only when it belongs to an unticked card, to the first enabled radio.
    // setChecked() fires toggled, which re-enters refresh() and returns at the guard.
    if (chosen != names_.end() && !(*chosen)->isEnabled()) {
        for (QRadioButton* name : names_) {
            if (!name->isEnabled()) continue;
            name->setChecked(true);
            break;
        }
    }

    // The callback is asked only with at least two ticks; it may still answer none, which disables
    // Merge in the same way.
    const std::optional<MergePreview> preview = ticked >= 2 ? preview_(choice()) : std::nullopt;
    merge_->setEnabled(preview.has_value());
    tooFew_->setVisible(!preview);
    // The guard is cleared before rendering, since it only has to cover the name change above.
    refreshing_ = false;
    if (!preview) {
        result_->clear();
        return;
    }
    const CardDetails& card = preview->details;
    const QString name = card.name.empty() ? qs(s.empty()) : qs(card.name);
    // Every piece of card text is HTML-escaped because result_ shows rich text.
    QString text = QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped());
    for (const TelephoneField& phone : card.telephones) {
        text += QStringLiteral("<br>") +
                (qs(phone.number) + kindSuffix(phoneKindOf(phone.types), s)).toHtmlEscaped();
    }
    for (const EmailField& email : card.emails) {
        text += QStringLiteral("<br>") +
                (qs(s.email()) + QLatin1Char(' ') + qs(email.address)).toHtmlEscaped();
    }
    if (!card.note.empty()) {
        text += QStringLiteral("<br><i>%1</i> %2")
                    .arg(qs(s.note()).toHtmlEscaped(), qs(card.note).toHtmlEscaped());
    }
    result_->setText(text);
    result_->setAccessibleName(result_->text());
}

void MergePreviewDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && maybeTextsOf(this)) retranslate();
    QDialog::changeEvent(event);
}

}  // namespace qf
