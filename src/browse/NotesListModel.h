#pragma once
// The rows of the notes list: one row per note of the notes map, two columns,
// "Note" (the leading text) and "Date" (the alarm). A row holds the note's key
// and its alarm (the date sort key), nothing of its text: the cells are worked
// out from the map, by key, when the view asks for them, so a view over 100,000
// notes formats only the rows it shows and the list keeps no copy of the texts.
//
// Row i's key is rowKey(i) after every fill and every sort: the rows carry
// their keys with them when they move.
//
// The Note column's order compares the whole texts (TextCollation): the fill
// gives every row the short collation key of its note's text, made from the
// text's first characters as it walks the map, and a sort by text looks at
// whole texts only where two keys cannot tell them apart.

#include "browse/TextCollation.h"
#include "core/DateTime.h"

#include <QAbstractTableModel>
#include <QLocale>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NotesMap;

class NotesListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NoteColumn = 0, DateColumn = 1 };

    explicit NotesListModel(const NotesMap& notes, QObject* parent = nullptr);

    // Rebuilds the rows from the map, in its iteration order, then sorts them on
    // column in its current direction (g_listSortAscending). The locale of the
    // date cells and of the text order is the user's (QLocale()) at this moment.
    void fill(int sortColumn = DateColumn);
    // Sorts on column in its current direction; the selection follows its rows.
    void sortRows(int column);
    // A click on a heading: flips the column's direction, then sorts on it.
    void toggleSort(int column);

    // The key of the note in that row; empty for a row that does not exist.
    const std::string& rowKey(int row) const;
    const DateTime& rowAlarm(int row) const { return m_rows[row].alarm; }
    const QLocale& locale() const { return m_locale; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        std::string key;
        DateTime alarm;
        uint32_t note = 0; // its place in the map's order at the fill
    };
    // Makes the text keys again when the map changed since they were made:
    // keys of texts that changed would not agree with the texts.
    void refreshTextKeys();
    const std::string& rowText(const Row& row) const;
    // order[i] = the row that goes to place i.
    std::vector<int> textOrder(bool ascending);
    std::vector<int> dateOrder(bool ascending) const;
    void applyOrder(const std::vector<int>& order);

    const NotesMap& m_notes;
    std::vector<Row> m_rows;
    QLocale m_locale;
    std::unique_ptr<TextCollation> m_collation; // of m_locale
    // The short collation keys of the notes' texts, by Row::note.
    std::vector<TextCollation::Key> m_textKeys;
    uint64_t m_keysGeneration = 0; // of the map when they were made
};

// The order of two alarms: by instant, then by status, so that the order is
// total (equal instants with different status words stay apart, and the same
// way round in both directions).
int CompareAlarms(const DateTime& a, const DateTime& b);
