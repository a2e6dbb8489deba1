// A section of the card editor holding any number of values of one kind (telephones,
// e-mail addresses, web sites): a heading, one row per value with its field, a list of its
// kinds (when the values have kinds) and a remove button, and an "add" button that opens an
// empty row. The section reports what the user did; the editor changes the card and hands the
// section the card's values again. Rows are kept while their number stays, so that a reload
// leaves the keyboard focus where it was.
#pragma once

#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_line_edit.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qf {

class EntryList : public QWidget {
    Q_OBJECT

  public:
    struct Entry {
        QString text;
        int kind = 0;  // index into the kinds' names
        std::optional<std::size_t> property;
    };

    // prefix names the widgets for tests and styles: "<prefix>Field<row>",
    // "<prefix>Kind<row>", "<prefix>Remove<row>", "<prefix>Add".
    EntryList(const QString& prefix, EditorLineEdit::CharFilter filter, QWidget* parent = nullptr);

    // The heading, the add button's text and the kinds' names (none: the values have no kinds).
    void setTexts(const QString& heading, const QString& add, const QStringList& kinds,
                  const QString& remove);
    // The card's values. A row the user opened and has not filled stays below them, unless
    // keepOpenRow is false (another card shows).
    void setEntries(const std::vector<Entry>& entries, bool keepOpenRow);
    // Opens an empty row (or goes to the one open) and gives its field the focus.
    void openRow();

    int rowCount() const { return static_cast<int>(rows_.size()); }
    EditorLineEdit* field(int row) const { return rows_.at(static_cast<std::size_t>(row)).field; }
    // The widgets in the order the Tab key walks them.
    std::vector<QWidget*> tabChain() const;
    std::vector<EditorLineEdit*> fields() const;

  signals:
    // The text of a row's field is to go into the card; property is none for the open row.
    void textWritten(std::optional<std::size_t> property, const std::string& text, int kind);
    // The user chose another kind for a value of the card.
    void kindChosen(std::size_t property, int kind);
    void removeRequested(std::size_t property);
    // Rows came or went: the Tab order is to be made again.
    void rowsChanged();
    void typed();

  private:
    struct Row {
        QWidget* widget = nullptr;
        EditorLineEdit* field = nullptr;
        QComboBox* kind = nullptr;
        QToolButton* remove = nullptr;
        Entry entry;
    };
    void resizeRows(std::size_t count);
    Row makeRow(int index);
    void loadRow(Row& row, const Entry& entry);
    int indexOf(const QObject* sender) const;

    QString prefix_;
    EditorLineEdit::CharFilter filter_;
    QStringList kinds_;
    QString removeText_;
    QLabel* heading_;
    QVBoxLayout* rowsLayout_;
    QPushButton* add_;
    std::vector<Row> rows_;
    bool openRow_ = false;  // the last row is one the user opened, with no value yet
    int openKind_ = 0;
};

}  // namespace qf
