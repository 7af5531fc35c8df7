#include "gui/search/CRech.h"

#include "browse/TextSearch.h"
#include "core/Globals.h"
#include "gui/note/RunNoteWindow.h"
#include "notes/NotesMap.h"

#include <QLineEdit>
#include <QPushButton>

CRech::CRech(QWidget* parent) : ResourceDialog(IDD, parent)
{
    m_edit = control<QLineEdit>(IDC_TEXT);
    if (m_edit) {
        // The edit box always opens empty: the previous text is not offered again.
        m_edit->clear();
        m_edit->setMaxLength(kMaxLength);
    }
    if (auto* ok = control<QPushButton>(IDC_OK))
        connect(ok, &QPushButton::clicked, this, &CRech::accept);
    if (auto* cancel = control<QPushButton>(IDC_CANCEL))
        connect(cancel, &QPushButton::clicked, this, &CRech::reject);
}

void CRech::accept()
{
    g_searchText = m_edit ? m_edit->text().toStdString() : std::string();
    ResourceDialog::accept();
}

void CRech::reject()
{
    g_searchText.clear();
    ResourceDialog::reject();
}

void SearchNotes(Platform& platform, NotesMap& notes, QWidget* parent, SearchCaller caller)
{
    const bool trayEnabled = g_trayEnabled;
    g_trayEnabled = false;
    {
        CRech dialog(parent);
        dialog.exec();
    }
    if (!g_searchText.empty()) {
        const NoteTextMatcher matcher(g_searchText);
        // The hits are found first, in the map's order; each is looked up again just
        // before its window opens, since the windows before it may have changed or
        // deleted it: a note gone from the map or no longer holding the text is passed.
        for (const std::string& key : FindMatchingNotes(notes, matcher)) {
            const CAlarm* found = notes.find(key);
            if (!found || !matcher.matches(found->m_text))
                continue;
            const CAlarm note = *found;
            // The hits open editable, whatever opened a note window before: a search is
            // how one finds a note to change it (the list's View is there to only read).
            RunNoteWindow(platform, notes, NoteWindowMode::Edit, &note, parent);
        }
    }
    g_trayEnabled = caller == SearchCaller::Menu ? true : trayEnabled;
}
