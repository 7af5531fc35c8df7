#pragma once
// Driving note windows from a test: RunNoteWindow with a callback run inside its modal loop,
// a driver for the windows that open one inside another, and a click where a control is drawn.

#include "ClickWhereDrawn.h"
#include "gui/note/CNote.h"
#include "gui/note/RunNoteWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// The note window on screen (the last one shown when several are), or null.
inline CNote* ShownNote()
{
    CNote* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* note = qobject_cast<CNote*>(w); note && note->isVisible())
            found = note;
    return found;
}

// A note window on screen other than outer (one opened over it: Duplicate), or null.
inline CNote* NoteOver(const CNote* outer)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* n = qobject_cast<CNote*>(w); n && n != outer && n->isVisible())
            return n;
    return nullptr;
}

// Clicks the control id of a note window with the mouse, where it is drawn.
inline void ClickControl(CNote& window, int id)
{
    QWidget* control = window.control(id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    ClickWhereDrawn(control);
}

struct NoteWindowRun {
    int result = -1;
    bool acted = false;
    bool leftOpen = false; // still open after the action: closed with Cancel by the runner
};

// Runs a note window through RunNoteWindow; act is called once it is on screen, from inside
// its modal loop. A window the action leaves open is ended with Cancel, so a test never hangs.
inline NoteWindowRun RunNoteWindowWith(Platform& platform, NotesMap& notes,
                                       const std::function<void(CNote&)>& act,
                                       NoteWindowMode mode = NoteWindowMode::New,
                                       const CAlarm* opened = nullptr)
{
    NoteWindowRun r;
    QTimer::singleShot(0, [&] {
        CNote* note = ShownNote();
        if (!note)
            return;
        r.acted = true;
        act(*note);
        if (ShownNote() == note) {
            r.leftOpen = true;
            note->done(QDialog::Rejected);
        }
    });
    r.result = RunNoteWindow(platform, notes, mode, opened);
    return r;
}

// Calls act(window, n) for the n-th note window that appears (0 first), from the event loop
// of whatever modal loop runs then, nested ones included. A window act leaves open stays (the
// test closes it later); every window still up after a while is rejected, so a test that
// goes wrong fails instead of hanging.
class NoteWindowDriver {
public:
    explicit NoteWindowDriver(std::function<void(CNote&, int)> act) : m_act(std::move(act))
    {
        schedule();
        QTimer::singleShot(20000, m_context.get(), [] {
            ADD_FAILURE() << "windows still open after 20 s";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* note = qobject_cast<CNote*>(w); note && note->isVisible())
                    note->reject();
        });
    }
    int shown() const { return int(m_seen.size()); }

private:
    void schedule()
    {
        // A fresh timer each time: one whose slot is blocked in a nested modal loop would
        // not fire again inside that loop.
        QTimer::singleShot(5, m_context.get(), [this] {
            schedule();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* note = qobject_cast<CNote*>(w);
                if (!note || !note->isVisible() || seen(note))
                    continue;
                m_seen.emplace_back(note);
                m_act(*note, shown() - 1);
                return;
            }
        });
    }
    bool seen(CNote* note) const
    {
        for (const QPointer<CNote>& p : m_seen)
            if (p == note)
                return true;
        return false;
    }

    std::function<void(CNote&, int)> m_act;
    std::vector<QPointer<CNote>> m_seen;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};
