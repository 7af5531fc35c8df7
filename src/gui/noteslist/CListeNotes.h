#pragma once
// The notes list (dialog 241): every note as one row, its leading text and its
// alarm, sorted by date; from it notes are viewed, modified, created, printed,
// deleted and searched. Resizable; its place is kept in Sablo.ini.

#include "browse/NotesListModel.h"
#include "gui/widgets/ResourceDialog.h"
#include "notes/CAlarm.h"

class NotesMap;
class Platform;
class QTreeView;

class CListeNotes : public ResourceDialog {
    Q_OBJECT
public:
    enum { IDD = 241 };
    enum Control {
        IDC_LIST = 1078, IDC_CLOSE = 2, IDC_VIEW = 3, IDC_MODIFY = 1059, IDC_SEARCH = 1063,
        IDC_PRINT = 1060, IDC_DELETE = 1061, IDC_CREATE = 1062
    };
    enum { kNoteColumnWidth = 350, kDateColumnWidth = 250 };

    CListeNotes(Platform& platform, NotesMap& notes, QWidget* parent = nullptr);
    ~CListeNotes() override;

    // Runs the opening steps once, then the modal loop.
    int exec() override;

    // Rebuilds the rows from the notes map, sorted on column in its current
    // direction, selects and focuses row. With no note left: "Aucune note !"
    // and the list closes.
    void FillList(int row = 0, int column = NotesListModel::DateColumn);
    // The first selected row; 0 when none is.
    int GetSelectedRow() const;

    void OnModify();
    void OnView();
    void OnCreate();
    void OnDelete();
    void OnPrint();
    void OnSearch();

    // The Cancel path ("&Fermer", Escape, close box, and the close of an empty
    // list): keeps the window's rectangle in g_listRect and Sablo.ini.
    void reject() override;

    QTreeView* listView() const { return m_view; }
    const NotesListModel& model() const { return m_model; }


protected:
    void OnInitDialog();
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutControls();
    // g_listRect and the four keys of section "ListeNotes", in the order top, bottom, left, right.
    void saveRect();
    // The note of the selected row, looked up by key; an empty record when it left the map.
    CAlarm selectedNote() const;
    void runNote(bool viewOnly);

    Platform& m_platform;
    NotesMap& m_notes;
    NotesListModel m_model;
    QTreeView* m_view = nullptr;
    bool m_opened = false;
    bool m_closeAtStart = false;
    bool m_shown = false;    // a window never shown has no place to keep
};

// Runs the notes list: tray clicks off and g_listOpen set while it is on screen.
// A note window that closes meanwhile rebuilds it.
int RunNotesList(Platform& platform, NotesMap& notes, QWidget* parent = nullptr);
