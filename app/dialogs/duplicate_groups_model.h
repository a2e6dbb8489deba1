// The groups of duplicates as a list model: a row per group, whose text (the count, then each
// card's number, name, telephones and note) is read from the cards only when the view asks
// for it, so that thousands of groups cost nothing until they come into view.
#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <vector>

#include "document/my_home_page_state.h"

namespace qf {

class DuplicateGroupsModel : public QAbstractListModel {
    Q_OBJECT

  public:
    using QAbstractListModel::QAbstractListModel;

    // Shows groups of the cards of document (which must outlive them or the next call).
    void setGroups(const MyHomePageState* document, std::vector<std::vector<std::size_t>> groups);
    const std::vector<std::vector<std::size_t>>& groups() const { return groups_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The texts in the current language, after a change of language.
    void retranslate();

  private:
    QString textOf(std::size_t group) const;

    const MyHomePageState* document_ = nullptr;
    std::vector<std::vector<std::size_t>> groups_;
};

}  // namespace qf
