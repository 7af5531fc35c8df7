/*
 * Shows every note in a modal list from which notes are viewed, changed, created, deleted,
 * searched and printed. Each note command runs a note window through RunNoteWindow and then
 * refills the model in date order with the first row selected. Only one list is registered at a
 * time in g_listWindow, and opening a new list rejects the one already there. RunNotesList
 * installs the refill hook and, while the list runs, clears g_trayEnabled and sets g_listOpen.
 * Closing a list that was shown saves its place to g_listRect and the settings.
 */
#include "gui/noteslist/CListeNotes.h"

#include "browse/ListLayout.h"
#include "browse/ListTexts.h"
#include "core/Globals.h"
#include "gui/note/RunNoteWindow.h"
#include "gui/print/Printing.h"
#include "gui/search/CRech.h"
#include "notes/NextAlarm.h"
#include "notes/NoteCommands.h"
#include "notes/NotesMap.h"
#include "platform/Platform.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace {

// layoutControls moves these buttons to the computed x, and each keeps its own y.
constexpr int kButtons[] = {CListeNotes::IDC_CLOSE, CListeNotes::IDC_VIEW, CListeNotes::IDC_MODIFY,
                            CListeNotes::IDC_SEARCH, CListeNotes::IDC_PRINT, CListeNotes::IDC_DELETE,
                            CListeNotes::IDC_CREATE};

} // namespace

CListeNotes::CListeNotes(Platform& platform, NotesMap& notes, QWidget* parent)
    : ResourceDialog(IDD, parent), m_platform(platform), m_notes(notes), m_model(notes)
{
    m_view = control<QTreeView>(IDC_LIST);
    if (m_view) {
        m_view->setModel(&m_model);
        m_view->installEventFilter(this);
        // Fixed headings; a click sorts on the column, each click the other way round.
        m_view->header()->setSectionsClickable(true);
        m_view->header()->setSortIndicatorShown(false);
        connect(m_view->header(), &QHeaderView::sectionClicked, this, [this](int column) {
            m_model.toggleSort(column);
        });
        connect(m_view, &QAbstractItemView::doubleClicked, this, [this] { OnModify(); });
    }
    // Close goes through reject, so it saves the place and re-enables the tray just as Escape
    // does.
    const std::pair<int, void (CListeNotes::*)()> handlers[] = {
        {IDC_CLOSE, &CListeNotes::reject}, {IDC_VIEW, &CListeNotes::OnView},
        {IDC_MODIFY, &CListeNotes::OnModify}, {IDC_SEARCH, &CListeNotes::OnSearch},
        {IDC_PRINT, &CListeNotes::OnPrint}, {IDC_DELETE, &CListeNotes::OnDelete},
        {IDC_CREATE, &CListeNotes::OnCreate}};
    for (auto [id, handler] : handlers) {
        // A button missing from the resource is skipped without error.
        if (auto* button = control<QPushButton>(id))
            connect(button, &QPushButton::clicked, this, handler);
    }
}

CListeNotes::~CListeNotes()
{
    if (g_listWindow == this)
        g_listWindow = nullptr;
}

int CListeNotes::exec()
{
    // m_opened makes the opening steps run once, even when exec is called again.
    if (!m_opened)
        OnInitDialog();
    // FillList found no notes before the window was shown, so the list ends as Rejected without
    // entering its loop.
    if (m_closeAtStart) {
        reject();
        return result();
    }
    return QDialog::exec();
}

void CListeNotes::OnInitDialog()
{
    m_opened = true;
    // One list at a time: one still on screen (opened from a note window over it) gives way.
    if (g_listWindow && g_listWindow != this) {
        // The QPointer notices if the old list is destroyed while it is being closed.
        QPointer<QWidget> previous = g_listWindow;
        g_listWindow = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(previous.data()))
            dialog->reject();
        else if (previous)
            previous->close();
    }
    // A single zero (a window that stood at the screen's left edge) leaves the list centred.
    const NoteRect& r = g_listRect;
    // All four edges must be non-zero; for example, a saved left of 0 with a top of 50 leaves the
    // list centred.
    if (r.left != 0 && r.top != 0 && r.right != 0 && r.bottom != 0)
        setSavedPlace(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    FillList(0, NotesListModel::DateColumn);
    g_listWindow = this;
}

void CListeNotes::FillList(int row, int column)
{
    if (!m_view)
        return;
    m_model.fill(column);
    // With no notes, a shown list closes, while a list not yet shown sets m_closeAtStart, which
    // exec checks.
    if (m_notes.empty()) {
        m_platform.messageBox(LoadString(32841), "Sablo", MB_OK, this);
        if (isVisible())
            close();
        else
            m_closeAtStart = true;
        m_view->setFocus();
        return;
    }
    m_view->header()->resizeSection(NotesListModel::NoteColumn, kNoteColumnWidth);
    m_view->header()->resizeSection(NotesListModel::DateColumn, kDateColumnWidth);
    // Keeps the row inside the model; with 5 rows, a requested row 7 becomes 4.
    row = std::clamp(row, 0, m_model.rowCount() - 1);
    const QModelIndex index = m_model.index(row, 0);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
    m_view->setFocus();
}

int CListeNotes::GetSelectedRow() const
{
    if (!m_view || !m_view->selectionModel())
        return 0;
    // Gives the smallest selected row, or 0 when nothing is selected; for example, selected rows 3
    // and 1 give 1.
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& index : rows)
        first = first < 0 ? index.row() : std::min(first, index.row());
    return std::max(first, 0);
}

CAlarm CListeNotes::selectedNote() const
{
    // A look-up that changes nothing (the model's text keys stay good).
    const CAlarm* note = std::as_const(m_notes).find(m_model.rowKey(GetSelectedRow()));
    // A key no longer in the map gives an empty CAlarm.
    return note ? *note : CAlarm{};
}

void CListeNotes::runNote(bool viewOnly)
{
    // The window gets a copy of the note rather than a pointer into the map it may change.
    const CAlarm note = selectedNote();
    RunNoteWindow(m_platform, m_notes, viewOnly ? NoteWindowMode::View : NoteWindowMode::Edit, &note, this);
    // After the window closes, the selection goes back to the first row, not to the note that was
    // open.
    FillList(0, NotesListModel::DateColumn);
}

void CListeNotes::OnModify()
{
    // A note window on screen (a due note over the list) keeps the list from opening another.
    if (g_noteWindowOpen)
        return;
    runNote(false);
}

void CListeNotes::OnView()
{
    runNote(true);
}

void CListeNotes::OnCreate()
{
    RunNoteWindow(m_platform, m_notes, NoteWindowMode::New, nullptr, this);
    FillList(0, NotesListModel::DateColumn);
}

void CListeNotes::OnDelete()
{
    // The key is read before the question, while the selection is still the one the user chose.
    const std::string key = m_model.rowKey(GetSelectedRow());
    if (m_platform.messageBox(LoadString(32842), "Sablo", MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    // A delete that could not rewrite the data file has said so and kept the note.
    if (DeleteNote(m_platform, m_notes, key, this))
        g_currentNote.key.clear();
    FillList(0, NotesListModel::DateColumn);
}

void CListeNotes::OnPrint()
{
    if (g_noteWindowOpen)
        return;
    // The text as the note window shows it and prints it: the markers of its music and
    // warning blocks are the program's, not the user's.
    const std::string text = ShowNote(selectedNote().m_text, DateTime()).text;
    PrintNote(this, std::string(ListPrintTitle(text)), text, m_platform);
}

void CListeNotes::OnSearch()
{
    SearchNotes(m_platform, m_notes, this, SearchCaller::NotesList);
}

void CListeNotes::reject()
{
    // Only a list that was shown saves its place, so a list that closed at start leaves the stored
    // place as it was.
    if (m_shown)
        saveRect();
    g_trayEnabled = true;
    if (g_listWindow == this)
        g_listWindow = nullptr;
    ResourceDialog::reject();
}

void CListeNotes::saveRect()
{
    const QRect frame = savedPlace();
    // Converts the frame's size to edges; a frame at 100,50 of size 400x300 gives right 500 and
    // bottom 350.
    g_listRect = NoteRect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    // Write failures of the settings file are not reported.
    WriteSetting(m_platform, SettingId::ListTop, g_listRect.top);
    WriteSetting(m_platform, SettingId::ListBottom, g_listRect.bottom);
    WriteSetting(m_platform, SettingId::ListLeft, g_listRect.left);
    WriteSetting(m_platform, SettingId::ListRight, g_listRect.right);
}

void CListeNotes::closeEvent(QCloseEvent* event)
{
    if (g_listWindow == this)
        g_listWindow = nullptr;
    ResourceDialog::closeEvent(event);
    // This runs after the base close, matching reject, so the tray comes back however the list
    // closes.
    g_trayEnabled = true;
}

void CListeNotes::showEvent(QShowEvent* event)
{
    ResourceDialog::showEvent(event);
    m_shown = true;
    raise();
    activateWindow();
}

void CListeNotes::resizeEvent(QResizeEvent* event)
{
    ResourceDialog::resizeEvent(event);
    layoutControls();
}

void CListeNotes::layoutControls()
{
    if (!m_view)
        return;
    // Positions come from the vertical DPI and the current size, so every resize recomputes them.
    const ListLayout layout = ComputeListLayout(logicalDpiY(), width(), height());
    m_view->setGeometry(layout.list);
    for (int id : kButtons) {
        if (QWidget* button = control(id))
            button->move(layout.buttonX, button->y());
    }
}

bool CListeNotes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Insert creates and Delete deletes; returning true keeps the tree view from also handling
        // the key.
        if (key == Qt::Key_Insert) {
            OnCreate();
            return true;
        }
        if (key == Qt::Key_Delete) {
            OnDelete();
            return true;
        }
    }
    return ResourceDialog::eventFilter(watched, event);
}

int RunNotesList(Platform& platform, NotesMap& notes, QWidget* parent)
{
    // A note window that closes while a list is on screen rebuilds it.
    g_refillNotesList = [] {
        if (auto* list = qobject_cast<CListeNotes*>(g_listWindow))
            list->FillList(0, NotesListModel::DateColumn);
    };
    CListeNotes list(platform, notes, parent);
    // Set only after construction and undone after exec, so the tray stays disabled and g_listOpen
    // stays set for exactly as long as the modal loop runs.
    g_trayEnabled = false;
    g_listOpen = true;
    const int result = list.exec();
    g_listOpen = false;
    g_trayEnabled = true;
    return result;
}
