// The notes list and the text search as a user meets them: run modally, driven
// from timers while their loops run, clicked with the mouse where each control
// is drawn, in French and in English.

#include "browse/ListLayout.h"
#include "core/Globals.h"
#include "gui/note/CNote.h"
#include "gui/noteslist/CListeNotes.h"
#include "gui/search/CRech.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

namespace {

template <class T>
T* Shown()
{
    T* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            found = t;
    }
    return found;
}

// A mouse click at the middle of the visible part of a widget, delivered to
// whatever the window has drawn there, which must be that widget.
void ClickAt(QWidget* target, QPoint at = {}, bool twice = false)
{
    ASSERT_NE(target, nullptr);
    QWidget* window = target->window();
    const QPoint local = at.isNull() ? target->visibleRegion().boundingRect().center() : at;
    const QPoint inWindow = target->mapTo(window, local);
    QWidget* hit = window->childAt(inWindow);
    ASSERT_TRUE(hit == target || target->isAncestorOf(hit))
        << "something else is drawn over " << target->objectName().toStdString();
    const QPoint inHit = hit->mapFrom(window, inWindow);
    if (twice)
        QTest::mouseDClick(hit, Qt::LeftButton, {}, inHit);
    else
        QTest::mouseClick(hit, Qt::LeftButton, {}, inHit);
}

// With SABLO_SCREENSHOTS set, the window as drawn, kept as NAME-fr.png or NAME-en.png there.
void SaveScreenshot(QWidget& window, const char* name)
{
    const QString folder = qEnvironmentVariable("SABLO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    window.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, name, IsEnglishResources() ? "en" : "fr"));
}

void ClickRow(QTreeView* view, int row, bool twice = false)
{
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    ClickAt(view->viewport(), cell.center(), twice);
}

void ClickHeading(QTreeView* view, int column)
{
    QHeaderView* header = view->header();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    ClickAt(header->viewport(), middle);
}

// Runs fn on the next note window that shows, then closes it with Escape's
// reject when fn left it open.
void WhenNoteOpens(std::function<void(CNote&)> fn, bool* opened = nullptr)
{
    QTimer::singleShot(0, [fn, opened] {
        CNote* note = Shown<CNote>();
        if (opened)
            *opened = note != nullptr;
        if (!note)
            return;
        fn(*note);
        if (Shown<CNote>() == note)
            note->done(QDialog::Rejected);
    });
}

// Watches for note windows while a walk opens them: records each one's key,
// lets the test act on it, closes it when the action left it open, and counts
// how many were on screen at once.
class NoteCloser {
public:
    explicit NoteCloser(std::function<void(CNote&)> act = {}) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    std::vector<std::string> keys;
    std::vector<bool> editable;
    int mostAtOnce = 0;

private:
    void poll()
    {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            count += qobject_cast<CNote*>(w) && w->isVisible();
        mostAtOnce = std::max(mostAtOnce, count);
        CNote* note = Shown<CNote>();
        if (!note)
            return;
        keys.push_back(note->key());
        editable.push_back(note->control(CNote::IDC_TEXT)->isEnabled());
        if (m_act)
            m_act(*note);
        if (Shown<CNote>() == note)
            note->done(QDialog::Rejected);
    }
    std::function<void(CNote&)> m_act;
    QTimer m_timer;
};

std::vector<std::string> NoteCells(const CListeNotes& list)
{
    std::vector<std::string> cells;
    const auto& model = list.model();
    for (int row = 0; row < model.rowCount(); ++row)
        cells.push_back(model.data(model.index(row, 0)).toString().toStdString());
    return cells;
}

class NotesListTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetResourceModule();
        ASSERT_TRUE(m_dir.isValid());
        if (english()) {
            ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        } else {
            QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        }
        m_platform.setProgramPath(folder() + "/Sablo");
        m_platform.setWindowsDir(folder());
        m_platform.setNow(DateTime::fromFields(2026, 3, 10, 9, 15, 42).toTime());
    }
    void TearDown() override
    {
        ResetResourceModule();
        QLocale::setDefault(QLocale::c());
        ResetGlobals();
    }

    bool english() const { return GetParam(); }
    std::string folder() const { return m_dir.path().toStdString(); }
    std::string dataPath() const { return folder() + "/Sablo.dat"; }
    std::string iniText() const
    {
        QFile f(QString::fromStdString(folder() + "/Sablo.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    void add(const std::string& key, const std::string& text, DateTime alarm)
    {
        CAlarm& note = m_notes[key];
        note.m_key = key;
        note.m_text = text;
        note.m_alarm = alarm;
        note.m_rect = {40, 50, 440, 450};
    }
    // Three notes: 5 April, 1 April (both to come) and one without alarm.
    void addThree()
    {
        add("260301000001", "Cinq mars", DateTime::fromFields(2026, 4, 5, 10, 0));
        add("260301000002", "Premier mars", DateTime::fromFields(2026, 4, 1, 8, 0));
        add("260301000003", "Sans date", DateTime());
        ASSERT_TRUE(WriteNotesFile(m_notes, dataPath(), OpenMode::CreateIfMissing).ok());
    }

    // Runs the list; act is called once it is on screen. A list the action
    // leaves open is closed with "&Fermer"'s Cancel path.
    bool run(const std::function<void(CListeNotes&)>& act)
    {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            CListeNotes* list = Shown<CListeNotes>();
            if (!list)
                return;
            acted = true;
            act(*list);
            if (Shown<CListeNotes>() == list)
                list->reject();
        });
        RunNotesList(m_platform, m_notes);
        return acted;
    }

    QTemporaryDir m_dir;
    FakePlatform m_platform;
    NotesMap m_notes;
};

TEST_P(NotesListTest, OpensSortedByDateLaidOutAndSortsOnHeadingClicks)
{
    addThree();
    const bool acted = run([&](CListeNotes& list) {
        EXPECT_TRUE(g_listOpen);
        EXPECT_FALSE(g_trayEnabled);
        EXPECT_EQ(g_listWindow, &list);
        EXPECT_EQ(list.windowTitle(), english() ? "List of Notes" : "Liste des Notes");
        QTreeView* view = list.listView();
        EXPECT_EQ(view->header()->sectionSize(0), 350);
        EXPECT_EQ(view->header()->sectionSize(1), 250);
        EXPECT_EQ(list.model().headerData(0, Qt::Horizontal).toString(), "Note");
        EXPECT_EQ(list.model().headerData(1, Qt::Horizontal).toString(), "Date");
        EXPECT_EQ(NoteCells(list), (std::vector<std::string>{"Sans date", "Premier mars", "Cinq mars"}));
        EXPECT_EQ(list.GetSelectedRow(), 0);
        EXPECT_EQ(view->currentIndex().row(), 0);
        EXPECT_EQ(list.focusWidget(), view);

        // The layout of a resize, at 96 dpi.
        SaveScreenshot(list, "notes-list-default");
        ASSERT_EQ(list.logicalDpiY(), 96);
        list.resize(800, 500);
        EXPECT_EQ(view->geometry(), QRect(5, 5, 674, 489));
        for (int id : {CListeNotes::IDC_CLOSE, CListeNotes::IDC_VIEW, CListeNotes::IDC_MODIFY, CListeNotes::IDC_SEARCH,
                       CListeNotes::IDC_PRINT, CListeNotes::IDC_DELETE, CListeNotes::IDC_CREATE}) {
            auto* button = list.control<QPushButton>(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->x(), 705) << id;
            // Nothing cut: the caption fits its button.
            const QString caption = button->text().remove(QLatin1Char('&'));
            EXPECT_LE(button->fontMetrics().horizontalAdvance(caption) + 8, button->width()) << caption.toStdString();
        }
        SaveScreenshot(list, "notes-list");
        EXPECT_EQ(list.control(CListeNotes::IDC_CREATE)->toolTip().toStdString(), LoadString(32854));
        EXPECT_EQ(list.control(CListeNotes::IDC_DELETE)->toolTip().toStdString(), LoadString(32855));

        // Date: latest first, then back; Note: A to Z.
        ClickHeading(view, 1);
        EXPECT_EQ(NoteCells(list), (std::vector<std::string>{"Cinq mars", "Premier mars", "Sans date"}));
        ClickHeading(view, 1);
        EXPECT_EQ(NoteCells(list), (std::vector<std::string>{"Sans date", "Premier mars", "Cinq mars"}));
        ClickHeading(view, 0);
        EXPECT_EQ(NoteCells(list), (std::vector<std::string>{"Cinq mars", "Premier mars", "Sans date"}));
        ClickAt(list.control(CListeNotes::IDC_CLOSE));
        EXPECT_FALSE(list.isVisible());
    });
    ASSERT_TRUE(acted);
    EXPECT_FALSE(g_listOpen);
    EXPECT_TRUE(g_trayEnabled);
    EXPECT_EQ(g_listWindow, nullptr);
    EXPECT_EQ(g_listSortAscending[0], 1);
    EXPECT_EQ(g_listSortAscending[1], 1);
}

struct NoteAction {
    const char* name;
    std::function<void(CListeNotes&)> act;
    enum { Edit, View, New } expect;
};

TEST_P(NotesListTest, ButtonsKeysAndDoubleClickOpenTheNoteAndRebuildTheList)
{
    const NoteAction actions[] = {
        {"Modify button", [](CListeNotes& l) { ClickAt(l.control(CListeNotes::IDC_MODIFY)); }, NoteAction::Edit},
        {"Enter", [](CListeNotes& l) { QTest::keyClick(l.listView(), Qt::Key_Return); }, NoteAction::Edit},
        {"double click", [](CListeNotes& l) { ClickRow(l.listView(), 1, true); }, NoteAction::Edit},
        {"View button", [](CListeNotes& l) { ClickAt(l.control(CListeNotes::IDC_VIEW)); }, NoteAction::View},
        {"Create button", [](CListeNotes& l) { ClickAt(l.control(CListeNotes::IDC_CREATE)); }, NoteAction::New},
        {"Insert", [](CListeNotes& l) { QTest::keyClick(l.listView(), Qt::Key_Insert); }, NoteAction::New},
    };
    addThree();
    for (const NoteAction& action : actions) {
        SCOPED_TRACE(action.name);
        bool opened = false;
        std::string key;
        bool textEnabled = false;
        const bool acted = run([&](CListeNotes& list) {
            ClickRow(list.listView(), 1); // "Premier mars"
            ASSERT_EQ(list.GetSelectedRow(), 1);
            WhenNoteOpens([&](CNote& note) {
                key = note.key();
                textEnabled = note.control(CNote::IDC_TEXT)->isEnabled();
                EXPECT_EQ(g_listWindow, &list);
            }, &opened);
            action.act(list);
            // Rebuilt: sorted by date, first row selected.
            EXPECT_EQ(NoteCells(list), (std::vector<std::string>{"Sans date", "Premier mars", "Cinq mars"}));
            EXPECT_EQ(list.GetSelectedRow(), 0);
            EXPECT_TRUE(list.isVisible());
        });
        ASSERT_TRUE(acted);
        ASSERT_TRUE(opened);
        EXPECT_EQ(key, action.expect == NoteAction::New ? "" : "260301000002");
        EXPECT_EQ(textEnabled, action.expect != NoteAction::View);
        EXPECT_FALSE(g_viewMode);
        EXPECT_FALSE(g_openExisting);
    }
    EXPECT_TRUE(m_platform.messages().empty());
}

TEST_P(NotesListTest, ASavedChangeShowsAndModifyAndPrintWaitForAnOpenNoteWindow)
{
    addThree();
    m_platform.printPdfPath = m_dir.filePath("inert.pdf").toStdString();
    bool openedWhileNoteOnScreen = false;
    run([&](CListeNotes& list) {
        ClickRow(list.listView(), 2); // "Cinq mars"
        WhenNoteOpens([&](CNote& note) {
            auto* text = note.control<QPlainTextEdit>(CNote::IDC_TEXT);
            text->selectAll();
            QTest::keyClicks(text, "Garage: 9h");
            ClickAt(note.control(CNote::IDC_SAVE));
        });
        ClickAt(list.control(CListeNotes::IDC_MODIFY));
        EXPECT_EQ(NoteCells(list), (std::vector<std::string>{"Sans date", "Premier mars", "Garage"}));

        // A due note on screen over the list (the alarm watch): Modify and Print do nothing.
        g_noteWindowOpen = true;
        WhenNoteOpens([](CNote&) {}, &openedWhileNoteOnScreen);
        ClickAt(list.control(CListeNotes::IDC_MODIFY));
        ClickAt(list.control(CListeNotes::IDC_PRINT));
        QTest::qWait(10);
        g_noteWindowOpen = false;
    });
    EXPECT_FALSE(openedWhileNoteOnScreen);
    EXPECT_EQ(std::count_if(m_platform.calls.begin(), m_platform.calls.end(),
                            [](const std::string& c) { return c.starts_with("choosePrinter|"); }), 0);
    NotesMap saved;
    ASSERT_TRUE(LoadNotesFile(dataPath(), saved).ok());
    ASSERT_NE(saved.find("260301000001"), nullptr);
    EXPECT_EQ(saved.find("260301000001")->m_text, "Garage: 9h");
}

TEST_P(NotesListTest, DeleteAsksAndTheLastDeleteClosesTheList)
{
    addThree();
    m_platform.queueAnswer(IDNO);
    m_platform.queueAnswer(IDYES);
    m_platform.queueAnswer(IDYES);
    m_platform.queueAnswer(IDYES);
    bool closedItself = false;
    run([&](CListeNotes& list) {
        ClickRow(list.listView(), 1);
        ClickAt(list.control(CListeNotes::IDC_DELETE)); // No: nothing changes
        EXPECT_EQ(m_notes.size(), 3u);
        ClickRow(list.listView(), 1);
        QTest::keyClick(list.listView(), Qt::Key_Delete); // Yes: "Premier mars" goes
        EXPECT_EQ(NoteCells(list), (std::vector<std::string>{"Sans date", "Cinq mars"}));
        EXPECT_EQ(list.GetSelectedRow(), 0);
        ClickAt(list.control(CListeNotes::IDC_DELETE));
        ClickAt(list.control(CListeNotes::IDC_DELETE));
        closedItself = !list.isVisible();
    });
    EXPECT_TRUE(closedItself);
    EXPECT_TRUE(m_notes.empty());
    NotesMap saved;
    ASSERT_TRUE(LoadNotesFile(dataPath(), saved).ok());
    EXPECT_TRUE(saved.empty());
    const auto& messages = m_platform.messages();
    ASSERT_EQ(messages.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(messages[i].text, LoadString(32842));
        EXPECT_EQ(messages[i].style, MB_YESNO | MB_ICONQUESTION);
    }
    EXPECT_EQ(messages[4].text, english() ? "Not any note !" : "Aucune note !");
    EXPECT_EQ(messages[4].caption, "Sablo");
    EXPECT_EQ(g_listWindow, nullptr);
    EXPECT_TRUE(g_trayEnabled);
    // Closed as on any close: the rectangle is kept.
    EXPECT_NE(iniText().find("[ListeNotes]"), std::string::npos);
}

TEST_P(NotesListTest, PrintHandsTheTitleCutAtItsCharacters)
{
    add("260301000001", "Facture/EDF: payer\r\navant le 20", DateTime::fromFields(2026, 4, 5, 10, 0));
    const QString pdf = m_dir.filePath("list.pdf");
    m_platform.printPdfPath = pdf.toStdString();
    run([&](CListeNotes& list) { ClickAt(list.control(CListeNotes::IDC_PRINT)); });
    ASSERT_EQ(std::count(m_platform.calls.begin(), m_platform.calls.end(), "choosePrinter|" + pdf.toStdString()), 1);
    QProcess p;
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0].trimmed(), "Facture");
    EXPECT_TRUE(text.contains("Facture/EDF: payer"));
    EXPECT_TRUE(text.contains("avant le 20"));
}

TEST_P(NotesListTest, RectangleIsKeptAndRestoredOnlyWhenNoValueIsZero)
{
    addThree();
    struct Case {
        NoteRect saved;
        bool restored;
    } cases[] = {{{100, 80, 700, 400}, true}, {{0, 80, 700, 400}, false}};
    for (const Case& c : cases) {
        g_listRect = c.saved;
        QRect frame;
        run([&](CListeNotes& list) {
            frame = list.frameGeometry();
            QTest::keyClick(list.listView(), Qt::Key_Escape);
        });
        if (c.restored) {
            EXPECT_EQ(frame, QRect(100, 80, 600, 320));
        } else {
            EXPECT_NE(frame.topLeft(), QPoint(0, 80)) << "left at 0: centred";
        }
        // Written in the order top, bottom, left, right, and read back as after a restart.
        const std::string ini = iniText();
        const size_t top = ini.find("top="), bottom = ini.find("bottom="), left = ini.find("left="),
                     right = ini.find("right=");
        ASSERT_NE(right, std::string::npos);
        EXPECT_LT(top, bottom);
        EXPECT_LT(bottom, left);
        EXPECT_LT(left, right);
        const NoteRect kept = g_listRect;
        g_listRect = {};
        LoadSettings(m_platform);
        EXPECT_EQ(g_listRect, kept);
        EXPECT_EQ(kept, (NoteRect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1}));
    }
}

// --- the text search ----------------------------------------------------------------

// Types into the search dialog once it shows, then clicks OK or Cancel.
void WhenSearchOpens(const std::string& typed, bool ok, int* shownLength = nullptr)
{
    QTimer::singleShot(0, [typed, ok, shownLength] {
        CRech* dialog = Shown<CRech>();
        ASSERT_NE(dialog, nullptr);
        [&] {
            EXPECT_TRUE(dialog->edit()->text().isEmpty()) << "the search box opens empty";
            ClickAt(dialog->edit());
            QTest::keyClicks(dialog->edit(), QString::fromStdString(typed));
            SaveScreenshot(*dialog, "search");
            if (shownLength)
                *shownLength = int(dialog->edit()->text().size());
            for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                if (b->property("controlId").toInt() == (ok ? 1 : 2)) {
                    ClickAt(b);
                    return;
                }
            }
            ADD_FAILURE() << "no button " << (ok ? "OK" : "Cancel");
        }();
        // A failed click must not leave the test waiting on the dialog.
        if (Shown<CRech>() == dialog)
            dialog->done(QDialog::Rejected);
    });
}

TEST_P(NotesListTest, SearchOpensEachHitInTurnInTheMapsOrder)
{
    add("260301000001", "Acheter du PAIN", DateTime::fromFields(2026, 4, 5, 10, 0));
    add("260301000002", "pain au chocolat", DateTime::fromFields(2026, 4, 6, 10, 0));
    add("260301000003", "Banque", DateTime::fromFields(2026, 4, 7, 10, 0));
    std::vector<std::string> expected;
    for (const auto& [key, note] : m_notes)
        if (note.m_text != "Banque")
            expected.push_back(key);

    NoteCloser closer;
    g_viewMode = true; // what the previous opener left does not matter
    WhenSearchOpens("pain", true);
    SearchNotes(m_platform, m_notes, nullptr, SearchCaller::Menu);
    EXPECT_EQ(closer.keys, expected);
    EXPECT_EQ(closer.editable, std::vector<bool>(expected.size(), true));
    EXPECT_EQ(closer.mostAtOnce, 1);
    EXPECT_EQ(g_searchText, "pain");
    EXPECT_TRUE(g_trayEnabled);
}

TEST_P(NotesListTest, SearchBoxHoldsAHundredCharactersAndCancelSearchesNothing)
{
    add("260301000001", "pain", DateTime::fromFields(2026, 4, 5, 10, 0));
    g_searchText = "pain"; // accepted earlier
    int length = 0;
    NoteCloser closer;
    WhenSearchOpens("pain" + std::string(96, 'x') + "p", false, &length);
    SearchNotes(m_platform, m_notes, nullptr, SearchCaller::Menu);
    EXPECT_EQ(length, 100);
    EXPECT_TRUE(g_searchText.empty());
    QTest::qWait(20);
    EXPECT_TRUE(closer.keys.empty());
    EXPECT_TRUE(g_trayEnabled);
}

TEST_P(NotesListTest, SearchFromTheListRebuildsItAndLeavesTrayClicksOff)
{
    addThree();
    NoteCloser closer([](CNote& note) {
        auto* text = note.control<QPlainTextEdit>(CNote::IDC_TEXT);
        text->selectAll();
        QTest::keyClicks(text, "Avril");
        ClickAt(note.control(CNote::IDC_SAVE));
    });
    run([&](CListeNotes& list) {
        WhenSearchOpens("PREMIER", true);
        ClickAt(list.control(CListeNotes::IDC_SEARCH));
        EXPECT_TRUE(list.isVisible());
        EXPECT_FALSE(g_trayEnabled);
        EXPECT_EQ(NoteCells(list), (std::vector<std::string>{"Sans date", "Avril", "Cinq mars"}));
    });
    EXPECT_EQ(closer.keys, std::vector<std::string>{"260301000002"});
    EXPECT_TRUE(g_trayEnabled);
}

INSTANTIATE_TEST_SUITE_P(Languages, NotesListTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

} // namespace
