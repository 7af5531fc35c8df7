// The program on the three kinds of desktop: an XEmbed tray, a StatusNotifierItem host, no
// tray at all (then a window stands for the icon until a tray starts). The real application
// object runs on the fake platform, whose tray the tests start and choose.
#include "gui/app/CMenuWindow.h"
#include "gui/app/CSabloApp.h"
#include "gui/app/CSabloDlg.h"
#include "gui/note/CNote.h"
#include "res/Strings.h"

#include "ClickWhereDrawn.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

using Kind = Platform::TrayKind;

class TrayKind : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        platform.setNow(1796000000);
        platform.setDoubleClickMs(400);
        platform.setRegistryValue("email", "marie@example.org");
        platform.setRegistryValue("Web", "https://example.org/marie");
    }

    // Starts the application; once its loop runs, whileRunning acts on the main dialog, then
    // the program quits (unless whileRunning made it quit). Returns the exit code.
    int runApp(const std::function<void(CSabloDlg&)>& whileRunning)
    {
        QTimer::singleShot(0, [this, whileRunning] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dlg = qobject_cast<CSabloDlg*>(w)) {
                    whileRunning(*dlg);
                    dlg->OnCommand(CSabloDlg::ID_QUIT);
                }
            }
        });
        return app.InitInstance({});
    }

    // Every modal window that opens is named (its class) and closed with Cancel.
    void closeEveryModalWindow()
    {
        auto* poll = new QTimer(&guard);
        QObject::connect(poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            opened.push_back(modal->metaObject()->className());
            if (auto* note = qobject_cast<CNote*>(modal)) {
                noteKeys.push_back(note->key());
                noteViewOnly.push_back(g_viewMode);
            }
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        });
        poll->start(5);
    }

    // Shows the tray's own popup as a host that draws no menu asks for; closes it.
    void watchForPopupMenu()
    {
        auto* poll = new QTimer(&guard);
        QObject::connect(poll, &QTimer::timeout, [this] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                ++popupMenus;
                menu->close();
            }
        });
        poll->start(5);
    }

    void stopPolls() { qDeleteAll(guard.children()); }

    // The command items of a menu: id and text.
    static std::vector<std::pair<int, QString>> items(const QMenu* menu)
    {
        std::vector<std::pair<int, QString>> out;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) out.emplace_back(a->data().toInt(), a->text());
        return out;
    }

    static QAction* action(const QMenu* menu, int id)
    {
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->data().toInt() == id) return a;
        return nullptr;
    }

    bool hasCall(const std::string& line) const
    {
        return std::find(platform.calls.begin(), platform.calls.end(), line) != platform.calls.end();
    }

    CSabloApp app{platform};
    QObject guard;   // owns the polls of one test
    std::vector<std::string> opened;
    std::vector<std::string> noteKeys;
    std::vector<bool> noteViewOnly;
    int popupMenus = 0;
};

const char* const kSniTipFr = "Sablo\nMenu : clic ou clic-droit\nCréer Note : clic-milieu";
const char* const kSniTipEn = "Sablo\nMenu : click or right-click\nCreate Note : middle-click";

TEST_F(TrayKind, AStatusNotifierItemHostGetsTheMenuAndItsOwnGestures)
{
    InBothLanguages([this](bool english) {
        platform.calls.clear();
        platform.forgetMessages();
        opened.clear();
        popupMenus = 0;
        platform.setTrayRunning(Kind::StatusNotifier);
        closeEveryModalWindow();
        watchForPopupMenu();
        EXPECT_EQ(runApp([&](CSabloDlg& dlg) {
            EXPECT_EQ(platform.trayKind(), Kind::StatusNotifier);
            EXPECT_EQ(platform.trayTip(), english ? kSniTipEn : kSniTipFr) << "the tip names this tray's gestures";
            QMenu* menu = platform.trayMenu();
            ASSERT_NE(menu, nullptr) << "the host shows the item's menu on a right click";
            const auto commands = items(menu);
            ASSERT_EQ(commands.size(), 16u);
            EXPECT_EQ(commands.front().second, english ? QString("Create a &Note\t(Middle-click)")
                                                       : QString("Créer une &Note\t(Clic-milieu)"));
            EXPECT_EQ(commands[1].second, english ? QString("&List of Notes") : QString("&Liste des Notes"))
                << "the right click is the menu there";
            EXPECT_EQ(commands.back().second, english ? QString("&Quit") : QString("&Quitter"));

            // A menu item runs its command: the list, which says there is no note. It runs from
            // the event loop: the host's click is answered before the window opens.
            action(menu, CSabloDlg::ID_LIST)->trigger();
            EXPECT_TRUE(platform.messages().empty());
            QApplication::processEvents();
            ASSERT_EQ(platform.messages().size(), 1u);
            EXPECT_EQ(platform.messages()[0].text, LoadString(32841));
            // As a click on the icon, nothing while a window takes the clicks away.
            g_trayEnabled = false;
            action(menu, CSabloDlg::ID_LIST)->trigger();
            QApplication::processEvents();
            EXPECT_EQ(platform.messages().size(), 1u);
            g_trayEnabled = true;

            // The pause item follows the state when the host opens the menu.
            g_paused = true;
            emit menu->aboutToShow();
            EXPECT_EQ(action(menu, CSabloDlg::ID_PAUSE)->text(),
                      english ? QString("&Resume Sablo") : QString("&Réactiver Sablo"));
            g_paused = false;

            // The middle click makes a new note; the right click of a host that draws no
            // menu shows the program's own, at once.
            platform.sendTrayMouse(Platform::TrayMButtonDown);
            EXPECT_EQ(opened, std::vector<std::string>{"CNote"});
            EXPECT_EQ(noteKeys.back(), "") << "a new note";
            platform.sendTrayMouse(Platform::TrayRButtonDown);
            EXPECT_EQ(popupMenus, 1);
            EXPECT_EQ(platform.messages().size(), 1u) << "not the notes list";
            (void)dlg;
        }), 0);
        stopPolls();
        EXPECT_EQ(platform.trayMenu(), nullptr) << "the menu goes with the main dialog";
    });
}

TEST_F(TrayKind, AnXEmbedTrayKeepsTheDesignsGestures)
{
    platform.setTrayRunning(Kind::XEmbed);
    closeEveryModalWindow();
    EXPECT_EQ(runApp([&](CSabloDlg&) {
        EXPECT_EQ(platform.trayTip(), LoadString(32858));
        EXPECT_EQ(platform.trayMenu(), nullptr) << "the right click is the program's";
        platform.sendTrayMouse(Platform::TrayMButtonDown);
        EXPECT_TRUE(opened.empty()) << "the middle click does nothing";
        platform.sendTrayMouse(Platform::TrayRButtonDown);
        ASSERT_EQ(platform.messages().size(), 1u);
        EXPECT_EQ(platform.messages()[0].text, "Aucune note !");
    }), 0);
}

TEST_F(TrayKind, WithNoTrayAWindowStandsForTheIconUntilATrayStarts)
{
    struct Case { Kind later; const char* docked; } cases[] = {
        {Kind::XEmbed, "trayDocked|1"},
        {Kind::StatusNotifier, "trayDocked|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.docked);
        platform.calls.clear();
        platform.forgetMessages();
        platform.setTrayRunning(Kind::None);
        EXPECT_EQ(runApp([&](CSabloDlg& dlg) {
            EXPECT_FALSE(platform.trayShown());
            CMenuWindow* window = dlg.menuWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
            // Said once, over the window.
            ASSERT_EQ(platform.messages().size(), 1u);
            EXPECT_EQ(platform.messages()[0].text, CMenuWindow::NoTrayMessage());
            EXPECT_EQ(platform.messages()[0].caption, "Sablo");
            EXPECT_EQ(platform.messages()[0].owner, window);

            // Closed, it leaves Sablo running: alarms go on.
            window->close();
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(platform.timers().size(), 2u);
            // Another start brings it back, without a word.
            app.OnSecondStart();
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(platform.messages().size(), 1u);

            // A tray starts: the icon docks there and the window goes.
            platform.setTrayRunning(c.later);
            EXPECT_TRUE(hasCall(c.docked));
            EXPECT_TRUE(platform.trayShown());
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(platform.trayTip(), c.later == Kind::StatusNotifier ? kSniTipFr : LoadString(32858));
            EXPECT_EQ(platform.trayMenu() != nullptr, c.later == Kind::StatusNotifier);
            // From now on another start does what it does with a tray.
            app.OnSecondStart();
            EXPECT_FALSE(window->isVisible());
            ASSERT_EQ(platform.messages().size(), 2u);
            EXPECT_EQ(platform.messages()[1].text, "Aucune note !");
        }), 0);
    }
}

TEST_F(TrayKind, EveryButtonOfTheWindowRunsItsCommand)
{
    platform.setTrayRunning(Kind::None);
    InBothLanguages([this](bool english) {
        struct Row { int id; const char* opens; const char* call; };
        const Row rows[] = {
            {CSabloDlg::ID_NEW_NOTE, "CNote", nullptr},
            {CSabloDlg::ID_LIST, "CListeNotes", nullptr},
            {CSabloDlg::ID_VIEW_ALL, "CNote", nullptr},
            {CSabloDlg::ID_PRINT_ALL, nullptr, "choosePrinter|"},
            {CSabloDlg::ID_SEARCH, "CRech", nullptr},
            {CSabloDlg::ID_CALCULATOR, nullptr, "startCalculatorOnTop"},
            {CSabloDlg::ID_CONVERTER, "CConvert", nullptr},
            {CSabloDlg::ID_CALENDAR, "CCalendrier", nullptr},
            {CSabloDlg::ID_NAME_DAY, "CAfficheFetes", nullptr},
            {CSabloDlg::ID_WEB_PAGE, nullptr, "shellOpen|https://www.vantor.fr/sablo/"},
            {CSabloDlg::ID_COPY_MAIL, nullptr, "setClipboardText|marie@example.org"},
            {CSabloDlg::ID_COPY_WEB, nullptr, "setClipboardText|https://example.org/marie"},
            {CSabloDlg::ID_HELP, nullptr, "showHelp|0"},
            {CSabloDlg::ID_PROPERTIES, "CMyPropertySheet", nullptr},
            {CSabloDlg::ID_PAUSE, "CPause", nullptr},
        };
        opened.clear();
        noteKeys.clear();
        noteViewOnly.clear();
        closeEveryModalWindow();
        bool quitEnded = false;
        QTimer::singleShot(0, [&] {
            CSabloDlg* dlg = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<CSabloDlg*>(w)) dlg = d;
            ASSERT_NE(dlg, nullptr);
            CAlarm& note = dlg->notes()["270101090000"];
            note.m_key = "270101090000";
            note.m_text = "Appeler le garage";
            note.m_rect = {100, 100, 500, 400};
            CMenuWindow* window = dlg->menuWindow();
            ASSERT_NE(window, nullptr);
            // The captions are the menu's, without the tray's hints.
            EXPECT_EQ(window->button(CSabloDlg::ID_NEW_NOTE)->text(),
                      english ? QString("Create a &Note") : QString("Créer une &Note"));
            EXPECT_EQ(window->button(CSabloDlg::ID_PAUSE)->text(),
                      english ? QString("Put Sablo in &pause") : QString("Mettre Sablo en &Pause"));
            for (const Row& row : rows) {
                SCOPED_TRACE(row.id);
                opened.clear();
                platform.calls.clear();
                ClickWhereDrawn(window->button(row.id));
                if (row.opens) {
                    EXPECT_EQ(opened, std::vector<std::string>{row.opens});
                }
                if (row.call) {
                    EXPECT_TRUE(hasCall(row.call)) << row.call;
                }
                EXPECT_TRUE(window->isVisible()) << "the window stays for the next command";
            }
            EXPECT_EQ(noteKeys, (std::vector<std::string>{"", "270101090000"}));
            EXPECT_EQ(noteViewOnly, (std::vector<bool>{false, true}));
            // The last one ends the program.
            ClickWhereDrawn(window->button(CSabloDlg::ID_QUIT));
            quitEnded = true;
        });
        EXPECT_EQ(app.InitInstance({}), 0);
        EXPECT_TRUE(quitEnded);
        stopPolls();
    });
}

} // namespace
