// The document's cards as a Qt list model: one row per card, in the document's order. The
// model reads the cards and the selection live; the document (CardDocument), which changes
// them, announces every change through the calls below, so views and assistive technology
// follow it.
#pragma once

#include <QAbstractListModel>

#include <functional>
#include <memory>
#include <vector>

#include "card/simple_vcard_parser.h"
#include "document/my_home_page_state.h"

namespace qf {

class CardListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role {
        NumberRole = Qt::UserRole + 1,  // int: the row number from 1
        NameRole,                       // QString: the name line
        PhoneRole,                      // QString: the first-telephone line
        SelectedRole,                   // bool: the row is the selected card
        ProblemRole,  // QString: why the card's last change did not reach where it is kept;
                      // empty for none (also the row's tooltip)
    };

    // The model of the document's cards; a row whose card is still being built waits for it.
    explicit CardListModel(MyHomePageState& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Svcard* card(int row) const;

    // Tells the problem of a card (ProblemRole), or the empty text; none: no card has one.
    // After the answers change, refreshAll() redraws the rows.
    void setProblemOf(std::function<QString(const Svcard&)> problemOf) {
        problemOf_ = std::move(problemOf);
    }

    // The highlighted row: the document's selection; -1 for none.
    int selectedIndex() const { return document_.selectedIndex; }
    // The selection moved from one row to another: redraws both.
    void selectionMoved(int from, int to);

    // Number of ticked cards, kept up to date without scanning the cards.
    int checkedCount() const { return checkedCount_; }
    // Ticks or unticks one card and announces it.
    void setChecked(int row, bool checked);

    // Announcements of changes made to the cards by the document.
    void beginReplaceAll();   // the whole list changes
    void endReplaceAll();     // counts the ticks of the new list
    void beginInsertAtTop();  // a new card: a search shows it whatever it holds
    void endInsertAtTop();
    // True while a new card is being announced (between beginInsertAtTop and the end of
    // endInsertAtTop), as opposed to cards put back.
    bool insertingNewCard() const { return insertingNew_; }
    // Rows first to last leave the list: announced before the cards are taken out (the ticks
    // leaving are counted off) and after.
    void beginRemoveCards(int first, int last);
    void endRemoveCards();
    // Cards come in at rows first to last: announced before and after they are in the list.
    void beginInsertCards(int first, int last);
    void endInsertCards();
    void endUncheckAll();  // after every tick was cleared

    // Announces that what row shows has changed (its card was edited).
    void refreshRow(int row);
    // Announces that every row may show something else (the language changed). Views handle
    // a range in time proportional to the rows, so this is kept for operations that are.
    void refreshAll();

    // The line text for a card: its name, or the "empty" text.
    static QString nameLine(const Svcard& card, const QString& emptyText);
    // Its first telephone number, or the "empty" text. Reading the telephones may add an empty
    // cell-phone line to a card without any.
    static QString phoneLine(Svcard& card, const QString& emptyText);

  private:
    QString emptyText() const;

    MyHomePageState& document_;
    std::vector<std::unique_ptr<Svcard>>& cards_;
    int checkedCount_ = 0;
    // The rows being inserted, between beginInsertCards and endInsertCards.
    int insertFirst_ = 0;
    int insertLast_ = -1;
    bool insertingNew_ = false;
    std::function<QString(const Svcard&)> problemOf_;
};

}  // namespace qf
