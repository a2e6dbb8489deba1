// The postal addresses of the card editor: any number of blocks, each with its kind (home,
// work, other), a remove button and the fields street, city, region, postal code and
// country; "Add address" opens an empty block. Like EntryList it reports what the user did
// and keeps its blocks while their number stays.
#pragma once

#include <QStringList>
#include <QWidget>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "card/card_details.h"
#include "editor/editor_line_edit.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qf {

class AddressList : public QWidget {
    Q_OBJECT

  public:
    static constexpr int partCount = 5;  // street, locality, region, postal code, country

    explicit AddressList(QWidget* parent = nullptr);

    // heading, add, the kinds' names, remove, then the five parts' names.
    void setTexts(const QString& heading, const QString& add, const QStringList& kinds,
                  const QString& remove, const QStringList& parts);
    // The card's addresses with the kind of each (an index into the kinds).
    void setAddresses(const std::vector<AddressField>& addresses, const std::vector<int>& kinds,
                      bool keepOpenBlock);
    void openBlock();

    int blockCount() const { return static_cast<int>(blocks_.size()); }
    std::vector<QWidget*> tabChain() const;
    std::vector<EditorLineEdit*> fields() const;

  signals:
    // The address as its block shows it now is to go into the card (none: a new one).
    void addressWritten(std::optional<std::size_t> property, const AddressField& address, int kind);
    void kindChosen(std::size_t property, int kind);
    void removeRequested(std::size_t property);
    void rowsChanged();
    void typed();

  private:
    struct Block {
        QWidget* widget = nullptr;
        QComboBox* kind = nullptr;
        QToolButton* remove = nullptr;
        std::array<QLabel*, partCount> labels{};
        std::array<EditorLineEdit*, partCount> fields{};
        AddressField address;
        bool open = false;
    };
    void resizeBlocks(std::size_t count);
    Block makeBlock(int index);
    void loadBlock(Block& block, const AddressField& address, int kind);
    void retitle(Block& block);
    int indexOf(const QObject* sender) const;

    QStringList kinds_;
    QStringList parts_;
    QString heading_;
    QString remove_;
    QLabel* headingLabel_;
    QVBoxLayout* blocksLayout_;
    QPushButton* add_;
    std::vector<Block> blocks_;
    bool openBlock_ = false;
};

}  // namespace qf
