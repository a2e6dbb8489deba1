#include "card_conflict_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "card/simple_vcard_parser.h"
#include "l10n/l10n.h"
#include "shell/l10n_qt.h"

namespace qf {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QPlainTextEdit* pane(const QString& text, const QString& name, QWidget* parent) {
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setMinimumSize(240, 180);
    return edit;
}

}  // namespace

QString cardSummary(const std::string& cardText) {
    // What follows the marker is the card as a document holds it.
    const std::size_t marker = cardText.find("BEGIN:VCARD");
    Svcard card(marker == std::string::npos ? cardText : cardText.substr(marker + 11));
    QStringList lines{qs(card.name1())};
    for (const TelephoneEntry& phone : card.typedTelephone()) {
        if (!phone.number.empty() && phone.number.rfind("TEL", 0) != 0) {
            lines.append(qs(phone.number));
        }
    }
    const std::string note = card.noteText();
    if (!note.empty()) lines << QString() << qs(note);
    return lines.join(u'\n');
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
    mine_ = pane(cardSummary(mine), QStringLiteral("cardConflictMine"), this);
    theirs_ = pane(theirs ? cardSummary(*theirs) : qs(s.carddav_deleted()),
                   QStringLiteral("cardConflictTheirs"), this);
    auto* sides = new QGridLayout;
    auto* mineTitle = new QLabel(qs(s.carddav_yours()), this);
    auto* theirsTitle = new QLabel(qs(s.carddav_theirs()), this);
    mineTitle->setBuddy(mine_);
    theirsTitle->setBuddy(theirs_);
    mine_->setAccessibleName(mineTitle->text());
    theirs_->setAccessibleName(theirsTitle->text());
    sides->addWidget(mineTitle, 0, 0);
    sides->addWidget(theirsTitle, 0, 1);
    sides->addWidget(mine_, 1, 0);
    sides->addWidget(theirs_, 1, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* keep = buttons->addButton(qs(s.carddav_keep_mine()), QDialogButtonBox::ActionRole);
    keep->setObjectName(QStringLiteral("cardConflictKeepMine"));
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
    choice_ = choice;
    accept();
}

}  // namespace qf
