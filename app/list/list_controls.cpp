/*
 * Builds the controls over the list: a box of the document's groups and a tool button whose menu
 * holds two exclusive, checkable actions for file order and name order, both acting on the
 * CardOrderModel given to the constructor. Choosing an action sets the model's order and, once
 * setSettings has supplied a QSettings, stores it there; picking an entry in the box sets the
 * model's group, entry 0 meaning none. The box is refilled whenever the sort keys report new
 * groups. retranslate sets every text and, on its first call, also creates entry 0 and fills the
 * groups, so the constructor must end with it.
 */
#include "list/list_controls.h"

#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QSignalBlocker>
#include <QToolButton>

#include "list/card_order_model.h"
#include "list/card_sort_keys.h"
#include "shell/l10n_qt.h"

namespace qf {
namespace {

const QString kOrderKey = QStringLiteral("window/listOrder");
const QString kByName = QStringLiteral("name");
// Any stored value other than kByName, including none at all, reads as file order in setSettings.
const QString kFileOrder = QStringLiteral("file");

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ListControls::ListControls(CardOrderModel* rows, QWidget* parent)
    : QWidget(parent),
      rows_(rows),
      groups_(new QComboBox(this)),
      sort_(new QToolButton(this)),
      fileOrder_(new QAction(this)),
      nameOrder_(new QAction(this)) {
    setObjectName(QStringLiteral("listControls"));
    groups_->setObjectName(QStringLiteral("groupFilter"));
    groups_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The box asks for room for about six characters; the stretch it gets in the layout gives it
    // the rest of the width.
    groups_->setMinimumContentsLength(6);
    sort_->setObjectName(QStringLiteral("sortButton"));
    // The button only opens its menu; pressing it never triggers an order by itself.
    sort_->setPopupMode(QToolButton::InstantPopup);
    sort_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Room for the menu's arrow beside the text.
    sort_->setStyleSheet(QStringLiteral("QToolButton { padding: 3px 16px 3px 6px; }"));
    fileOrder_->setObjectName(QStringLiteral("sortFileOrder"));
    nameOrder_->setObjectName(QStringLiteral("sortByName"));
    // The group makes the two actions exclusive, so checking one unchecks the other; file order
    // stays checked until setSettings or the user chooses otherwise.
    auto* choice = new QActionGroup(this);
    for (QAction* action : {fileOrder_, nameOrder_}) {
        action->setCheckable(true);
        choice->addAction(action);
    }
    fileOrder_->setChecked(true);
    auto* menu = new QMenu(sort_);
    menu->setObjectName(QStringLiteral("sortMenu"));
    menu->addAction(fileOrder_);
    menu->addAction(nameOrder_);
    sort_->setMenu(menu);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 4);
    layout->setSpacing(6);
    layout->addWidget(groups_, 1);
    layout->addWidget(sort_);

    connect(fileOrder_, &QAction::triggered, this, [this] { chooseOrder(false); });
    connect(nameOrder_, &QAction::triggered, this, [this] { chooseOrder(true); });
    // activated comes only from the user, not from setCurrentIndex, so fillGroups can reselect an
    // entry without setting the group again; -1 and entry 0 both clear the group.
    connect(groups_, &QComboBox::activated, this, [this](int at) {
        rows_->setGroup(at <= 0 ? std::string() : groups_->itemData(at).toString().toStdString());
    });
    connect(rows_->keys(), &CardSortKeys::groupsChanged, this, &ListControls::fillGroups);
    // The box is still empty here, so this call adds "All groups" and the first fill of the
    // groups.
    retranslate();
}

void ListControls::setSettings(QSettings* settings) {
    settings_ = settings;
    if (!settings_) return;
    const bool byName = settings_->value(kOrderKey).toString() == kByName;
    (byName ? nameOrder_ : fileOrder_)->setChecked(true);
    rows_->setOrder(byName ? CardOrderModel::Order::name : CardOrderModel::Order::file);
    // Updates the button's text to the restored order.
    retranslate();
}

void ListControls::chooseOrder(bool byName) {
    rows_->setOrder(byName ? CardOrderModel::Order::name : CardOrderModel::Order::file);
    if (settings_) settings_->setValue(kOrderKey, byName ? kByName : kFileOrder);
    retranslate();
}

void ListControls::fillGroups() {
    const std::vector<std::string>& groups = rows_->keys()->groups();
    // Removing and adding items would otherwise emit the box's signals while it is half rebuilt.
    const QSignalBlocker blocker(groups_);
    // The first entry stays: "All groups".
    while (groups_->count() > 1) groups_->removeItem(groups_->count() - 1);
    int current = 0;
    for (const std::string& group : groups) {
        const QString text = qs(group);
        groups_->addItem(text, text);
        // With groups {"Family", "Work"} and "Work" chosen, the entries are All groups, Family and
        // Work, so current becomes 2.
        if (group == rows_->group()) current = groups_->count() - 1;
    }
    // A group no card is in any more gives the whole list back.
    if (current == 0 && !rows_->group().empty() && rows_->keys()->isReady()) rows_->setGroup({});
    groups_->setCurrentIndex(current);
    // A chosen group keeps the box enabled even with no groups listed, so that "All groups" can
    // still be picked.
    groups_->setEnabled(!groups.empty() || !rows_->group().empty());
}

void ListControls::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && maybeTextsOf(this)) retranslate();
    QWidget::changeEvent(event);
}

void ListControls::retranslate() {
    const S* loaded = maybeTextsOf(this);
    // Without loaded texts the default texts of S are used.
    const S s = loaded ? *loaded : S();
    const QString all = qs(s.list_all_groups());
    // Later calls rename only entry 0; the other entries are the groups' own names and need no
    // translation.
    if (groups_->count() == 0) {
        groups_->addItem(all);
        fillGroups();
    } else {
        groups_->setItemText(0, all);
    }
    groups_->setAccessibleName(qs(s.field_groups()));
    groups_->setToolTip(qs(s.field_groups()));
    fileOrder_->setText(qs(s.list_sort_file()));
    nameOrder_->setText(qs(s.list_sort_name()));
    // The button shows the order now checked; its tooltip names both.
    sort_->setText((nameOrder_->isChecked() ? nameOrder_ : fileOrder_)->text());
    sort_->setAccessibleName(sort_->text());
    sort_->setToolTip(fileOrder_->text() + QStringLiteral(" / ") + nameOrder_->text());
}

}  // namespace qf
