#pragma once
// The text search: CRech asks for the text (dialog 278), SearchNotes opens the
// note window of every note whose text holds it, one after the other.

#include "gui/widgets/ResourceDialog.h"

class NotesMap;
class Platform;
class QLineEdit;

class CRech : public ResourceDialog {
    Q_OBJECT
public:
    enum { IDD = 278, IDC_TEXT = 1114, IDC_OK = 1, IDC_CANCEL = 2, kMaxLength = 100 };

    explicit CRech(QWidget* parent = nullptr);

    // OK: g_searchText = the text typed. Cancel, Escape, close box: g_searchText emptied,
    // so a cancelled search searches nothing even after an earlier accepted one.
    void accept() override;
    void reject() override;

    QLineEdit* edit() const { return m_edit; }

private:
    QLineEdit* m_edit = nullptr;
};

enum class SearchCaller { Menu, NotesList };

// Asks for a text, then opens in turn, in the map's order, a note window on
// each note whose text holds it without regard to case (each after the
// previous one closed). Tray clicks are off meanwhile; at the end the flag is
// put back as the caller had it (on from the menu, off under the notes list,
// which turns it on again when it closes).
void SearchNotes(Platform& platform, NotesMap& notes, QWidget* parent, SearchCaller caller);
