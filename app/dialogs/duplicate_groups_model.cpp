/*
 * Presents groups of duplicate cards as rows of a list model, each group being a list of card
 * places in the document. The text of a row is built in textOf on each data() request, from the
 * cards' fields. A change of language therefore only needs retranslate() to report every row as
 * changed.
 */
#include "dialogs/duplicate_groups_model.h"

#include <QStringList>

#include <utility>

#include "export/card_fields.h"
#include "l10n/l10n.h"

namespace qf {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// "0912-345-678, 02-2345-6789 (Work)": work numbers carry the word the editor labels them with,
// fax and pager numbers theirs.
QString numbersOf(const CardFields& fields, const S& s) {
    QStringList numbers;
    for (const CardPhone& phone : fields.phones) {
        QString text = qs(phone.number);
        // A phone has one kind, so it gets at most one label; other kinds show the number alone.
        if (phone.kind == PhoneKind::work) text += QStringLiteral(" (%1)").arg(qs(s.phone_work()));
        if (phone.kind == PhoneKind::fax)
            text += QStringLiteral(" (%1)").arg(qs(s.export_title_fax()));
        if (phone.kind == PhoneKind::pager)
            text += QStringLiteral(" (%1)").arg(qs(s.export_title_pager()));
        numbers << text;
    }
    return numbers.join(QStringLiteral(", "));
}

}  // namespace

void DuplicateGroupsModel::setGroups(const MyHomePageState* document,
                                     std::vector<std::vector<std::size_t>> groups) {
    beginResetModel();
    document_ = document;
    groups_ = std::move(groups);
    endResetModel();
}

int DuplicateGroupsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no rows, which keeps the model flat.
    return parent.isValid() ? 0 : static_cast<int>(groups_.size());
}

QVariant DuplicateGroupsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return textOf(static_cast<std::size_t>(index.row()));
    return {};
}

void DuplicateGroupsModel::retranslate() {
    // Rows rebuild their text on demand, so reporting all of them as changed is enough.
    if (!groups_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

QString DuplicateGroupsModel::textOf(std::size_t group) const {
    const S s;
    const std::vector<std::size_t>& cards = groups_[group];
    QStringList lines;
    // The header puts the group's size in place of {n}, counting even the cards skipped below.
    lines << qs(s.duplicates_count()).replace(QStringLiteral("{n}"), QString::number(cards.size()));
    for (const std::size_t card : cards) {
        // With no document, or with a place past the end of it, the card is skipped rather than
        // read.
        if (!document_ || card >= document_->cards.size()) continue;
        const CardFields fields = readCardFields(*document_->cards[card]);
        const QString name = fields.name.empty() ? qs(s.empty()) : qs(fields.name);
        // Card numbers count from 1, so place 0 shows as 1.
        QString line = QStringLiteral("%1. %2").arg(card + 1).arg(name);
        const QString numbers = numbersOf(fields, s);
        if (!numbers.isEmpty()) line += QStringLiteral(" \u2014 ") + numbers;
        lines << line;
        if (!fields.note.empty())
            lines << QStringLiteral("    %1 %2").arg(qs(s.note()), qs(fields.note));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace qf
