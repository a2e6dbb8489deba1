// Asked before duplicates are merged: the cards of the group, each with a tick "Same person"
// (unticked cards stay out of the merge and as they are) and a choice of the name to keep, and
// below them the card the merge gives: its name, every number, the e-mail addresses and the
// note. Merge is offered while at least two cards are ticked; it closes the dialog and emits
// mergeConfirmed(). Nothing is merged on a guess.
#pragma once

#include <QDialog>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "duplicates/card_merge.h"
#include "export/card_fields.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qf {

class MergePreviewDialog : public QDialog {
    Q_OBJECT

  public:
    // What merging the group with a choice gives; none when it would merge fewer than two.
    using Preview = std::function<std::optional<MergePreview>(const MergeChoice&)>;

    // group: document positions; fields: what each of its cards shows, in the same order.
    MergePreviewDialog(std::vector<std::size_t> group, std::vector<CardFields> fields,
                       Preview preview, QWidget* parent);

    const std::vector<std::size_t>& group() const { return group_; }
    // The user's choice as the dialog shows it now.
    MergeChoice choice() const;

  signals:
    void mergeConfirmed(const std::vector<std::size_t>& group, const MergeChoice& choice);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();
    // The names offered follow the ticks; the preview follows both.
    void refresh();

    std::vector<std::size_t> group_;
    std::vector<CardFields> fields_;
    Preview preview_;
    std::vector<QCheckBox*> included_;
    std::vector<QRadioButton*> names_;
    std::vector<QLabel*> numbers_;
    QButtonGroup* nameGroup_;
    QLabel* sameHeading_;
    QLabel* nameHeading_;
    QLabel* resultHeading_;
    QLabel* result_;
    QLabel* tooFew_;
    QPushButton* cancel_;
    QPushButton* merge_;
    bool refreshing_ = false;
};

}  // namespace qf
