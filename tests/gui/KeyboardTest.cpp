// Every window from the keyboard alone, in French and in English: it takes the focus when it
// opens, the Tab key goes through its controls in the order its template draws them (Shift+Tab
// the other way round), and Enter and Escape, typed wherever the focus is, do what its default
// and cancel buttons do.

#include "core/DateTime.h"
#include "core/Globals.h"
#include "gui/app/CMenuWindow.h"
#include "gui/app/CSabloApp.h"
#include "gui/app/CSabloDlg.h"
#include "gui/calendar/CCalendrier.h"
#include "gui/converter/CConvert.h"
#include "gui/note/CNote.h"
#include "gui/noteslist/CListeNotes.h"
#include "gui/pause/CPause.h"
#include "gui/properties/CMyPropertySheet.h"
#include "gui/properties/CProprietes.h"
#include "gui/search/CRech.h"
#include "gui/widgets/DatePicker.h"
#include "gui/widgets/MonthCalendar.h"
#include "notes/NotesMap.h"
#include "platform/Profile.h"
#include "res/ResourceModule.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include "../support/DataFileFixture.h"
#include "../support/NoteWindowDriver.h"
#include "../support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

QString Name(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    const QVariant id = w->property("controlId");
    return QString::fromLatin1(w->metaObject()->className()) + (id.isValid() ? u' ' + QString::number(id.toInt()) : QString());
}

std::string Names(const QList<QWidget*>& widgets)
{
    QStringList out;
    for (const QWidget* w : widgets)
        out << Name(w);
    return out.join(QStringLiteral(", ")).toStdString();
}

bool TakesTab(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Where the Tab key must stop in a window built from template t, in the template's order: each
// enabled control that takes the focus, a date picker's box before its date.
QList<QWidget*> TabStops(const DialogTemplate& t, const std::function<QWidget*(int)>& control)
{
    QList<QWidget*> stops;
    for (const ControlTemplate& c : t.controls) {
        QWidget* w = c.id == -1 ? nullptr : control(c.id);
        if (auto* picker = qobject_cast<DatePicker*>(w)) {
            for (QWidget* part : {static_cast<QWidget*>(picker->checkBox()), static_cast<QWidget*>(picker->dateEdit())})
                if (TakesTab(part))
                    stops << part;
        } else if (TakesTab(w)) {
            stops << w;
        }
    }
    return stops;
}

// The stop the focus is at: the control that holds the focused part (the field of a date).
QWidget* FocusedStop(const QList<QWidget*>& stops)
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (stops.contains(w))
            return w;
    return QApplication::focusWidget();
}

// The stops the key meets from where the focus is, once round the window (as many stops as
// expected). A key that moves inside a control (from the hours to the minutes of a time) counts
// once.
QList<QWidget*> TabRound(const QList<QWidget*>& stops, bool backwards)
{
    QList<QWidget*> met;
    QWidget* at = FocusedStop(stops);
    for (int presses = 0; met.size() < stops.size() && presses < 10 * stops.size(); ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = FocusedStop(stops);
        if (now != at)
            met << now;
        at = now;
    }
    return met;
}

// The Tab key goes round the stops in their order from where the focus is, and Shift+Tab back.
void ExpectTabOrder(const QList<QWidget*>& stops)
{
    ASSERT_FALSE(stops.isEmpty());
    QWidget* start = FocusedStop(stops);
    const qsizetype first = stops.indexOf(start);
    ASSERT_GE(first, 0) << "the focus is on " << Name(start).toStdString() << ", no stop of the window";
    if (stops.size() == 1) {
        // The only control keeps the focus.
        for (bool backwards : {false, true}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(Name(FocusedStop(stops)).toStdString(), Name(start).toStdString());
        }
        return;
    }
    QList<QWidget*> forward;
    for (qsizetype i = 1; i <= stops.size(); ++i)
        forward << stops[(first + i) % stops.size()];
    EXPECT_EQ(Names(TabRound(stops, false)), Names(forward)) << "Tab";
    QList<QWidget*> backward(forward.rbegin(), forward.rend());
    backward.removeFirst();
    backward << start;
    EXPECT_EQ(Names(TabRound(stops, true)), Names(backward)) << "Shift+Tab";
}

// The window is active and the focus is on one of its controls.
void ExpectFocusIn(QWidget* window)
{
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "the window is not active";
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && window->isAncestorOf(focus)) << "the focus is on " << Name(focus).toStdString();
}

class KeyboardTest : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        UseUserLanguage();
        platform.setNow(DateTime::fromFields(2026, 9, 30, 9, 30, 0).toTime());
    }

    // Runs a dialog modally; act runs once it is on screen, and a dialog act leaves open is
    // closed. The dialog's result.
    int whileShown(QDialog& dialog, const std::function<void()>& act)
    {
        bool acted = false;
        QTimer::singleShot(0, &dialog, [&] {
            acted = true;
            act();
            if (dialog.isVisible())
                dialog.done(-2);
        });
        const int result = dialog.exec();
        EXPECT_TRUE(acted);
        return result;
    }

    // Types into whatever has the focus, as a user at the keyboard does.
    static void keys(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    }
    // Tab until the focus is on w.
    static void tabTo(QWidget* w)
    {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
        for (int i = 0; i < 40 && QApplication::focusWidget() != w && !w->isAncestorOf(QApplication::focusWidget()); ++i)
            key(Qt::Key_Tab);
        ASSERT_TRUE(QApplication::focusWidget() == w || w->isAncestorOf(QApplication::focusWidget()))
            << "Tab never reaches " << Name(w).toStdString();
    }

    std::string dataPath() const { return (dir.path() + "/Sablo.dat").toStdString(); }
    NotesMap m_notes;
};

TEST_P(KeyboardTest, TabGoesThroughEachWindowInTheOrderOfItsTemplate)
{
    const auto check = [&](ResourceDialog& dialog, const char* what) {
        SCOPED_TRACE(what);
        whileShown(dialog, [&] {
            ExpectFocusIn(&dialog);
            ExpectTabOrder(TabStops(dialog.builder().dialogTemplate(), [&](int id) { return dialog.control(id); }));
        });
    };
    {
        CNote note(platform, m_notes);
        check(note, "new note");
    }
    {
        // An existing repeated note with a date: every field of it is on.
        g_openExisting = true;
        g_currentNote.text = "Réunion";
        g_currentNote.key = "260930093000";
        g_currentNote.alarm = DateTime::fromFields(2026, 10, 2, 12, 0, 0);
        g_currentNote.type = 9;
        g_currentNote.count = 12;
        CNote note(platform, m_notes);
        QTimer::singleShot(0, &note, [&] { note.control<QLineEdit>(CNote::IDC_WARN_AMOUNT)->setText("10"); });
        check(note, "existing note");
        g_openExisting = false;
    }
    CAlarm& listed = m_notes["260930093000"];
    listed.m_key = "260930093000";
    listed.m_text = "Dentiste";
    listed.m_alarm = DateTime::fromFields(2026, 10, 2, 12, 0, 0);
    {
        CListeNotes list(platform, m_notes);
        check(list, "notes list");
    }
    {
        CRech search;
        check(search, "search");
    }
    {
        // Its euro field comes first in the template, below the franc field.
        CConvert converter(platform);
        check(converter, "converter");
    }
    {
        CPause pause(platform);
        check(pause, "pause");
    }
    {
        // Its one control keeps the focus; Tab does not move the day (the arrows do).
        CCalendrier calendar(platform);
        auto* month = calendar.control<MonthCalendar>(CCalendrier::IDC_CALENDAR);
        ASSERT_TRUE(month);
        const QDate day = month->selectedDate();
        check(calendar, "calendar");
        EXPECT_EQ(month->selectedDate(), day);
    }
}

// The sheet: its tabs, then the page on show in the order of its template, then the buttons as
// they are drawn, left to right.
TEST_P(KeyboardTest, TabGoesThroughEachPageOfThePropertySheet)
{
    CMyPropertySheet sheet(platform);
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    whileShown(sheet, [&] {
        ExpectFocusIn(&sheet);
        QList<QPushButton*> buttons = sheet.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>();
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        // The templates of the pages, in the order of the tabs.
        const int pages[] = {107, 246, 259, 270, 199, 265};
        ASSERT_LE(tabs->count(), int(std::size(pages)));
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            tabs->setCurrentIndex(i);
            QWidget* page = tabs->currentWidget();
            const DialogTemplate* t = FindDialog(pages[i]);
            ASSERT_TRUE(t);
            ASSERT_EQ(tabs->tabText(i).toStdString(), t->caption);
            QList<QWidget*> stops{tabs->tabBar()};
            stops << TabStops(*t, [&](int id) { return page->findChild<QWidget*>(QStringLiteral("control%1").arg(id)); });
            for (QPushButton* b : buttons)
                if (TakesTab(b))
                    stops << b;
            tabs->tabBar()->setFocus(Qt::TabFocusReason);
            ExpectTabOrder(stops);
        }
    });
}

// A new note written at the keyboard alone: Enter anywhere but in the text saves it, Escape
// closes the window and writes nothing.
TEST_P(KeyboardTest, NoteEnterSavesEscapeCloses)
{
    NoteWindowRun saved = RunNoteWindowWith(platform, m_notes, [&](CNote& n) {
        ExpectFocusIn(&n);
        tabTo(n.control(CNote::IDC_TEXT));
        keys(QStringLiteral("Au clavier"));
        key(Qt::Key_Tab);   // out of the text, where Enter makes a new line
        key(Qt::Key_Return);
    });
    EXPECT_FALSE(saved.leftOpen);
    EXPECT_EQ(saved.result, QDialog::Accepted);
    ASSERT_EQ(m_notes.size(), 1u);
    EXPECT_EQ((*m_notes.begin()).second.m_text, "Au clavier");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dataPath())));

    NotesMap others;
    QFile::remove(QString::fromStdString(dataPath()));
    NoteWindowRun escaped = RunNoteWindowWith(platform, others, [&](CNote& n) {
        tabTo(n.control(CNote::IDC_TEXT));
        keys(QStringLiteral("Pas garde"));
        key(Qt::Key_Escape);
    });
    EXPECT_FALSE(escaped.leftOpen);
    EXPECT_EQ(escaped.result, QDialog::Rejected);
    EXPECT_TRUE(others.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath())));
    EXPECT_TRUE(platform.messages().empty());
}

// The pause dialog at the keyboard: the arrow picks the reminder, Tab goes to its hours, Enter is
// OK; Escape is Cancel.
TEST_P(KeyboardTest, PauseEnterIsOkEscapeIsCancel)
{
    {
        CPause pause(platform);
        const int result = whileShown(pause, [&] {
            ExpectFocusIn(&pause);
            tabTo(pause.control(CPause::IDC_WITHOUT_REMINDER));
            key(Qt::Key_Down);
            EXPECT_TRUE(pause.control<QAbstractButton>(CPause::IDC_WITH_REMINDER)->isChecked());
            tabTo(pause.control(CPause::IDC_HOURS));
            key(Qt::Key_A, Qt::ControlModifier);
            keys(QStringLiteral("3"));
            key(Qt::Key_Return);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(g_pauseReminderTime, platform.now() + 3 * 3600);
        EXPECT_EQ(g_pauseReminderHours, 3);
    }
    {
        g_pauseReminderTime = 0;
        CPause pause(platform);
        const int result = whileShown(pause, [&] {
            tabTo(pause.control(CPause::IDC_HOURS));
            keys(QStringLiteral("5"));
            key(Qt::Key_Escape);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(g_pauseReminderTime, 0);
    }
}

// The property sheet at the keyboard: Space ticks the box the Tab key reached, Enter is OK and
// writes what it stands for; Escape is Cancel and writes nothing. The Aide button, reached the
// same way, shows the help and leaves the sheet open.
TEST_P(KeyboardTest, PropertySheetEnterIsOkEscapeIsCancel)
{
    const QString ini = dir.path() + "/Sablo.ini";
    const QString entry = dir.path() + "/autostart/fr.vantor.Sablo.desktop";
    const struct {
        const char* what;
        int box;
        std::function<bool()> written;   // what OK writes once the box is turned over
    } boxes[] = {
        {"Toutes les heures", CProprietes::IDC_HOUR,
         [&] {
             ClearProfileCache();
             return QFile::exists(ini) && ReadSettingInt(platform, SettingId::SonnerieHeure) == 1;
         }},
        {"Lancer Sablo à l'ouverture de la session", CProprietes::IDC_AUTOSTART, [&] { return QFile::exists(entry); }},
    };
    for (const auto& box : boxes) {
        for (bool ok : {false, true}) {
            SCOPED_TRACE(std::string(box.what) + (ok ? ", Enter" : ", Escape"));
            QFile::remove(ini);
            QFile::remove(entry);
            ClearProfileCache();
            SonnerieHeure = 0;
            CMyPropertySheet sheet(platform);
            whileShown(sheet, [&] {
                ExpectFocusIn(&sheet);
                auto* check = sheet.general()->control<QCheckBox>(box.box);
                ASSERT_TRUE(check);
                EXPECT_FALSE(check->isChecked());
                tabTo(check);
                key(Qt::Key_Space);
                EXPECT_TRUE(check->isChecked());
                key(ok ? Qt::Key_Return : Qt::Key_Escape);
                EXPECT_FALSE(sheet.isVisible());
            });
            EXPECT_EQ(box.written(), ok);
            if (!ok) {
                EXPECT_FALSE(QFile::exists(ini));
                EXPECT_FALSE(QFile::exists(entry));
            }
        }
    }
    {
        SCOPED_TRACE("Aide");
        WriteDataFile(dir.path() + "/Sablo.html", "<html></html>");   // for a browser to show
        platform.calls.clear();
        CMyPropertySheet sheet(platform);
        whileShown(sheet, [&] {
            tabTo(sheet.helpButton());
            platform.calls.clear();
            key(Qt::Key_Space);
            EXPECT_EQ(platform.calls, std::vector<std::string>{"showHelp|105"});
            EXPECT_TRUE(sheet.isVisible());
        });
    }
}

// Where no tray runs, the window that stands for the icon: it holds the keyboard when it
// opens, Tab goes down its buttons in the menu's order, Enter makes a note (its default
// command), Space runs the button the Tab key reached, and Escape puts the window away with
// Sablo still running.
TEST_P(KeyboardTest, NoTrayWindowFromTheKeyboard)
{
    platform.setTrayRunning(Platform::TrayKind::None);
    CSabloApp app(platform);
    // Every window a command opens is named (its class) and closed with Cancel.
    std::vector<std::string> opened;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened.push_back(modal->metaObject()->className());
            modal->reject();
        }
    });
    poll.start(5);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        CSabloDlg* dlg = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CSabloDlg*>(w))
                dlg = d;
        ASSERT_TRUE(dlg);
        ran = true;
        const auto quit = qScopeGuard([dlg] { dlg->OnCommand(CSabloDlg::ID_QUIT); });
        CMenuWindow* window = dlg->menuWindow();
        ASSERT_TRUE(window);
        ExpectFocusIn(window);
        QList<QWidget*> stops;
        for (const MenuItem& item : FindMenu(135)->items.front().children)
            if (!item.separator)
                stops << window->button(item.id);
        ASSERT_EQ(stops.size(), 16);
        EXPECT_EQ(QApplication::focusWidget(), window->button(CSabloDlg::ID_NEW_NOTE));
        ExpectTabOrder(stops);

        key(Qt::Key_Return);
        EXPECT_EQ(opened, std::vector<std::string>{"CNote"}) << "Enter";
        EXPECT_TRUE(window->isVisible());

        // The note gone, the desktop's window manager gives the keyboard back to the window
        // under it (the offscreen screen has none).
        window->activateWindow();
        opened.clear();
        tabTo(window->button(CSabloDlg::ID_CONVERTER));
        key(Qt::Key_Space);
        EXPECT_EQ(opened, std::vector<std::string>{"CConvert"}) << "Space";

        window->activateWindow();
        opened.clear();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        key(Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << "Escape";
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(platform.timers().size(), 2u) << "the alarms go on";
    });
    EXPECT_EQ(app.InitInstance({}), 0);
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyboardTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "English" : "French"; });

}   // namespace
