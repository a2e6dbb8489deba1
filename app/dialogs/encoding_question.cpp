/*
 * Builds a modal list of candidate text encodings and reports which one is selected. Each row
 * shows the encoding's name above sample names read in it. Each QListWidgetItem keeps the encoding
 * under kEncodingRole and a plain accessible text. A QLabel set as its item widget draws the
 * visible two-line rich text, and it keeps the encoding and names as properties so that
 * paintRows() can redraw it. paintRows() runs on every change of the current row to recolour the
 * selected one. chosenEncoding() reads the current item's stored encoding.
 */
#include "dialogs/encoding_question.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/l10n.h"
#include "shell/l10n_qt.h"

namespace qf {
namespace {

// Role under which each item keeps the encoding value that chosenEncoding() returns, apart from
// the label shown.
constexpr int kEncodingRole = Qt::UserRole;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

EncodingQuestion::EncodingQuestion(const QString& fileName,
                                   const std::vector<EncodingOption>& options, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("encodingQuestion"));
    // Texts are looked up through the parent when one is given, else through the dialog itself.
    const S& s = textsOf(parent ? static_cast<QObject*>(parent) : this);
    setWindowTitle(qs(s.encoding_question_title()));
    setModal(true);

    hint_ = new QLabel(qs(s.encoding_question_hint(fileName.toStdString())), this);
    hint_->setObjectName(QStringLiteral("encodingHint"));
    hint_->setWordWrap(true);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("encodingList"));
    list_->setAccessibleName(qs(s.encoding_question_title()));
    list_->setTextElideMode(Qt::ElideRight);
    list_->setSpacing(1);
    // Shown in place of the sample names for an option that has none.
    const QString noNames = qs(s.encoding_no_names());
    for (const EncodingOption& option : options) {
        const QString names =
            option.names.isEmpty() ? noNames : option.names.join(QStringLiteral(" \u00B7 "));
        // A label shows the names large and the encoding small above them; the item keeps the
        // plain text for screen readers.
        auto* item = new QListWidgetItem(list_);
        // An option without a label shows its raw encoding value.
        const QString name = option.label.isEmpty() ? option.encoding : option.label;
        item->setData(Qt::AccessibleTextRole, name + QStringLiteral("\n") + names);
        item->setData(kEncodingRole, option.encoding);
        item->setToolTip(names);
        auto* label = new QLabel;
        // Kept on the label so paintRows() can rebuild its text without the option list.
        label->setProperty("encoding", name);
        label->setProperty("names", names);
        label->setObjectName(QStringLiteral("encodingOption"));
        label->setTextFormat(Qt::RichText);
        label->setContentsMargins(8, 6, 8, 6);
        // Clicks pass through the label to the list, so selecting and double-clicking the row
        // still work.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        list_->setItemWidget(item, label);
    }
    // The encoding's grey turns light on the selected row, where grey would not read.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { paintRows(); });
    // The first row is current from the start; with no options nothing is current and
    // chosenEncoding() returns an empty string.
    if (list_->count() > 0) list_->setCurrentRow(0);
    // Called directly as well, since the signal does not fire for an empty list, and the labels
    // need their text before their sizes are read below.
    paintRows();
    for (int row = 0; row < list_->count(); ++row) {
        // Each row takes its label's size hint, read after paintRows() has set the two-line text.
        list_->item(row)->setSizeHint(list_->itemWidget(list_->item(row))->sizeHint());
    }

    auto* buttons = new QDialogButtonBox(this);
    openButton_ = buttons->addButton(qs(s.open()), QDialogButtonBox::AcceptRole);
    openButton_->setObjectName(QStringLiteral("encodingOpenButton"));
    openButton_->setDefault(true);
    // Open stays disabled when there is nothing to choose.
    openButton_->setEnabled(list_->count() > 0);
    cancelButton_ = buttons->addButton(qs(s.cancel()), QDialogButtonBox::RejectRole);
    cancelButton_->setObjectName(QStringLiteral("encodingCancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click makes its row current first, so accepting returns that row's encoding.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(hint_);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    resize(460, 320);
}

void EncodingQuestion::paintRows() {
    for (int row = 0; row < list_->count(); ++row) {
        auto* label = qobject_cast<QLabel*>(list_->itemWidget(list_->item(row)));
        if (!label) continue;
        const bool selected = row == list_->currentRow();
        // Both parts are HTML-escaped because the label shows rich text; only the colours depend
        // on selection.
        label->setText(QStringLiteral("<span style=\"color:%1; font-size:12px;\">%2</span><br>"
                                      "<span style=\"color:%3; font-size:16px;\">%4</span>")
                           .arg(selected ? QStringLiteral("#E3F2FD") : QStringLiteral("#607D8B"),
                                label->property("encoding").toString().toHtmlEscaped(),
                                selected ? QStringLiteral("white") : QStringLiteral("black"),
                                label->property("names").toString().toHtmlEscaped()));
    }
}

QString EncodingQuestion::chosenEncoding() const {
    const QListWidgetItem* item = list_->currentItem();
    // An empty QString when no item is current, as with an empty list of options.
    return item ? item->data(kEncodingRole).toString() : QString();
}

}  // namespace qf
