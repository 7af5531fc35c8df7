/*
 * Builds and orders the list's rows. fill rebuilds the rows and short text keys from the map
 * inside a model reset and sorts them at once, while sortRows and toggleSort reorder through
 * applyOrder, which moves persistent indexes with their rows. Sort directions live in
 * g_listSortAscending, slot 0 for the Note column and slot 1 for Date. Text keys are indexed by
 * each row's place in the map at the fill, and are remade when the map's generation moves on.
 */
#include "browse/NotesListModel.h"

#include "browse/ListTexts.h"
#include "core/Globals.h"
#include "notes/NotesMap.h"


#include <algorithm>
#include <numeric>

int CompareAlarms(const DateTime& a, const DateTime& b)
{
    if (a.m_dt != b.m_dt)
        return a.m_dt > b.m_dt ? 1 : -1;
    if (a.m_status != b.m_status)
        return a.m_status > b.m_status ? 1 : -1;
    return 0;
}

NotesListModel::NotesListModel(const NotesMap& notes, QObject* parent)
    : QAbstractTableModel(parent), m_notes(notes)
{
}

const std::string& NotesListModel::rowText(const Row& row) const
{
    // Static, so the reference returned for a note gone from the map stays valid.
    static const std::string kNoText;
    const CAlarm* note = m_notes.find(row.key);
    return note ? note->m_text : kNoText;
}

void NotesListModel::refreshTextKeys()
{
    if (m_keysGeneration == m_notes.generation() || !m_collation)
        return; // up to date, or no fill yet (and so no rows)
    for (const Row& row : m_rows)
        m_textKeys[row.note] = m_collation->key(rowText(row));
    m_keysGeneration = m_notes.generation();
}

void NotesListModel::fill(int sortColumn)
{
    beginResetModel();
    // The collation is rebuilt only on the first fill or after the user's locale changed, since
    // its constructor walks every contraction of the collator.
    if (QLocale() != m_locale || !m_collation) {
        m_locale = QLocale();
        m_collation = std::make_unique<TextCollation>(m_locale);
    }
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_rows.reserve(m_notes.size());
    m_textKeys.clear();
    m_textKeys.shrink_to_fit();
    m_textKeys.reserve(m_notes.size());
    for (const auto& [key, note] : m_notes) {
        // Row::note is the size before the push, the same index the key gets in m_textKeys.
        m_rows.push_back(Row{key, note.m_alarm, uint32_t(m_rows.size())});
        m_textKeys.push_back(m_collation->key(note.m_text));
    }
    m_keysGeneration = m_notes.generation();
    const bool ascending = g_listSortAscending[sortColumn == NoteColumn ? 0 : 1] != 0;
    std::vector<int> order = sortColumn == NoteColumn ? textOrder(ascending) : dateOrder(ascending);
    // Sorted inside the reset rather than through applyOrder: the reset drops persistent indexes
    // anyway.
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order)
        sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    endResetModel();
}

void NotesListModel::toggleSort(int column)
{
    int& direction = g_listSortAscending[column == NoteColumn ? 0 : 1];
    direction = direction == 0 ? 1 : 0;
    sortRows(column);
}

void NotesListModel::sortRows(int column)
{
    const bool ascending = g_listSortAscending[column == NoteColumn ? 0 : 1] != 0;
    applyOrder(column == NoteColumn ? textOrder(ascending) : dateOrder(ascending));
}

std::vector<int> NotesListModel::dateOrder(bool ascending) const
{
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable: rows with the same alarm keep the map's order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = CompareAlarms(m_rows[a].alarm, m_rows[b].alarm);
        // Descending flips the comparison, not the result, so the stable sort still keeps ties in
        // map order.
        return ascending ? c < 0 : c > 0;
    });
    return order;
}

std::vector<int> NotesListModel::textOrder(bool ascending)
{
    // The whole texts, not the cut ones the cells show, without case under the
    // user's locale.
    refreshTextKeys();
    // The keys travel with the row numbers, so that the sort reads them in order.
    struct Item {
        TextCollation::Key key;
        int row;
    };
    std::vector<Item> items;
    items.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        items.push_back(Item{m_textKeys[m_rows[i].note], int(i)});
    // Stable: rows with equal texts keep their order in both directions.
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        int c = TextCollation::compareKeys(a.key, b.key);
        // Keys compare only the primary level, so Thé and the give 0 here, and the collator, which
        // counts accents, decides.
        if (c == 0)
            c = m_collation->compare(rowText(m_rows[size_t(a.row)]), rowText(m_rows[size_t(b.row)]));
        return ascending ? c < 0 : c > 0;
    });
    std::vector<int> order;
    order.reserve(items.size());
    for (const Item& item : items)
        order.push_back(item.row);
    return order;
}

void NotesListModel::applyOrder(const std::vector<int>& order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // newPlace inverts order, mapping old row to new row: order {2, 0, 1} gives newPlace {1, 2,
    // 0}.
    std::vector<int> newPlace(order.size());
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newPlace[order[i]] = int(i);
        sorted.push_back(std::move(m_rows[order[i]]));
    }
    m_rows = std::move(sorted);
    // The selection and the current row stay on the notes they were on.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.push_back(index.isValid() ? createIndex(newPlace[index.row()], index.column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const std::string& NotesListModel::rowKey(int row) const
{
    static const std::string kNone;
    // Negative or past-the-end rows give the static empty key.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[row].key : kNone;
}

int NotesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int NotesListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant NotesListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const Row& row = m_rows[index.row()];
    if (index.column() == DateColumn)
        return ListDateText(row.alarm, m_locale);
    // A note that left the map since the fill shows an empty cell until the next fill.
    const CAlarm* note = m_notes.find(row.key);
    if (!note)
        return QString();
    const std::string_view shown = ListLeadingText(note->m_text);
    // Every cut character is ASCII, so the cut never splits a multibyte UTF-8 sequence.
    return QString::fromUtf8(shown.data(), qsizetype(shown.size()));
}

QVariant NotesListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section == NoteColumn ? QStringLiteral("Note") : QStringLiteral("Date");
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags NotesListModel::flags(const QModelIndex& index) const
{
    // Valid cells are selectable but not editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
