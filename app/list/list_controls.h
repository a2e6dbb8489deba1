// The controls over the contact list beside the search: a list of the document's groups
// ("All groups" first) that narrows the list to one group, and a button whose menu orders the
// list in file order or by name. The order chosen is kept in the settings.
#pragma once

#include <QWidget>

class QAction;
class QComboBox;
class QSettings;
class QToolButton;

namespace qf {

class CardOrderModel;

class ListControls : public QWidget {
    Q_OBJECT

  public:
    explicit ListControls(CardOrderModel* rows, QWidget* parent = nullptr);

    // Orders the list as the settings keep it, and keeps the user's later choices there.
    void setSettings(QSettings* settings);

    QComboBox* groupBox() const { return groups_; }
    QToolButton* sortButton() const { return sort_; }
    QAction* fileOrderAction() const { return fileOrder_; }
    QAction* nameOrderAction() const { return nameOrder_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();
    void fillGroups();
    void chooseOrder(bool byName);

    CardOrderModel* rows_;
    QComboBox* groups_;
    QToolButton* sort_;
    QAction* fileOrder_;
    QAction* nameOrder_;
    QSettings* settings_ = nullptr;
};

}  // namespace qf
