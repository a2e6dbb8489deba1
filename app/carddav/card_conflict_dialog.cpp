/*
 * Builds the conflict dialog's two read-only panes from card summaries and records which of its
 * three buttons the user pressed. cardSummary reads a card's details into labelled lines in a
 * fixed order, skipping empty values. pane renders those lines as an HTML table and tints each
 * line that has no equal line on the other side. When the server no longer has the card, the right
 * pane shows a deleted notice and Merge is disabled. Each button stores its choice and accepts;
 * any other way of closing leaves the choice at none.
 */
#include "card_conflict_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "card/card_details.h"
#include "card/simple_vcard_parser.h"
#include "l10n/l10n.h"
#include "shell/l10n_qt.h"

namespace qf {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Empty parts are dropped so no separators are doubled. For example, {"", "Main St", "", "Town"}
// with ", " gives "Main St, Town".
QString joined(const std::vector<std::string>& parts, const char* separator) {
    QStringList kept;
    for (const std::string& part : parts) {
        if (!part.empty()) kept << qs(part);
    }
    return kept.join(QLatin1String(separator));
}

// One side: a table of the card's fields, a field the other side lacks on a tinted row.
QTextEdit* pane(const std::vector<CardSummaryLine>& lines,
                const std::vector<CardSummaryLine>& other, const QString& name, QWidget* parent) {
    auto* edit = new QTextEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setMinimumSize(280, 200);
    const QPalette palette = edit->palette();
    // Labels use the palette's placeholder colour, so they follow the theme and stand apart from
    // the values.
    const QString labelColour = palette.color(QPalette::PlaceholderText).name(QColor::HexRgb);
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    for (const CardSummaryLine& line : lines) {
        // The whole line is compared, label and value together, anywhere on the other side. If one
        // side has two telephones and the other only one of them, just the unmatched number is
        // tinted.
        const bool differs = std::find(other.begin(), other.end(), line) == other.end();
        html += differs ? QStringLiteral("<tr style=\"background-color:#fff1c2\">")
                        : QStringLiteral("<tr>");
        html += QStringLiteral(
                    "<td style=\"color:%1\" valign=\"baseline\">%2</td>"
                    "<td valign=\"baseline\">%3</td></tr>")
                    .arg(labelColour, line.label.toHtmlEscaped(),
                         line.value.toHtmlEscaped().replace(u'\n', QLatin1String("<br>")));
    }
    html += QStringLiteral("</table>");
    edit->setHtml(html);
    return edit;
}

}  // namespace

std::vector<CardSummaryLine> cardSummary(const std::string& cardText, const S& s) {
    // What follows the marker is the card as a document holds it.
    const std::size_t marker = cardText.find("BEGIN:VCARD");
    // 11 is the length of "BEGIN:VCARD"; the text is cut the same way as a document cut it.
    const Svcard card(marker == std::string::npos ? cardText : cardText.substr(marker + 11));
    const CardDetails details = readCardDetails(card);
    std::vector<CardSummaryLine> lines;
    const auto add = [&lines](const std::string& label, const QString& value) {
        // An empty value gives no line at all.
        if (!value.isEmpty()) lines.push_back({qs(label), value});
    };
    add(s.field_name(), qs(details.name));
    add(s.field_nickname(), qs(details.nickname));
    for (const TelephoneField& phone : details.telephones)
        add(s.field_telephone(), qs(phone.number));
    for (const EmailField& email : details.emails) add(s.field_email(), qs(email.address));
    for (const AddressField& address : details.addresses) {
        add(s.field_address(),
            joined({address.pobox, address.extended, address.street, address.locality,
                    address.region, address.postcode, address.country},
                   ", "));
    }
    add(s.field_organisation(), joined(details.organisation, " / "));
    add(s.field_job_title(), qs(details.title));
    add(s.field_birthday(), qs(details.birthday));
    for (const UrlField& url : details.urls) add(s.field_web_site(), qs(url.url));
    add(s.field_groups(), joined(details.categories, ", "));
    if (details.photo) {
        const PhotoField& photo = *details.photo;
        // An embedded photo shows its MIME type (or "image") and its size in kilobytes rounded up:
        // 1 byte gives 1 KB, 2048 gives 2, and 2049 gives 3. A linked photo shows its URI.
        add(s.field_photo(), photo.bytes.empty()
                                 ? qs(photo.uri)
                                 : QStringLiteral("%1 (%2 KB)")
                                       .arg(qs(photo.mime.empty() ? "image" : photo.mime))
                                       .arg((photo.bytes.size() + 1023) / 1024));
    }
    add(s.field_note(), qs(details.note));
    return lines;
}

CardConflictDialog::CardConflictDialog(const std::string& mine,
                                       const std::optional<std::string>& theirs, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("cardConflict"));
    const S& s = textsOf(parent ? static_cast<QObject*>(parent) : this);
    setWindowTitle(qs(s.carddav_conflict_title()));
    setModal(true);

    auto* hint = new QLabel(qs(s.carddav_conflict_hint()), this);
    hint->setObjectName(QStringLiteral("cardConflictHint"));
    hint->setWordWrap(true);
    const std::vector<CardSummaryLine> mineLines = cardSummary(mine, s);
    // With the card deleted on the server, the other side is empty, so every line of the user's
    // version is tinted.
    const std::vector<CardSummaryLine> theirLines =
        theirs ? cardSummary(*theirs, s) : std::vector<CardSummaryLine>();
    mine_ = pane(mineLines, theirLines, QStringLiteral("cardConflictMine"), this);
    if (theirs) {
        theirs_ = pane(theirLines, mineLines, QStringLiteral("cardConflictTheirs"), this);
    } else {
        // The deleted side is a plain notice with no table.
        theirs_ = new QTextEdit(this);
        theirs_->setObjectName(QStringLiteral("cardConflictTheirs"));
        theirs_->setReadOnly(true);
        theirs_->setMinimumSize(280, 200);
        theirs_->setPlainText(qs(s.carddav_deleted()));
    }
    auto* sides = new QGridLayout;
    auto* mineTitle = new QLabel(qs(s.carddav_yours()), this);
    auto* theirsTitle = new QLabel(qs(s.carddav_theirs()), this);
    // The titles are buddies of their panes, and each pane's accessible name is its title's text.
    mineTitle->setBuddy(mine_);
    theirsTitle->setBuddy(theirs_);
    mine_->setAccessibleName(mineTitle->text());
    theirs_->setAccessibleName(theirsTitle->text());
    sides->addWidget(mineTitle, 0, 0);
    sides->addWidget(theirsTitle, 0, 1);
    sides->addWidget(mine_, 1, 0);
    sides->addWidget(theirs_, 1, 1);

    auto* buttons = new QDialogButtonBox(this);
    // With ActionRole, no button accepts or rejects the dialog on its own; each one goes through
    // choose.
    QPushButton* keep = buttons->addButton(qs(s.carddav_keep_mine()), QDialogButtonBox::ActionRole);
    keep->setObjectName(QStringLiteral("cardConflictKeepMine"));
    // Keep mine is the default, so Enter keeps the user's version.
    keep->setDefault(true);
    QPushButton* take =
        buttons->addButton(qs(s.carddav_take_theirs()), QDialogButtonBox::ActionRole);
    take->setObjectName(QStringLiteral("cardConflictTakeTheirs"));
    QPushButton* merge = buttons->addButton(qs(s.carddav_merge()), QDialogButtonBox::ActionRole);
    merge->setObjectName(QStringLiteral("cardConflictMerge"));
    // There is nothing to merge with a card the server no longer has.
    merge->setEnabled(theirs.has_value());
    connect(keep, &QPushButton::clicked, this, [this] { choose(Choice::keepMine); });
    connect(take, &QPushButton::clicked, this, [this] { choose(Choice::takeTheirs); });
    connect(merge, &QPushButton::clicked, this, [this] { choose(Choice::merge); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(hint);
    layout->addLayout(sides, 1);
    layout->addWidget(buttons);
}

QString CardConflictDialog::mineShown() const { return mine_->toPlainText(); }
QString CardConflictDialog::theirsShown() const { return theirs_->toPlainText(); }

void CardConflictDialog::choose(Choice choice) {
    // The choice is stored before accept, so it can be read once exec returns.
    choice_ = choice;
    accept();
}

}  // namespace qf
