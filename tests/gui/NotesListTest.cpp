// The notes list and the text search as a user meets them: run modally, driven
// from timers while their loops run, clicked with the mouse where each control
// is drawn, in French and in English.

#include "browse/ListLayout.h"
#include "core/Globals.h"
#include "gui/note/CNote.h"
#include "gui/noteslist/CListeNotes.h"
#include "gui/search/CRech.h"
#include "notes/NextAlarm.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "../support/PdfText.h"
#include "../support/WindowWatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <map>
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
    // These ASSERT macros only return from this helper, so a failed check stops the click but the
    // calling test goes on and reports the failure.
    ASSERT_NE(target, nullptr);
    QWidget* window = target->window();
    // A null point means the middle of the visible region, so a caller cannot ask for the widget's
    // own top-left corner; a given point is in the target's coordinates.
    const QPoint local = at.isNull() ? target->visibleRegion().boundingRect().center() : at;
    const QPoint inWindow = target->mapTo(window, local);
    // childAt gives the deepest child drawn at that point; the check fails when a sibling covers
    // the target, so a test only passes if a user could really reach the control.
    QWidget* hit = window->childAt(inWindow);
    ASSERT_TRUE(hit == target || target->isAncestorOf(hit))
        << "something else is drawn over " << target->objectName().toStdString();
    // The click goes to the widget that was hit, in its own coordinates, as the window system
    // would deliver it, rather than straight to the target.
    const QPoint inHit = hit->mapFrom(window, inWindow);
    if (twice)
        QTest::mouseDClick(hit, Qt::LeftButton, {}, inHit);
    else
        QTest::mouseClick(hit, Qt::LeftButton, {}, inHit);
}

// With SABLO_SCREENSHOTS set, the window as drawn, kept as NAME-fr.png or NAME-en.png there.
void SaveScreenshot(QWidget& window, const char* name)
{
    // An unset or empty variable means no screenshot is taken.
    const QString folder = qEnvironmentVariable("SABLO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // The language suffix keeps the French and English runs from overwriting each other's image.
    window.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, name, IsEnglishResources() ? "en" : "fr"));
}

void ClickRow(QTreeView* view, int row, bool twice = false)
{
    // visualRect is in viewport coordinates, so the click is sent to the viewport; the row must be
    // scrolled into view or the hit check in ClickAt fails.
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    ClickAt(view->viewport(), cell.center(), twice);
}

void ClickHeading(QTreeView* view, int column)
{
    QHeaderView* header = view->header();
    // The section's left edge in header viewport coordinates plus half its width gives its middle;
    // the header's half height gives the vertical middle.
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    ClickAt(header->viewport(), middle);
}

std::vector<std::string> NoteCells(const CListeNotes& list)
{
    std::vector<std::string> cells;
    // Reads the display text of column 0 row by row, so the result follows the list's current sort
    // order, not the map's.
    const auto& model = list.model();
    for (int row = 0; row < model.rowCount(); ++row)
        cells.push_back(model.data(model.index(row, 0)).toString().toStdString());
    return cells;
}

// The bool parameter selects English resources (true) or French (false), so each test below runs
// once in each language.
class NotesListTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Globals and resources are reset both here and in TearDown, so no state from one test or
        // language run reaches the next.
        ResetGlobals();
        ResetResourceModule();
        ASSERT_TRUE(m_dir.isValid());
        if (english()) {
            // Only English loads a resource library from the build's bin folder; the French run
            // loads none and sets only the locale.
            ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        } else {
            QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        }
        // The program path, system folder and data file all live in the temporary folder, so the
        // ini and data files the code writes are read back from there.
        m_platform.setProgramPath(folder() + "/Sablo");
        m_platform.setWindowsDir(folder());
        // A fixed clock makes the key of a newly saved note predictable (see createdNote) and
        // makes all three notes' alarms lie in the future.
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
    // The texts of the data file, by key.
    std::map<std::string, std::string> savedTexts() const
    {
        NotesMap saved;
        // EXPECT rather than ASSERT because this function returns a value; a failed load gives an
        // empty map, which then fails the caller's comparison.
        EXPECT_TRUE(LoadNotesFile(dataPath(), saved).ok());
        std::map<std::string, std::string> texts;
        for (const auto& [key, note] : saved)
            texts[key] = note.m_text;
        return texts;
    }
    std::string iniText() const
    {
        QFile f(QString::fromStdString(folder() + "/Sablo.ini"));
        // A missing ini file gives an empty string, so the callers' find checks fail instead of
        // throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    void add(const std::string& key, const std::string& text, DateTime alarm)
    {
        // operator[] creates the entry or overwrites an existing one with the same key; every note
        // gets the same rectangle.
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
        // Written to disk so that savedTexts has a starting file to compare against; the ASSERT
        // only returns from this helper.
        ASSERT_TRUE(WriteNotesFile(m_notes, dataPath(), OpenMode::CreateIfMissing).ok());
    }

    // Runs the list; act is called once it is on screen. A list the action
    // leaves open is closed with "&Fermer"'s Cancel path.
    bool run(const std::function<void(CListeNotes&)>& act)
    {
        bool acted = false;
        // A zero timer fires once the modal loop of the list is running; if no list is visible
        // then, act is never called and run returns false.
        QTimer::singleShot(0, [&] {
            CListeNotes* list = Shown<CListeNotes>();
            if (!list)
                return;
            acted = true;
            act(*list);
            // The action may already have closed the list; Shown then returns nullptr or another
            // window, so reject is only called on a list still on screen.
            if (Shown<CListeNotes>() == list)
                list->reject();
        });
        // Blocks until the list closes, so acted is read only after the timer callback has
        // finished.
        RunNotesList(m_platform, m_notes);
        return acted;
    }

    QTemporaryDir m_dir;
    FakePlatform m_platform;
    NotesMap m_notes;
};

TEST_P(NotesListTest, OpensSortedByDateAndLaidOut)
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
        // The pixel values below hold only at 96 dpi, so the test stops here on any other screen.
        ASSERT_EQ(list.logicalDpiY(), 96);
        list.resize(800, 500);
        // At 800 by 500 the view keeps a 5-pixel margin: 5 + 674 = 679 wide, 5 + 489 = 494 high,
        // and the buttons' column starts at x 705.
        EXPECT_EQ(view->geometry(), QRect(5, 5, 674, 489));
        for (int id : {CListeNotes::IDC_CLOSE, CListeNotes::IDC_VIEW, CListeNotes::IDC_MODIFY, CListeNotes::IDC_SEARCH,
                       CListeNotes::IDC_PRINT, CListeNotes::IDC_DELETE, CListeNotes::IDC_CREATE}) {
            auto* button = list.control<QPushButton>(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->x(), 705) << id;
            // Nothing cut: the caption fits its button.
            const QString caption = button->text().remove(QLatin1Char('&'));
            // Eight pixels are left for the button's own frame and padding around the caption.
            EXPECT_LE(button->fontMetrics().horizontalAdvance(caption) + 8, button->width()) << caption.toStdString();
        }
        SaveScreenshot(list, "notes-list");
        EXPECT_EQ(list.control(CListeNotes::IDC_CREATE)->toolTip().toStdString(), LoadString(32854));
        EXPECT_EQ(list.control(CListeNotes::IDC_DELETE)->toolTip().toStdString(), LoadString(32855));

        // Clicking Fermer closes the list, which is why run does not need to reject it afterwards.
        ClickAt(list.control(CListeNotes::IDC_CLOSE));
        EXPECT_FALSE(list.isVisible());
    });
    ASSERT_TRUE(acted);
    // After the list closes, the open flag, the tray clicks and the window pointer are all back to
    // their idle values.
    EXPECT_FALSE(g_listOpen);
    EXPECT_TRUE(g_trayEnabled);
    EXPECT_EQ(g_listWindow, nullptr);
}

// What a control of the list did: the windows it opened (in order), what each note window
// showed, and the list afterwards.
struct ListOutcome {
    // Class names of the windows that opened while the control ran, in the order WindowWatch
    // recorded them.
    std::vector<std::string> seen;
    std::vector<std::string> keys;    // the note windows' keys
    std::vector<bool> editable;       // their text enabled
    std::vector<std::string> cells;   // the Note column afterwards, when the list stayed open
    bool listOpen = false;
    bool trayEnabled = true;          // tray clicks heard, just after the control did its job
    int selected = -1;
    QRect frame;                      // the list's whole window when it closed
};

struct ListRow {
    const char* effect;
    // Called with row 1 already selected by a click, inside the list's modal loop.
    std::function<void(CListeNotes&)> drive;                   // row 1 is selected
    // Called for every window that opens, search boxes included, so it must check the window's
    // type itself.
    std::function<void(QDialog*)> act;                         // each window it opens
    std::function<void(const ListOutcome&)> check;
};

// Every button, key, click and heading of the list, driven where the user does it, on three
// notes ("Sans date", "Premier mars/avril", "Cinq mars" in date order; the second selected),
// each checked for what it did.
TEST_P(NotesListTest, EveryControlDoesItsJob)
{
    // The Note column shows a note's text up to its colon, so note 2's cell is the part before ":
    // payer".
    const std::vector<std::string> dateOrder{"Sans date", "Premier mars/avril", "Cinq mars"};
    // Windows other than a note are left alone; in a note, all its text is replaced by typing and
    // then saved with the Save button.
    const auto typeAndSave = [](QDialog* d) {
        auto* note = qobject_cast<CNote*>(d);
        if (!note)
            return;
        auto* text = note->control<QPlainTextEdit>(CNote::IDC_TEXT);
        ClickAt(text);
        text->selectAll();
        QTest::keyClicks(text, "Garage: 9h");
        ClickAt(note->control(CNote::IDC_SAVE));
    };
    // The texts expected on disk when a control changes nothing; note 2 carries a music block,
    // which a later edit of its text must keep.
    const std::map<std::string, std::string> untouched{
        {"260301000001", "Cinq mars"}, {"260301000002", "Premier mars/avril: payer" + MusicBlock("/home/marie/reveil.mp3")},
        {"260301000003", "Sans date"}};
    const auto closedAndKept = [this](const ListOutcome& o) {
        EXPECT_FALSE(o.listOpen);
        EXPECT_TRUE(o.seen.empty());
        // QRect's right and bottom are inclusive, hence the +1: a frame at x 100 that is 600 wide
        // has right() 699 and is kept as 700.
        EXPECT_EQ(g_listRect, (NoteRect{o.frame.left(), o.frame.top(), o.frame.right() + 1, o.frame.bottom() + 1}));
        EXPECT_NE(iniText().find("right=" + std::to_string(o.frame.right() + 1)), std::string::npos) << iniText();
        EXPECT_TRUE(g_trayEnabled);
    };
    const auto opened = [&](const char* key, bool editable) {
        // key and editable are copied into the returned lambda, because the call to opened ends
        // before the check runs.
        return [&, key, editable](const ListOutcome& o) {
            EXPECT_EQ(o.seen, std::vector<std::string>{"CNote"});
            EXPECT_EQ(o.keys, std::vector<std::string>{key});
            EXPECT_EQ(o.editable, std::vector<bool>{editable});
            EXPECT_TRUE(o.listOpen);
            EXPECT_EQ(o.cells, dateOrder) << "rebuilt in date order";
            // When the note window closes, the list is rebuilt and the selection goes back to the
            // first row.
            EXPECT_EQ(o.selected, 0);
            EXPECT_EQ(savedTexts(), untouched);
        };
    };
    const auto createdNote = [&](const ListOutcome& o) {
        EXPECT_EQ(o.seen, std::vector<std::string>{"CNote"});
        EXPECT_EQ(o.keys, std::vector<std::string>{""});
        EXPECT_EQ(o.editable, std::vector<bool>{true});
        const auto texts = savedTexts();
        EXPECT_EQ(texts.size(), 4u);
        // The new note is keyed by the fake clock set in SetUp, down to the second.
        EXPECT_EQ(texts.count("260310091542"), 1u) << "the new note, keyed by the time of its save";
        // Notes without a date sort first, then by alarm; the new note's alarm falls on the fake
        // clock's day, earlier than the other two.
        EXPECT_EQ(o.cells, (std::vector<std::string>{"Sans date", "Garage", "Premier mars/avril", "Cinq mars"}))
            << "the new note rings today, before the others";
    };
    const auto deleted = [&](const ListOutcome& o) {
        EXPECT_TRUE(o.seen.empty());
        ASSERT_EQ(m_platform.messages().size(), 1u);
        EXPECT_EQ(m_platform.messages()[0].text, LoadString(32842));
        // The delete question asks yes or no with a question icon, and the answer comes from
        // queueAnswer.
        EXPECT_EQ(m_platform.messages()[0].style, MB_YESNO | MB_ICONQUESTION);
        auto expected = untouched;
        expected.erase("260301000002");
        EXPECT_EQ(savedTexts(), expected);
        EXPECT_EQ(o.cells, (std::vector<std::string>{"Sans date", "Cinq mars"}));
    };
    const ListRow rows[] = {
        {"Fermer: closes, its whole window kept", [](CListeNotes& l) { ClickAt(l.control(CListeNotes::IDC_CLOSE)); },
         {}, closedAndKept},
        {"Escape: closes, its whole window kept", [](CListeNotes& l) { QTest::keyClick(l.listView(), Qt::Key_Escape); },
         {}, closedAndKept},
        {"Voir: the selected note, read-only", [](CListeNotes& l) { ClickAt(l.control(CListeNotes::IDC_VIEW)); }, {},
         opened("260301000002", false)},
        {"Modifier: the selected note, editable", [](CListeNotes& l) { ClickAt(l.control(CListeNotes::IDC_MODIFY)); },
         {}, opened("260301000002", true)},
        {"Enter: the selected note, editable", [](CListeNotes& l) { QTest::keyClick(l.listView(), Qt::Key_Return); },
         {}, opened("260301000002", true)},
        {"double click: the note of that row, editable",
         [](CListeNotes& l) {
             // The first click selects row 2 ("Cinq mars", key ending in 1), and the double click
             // on that same row then opens it.
             ClickRow(l.listView(), 2);
             ClickRow(l.listView(), 2, true);
         },
         {},
         opened("260301000001", true)},
        {"Modifier, changed and saved: the change in the data file and the list",
         [](CListeNotes& l) { ClickAt(l.control(CListeNotes::IDC_MODIFY)); }, typeAndSave,
         [&](const ListOutcome& o) {
             EXPECT_EQ(o.keys, std::vector<std::string>{"260301000002"});
             EXPECT_EQ(savedTexts().at("260301000002"), "Garage: 9h" + MusicBlock("/home/marie/reveil.mp3"));
             EXPECT_EQ(o.cells, (std::vector<std::string>{"Sans date", "Garage", "Cinq mars"}));
         }},
        {"Chercher: the search box, then each note holding the text",
         [](CListeNotes& l) { ClickAt(l.control(CListeNotes::IDC_SEARCH)); },
         [](QDialog* d) {
             if (auto* search = qobject_cast<CRech*>(d)) {
                 ClickAt(search->edit());
                 QTest::keyClicks(search->edit(), "MARS");
                 QTest::keyClick(search->edit(), Qt::Key_Return);
             }
         },
         [&](const ListOutcome& o) {
             // "MARS" matches without regard to case: both notes with "mars" open one after the
             // other, and "Sans date" does not.
             EXPECT_EQ(o.seen, (std::vector<std::string>{"CRech", "CNote", "CNote"}));
             std::vector<std::string> hits;
             // The expected order of the hits follows the map's keys, not the list's date order.
             for (const std::string& key : m_notes.keys())
                 if (key != "260301000003")
                     hits.push_back(key);
             EXPECT_EQ(o.keys, hits) << "in the map's order";
             EXPECT_TRUE(o.listOpen);
             // Tray clicks stay off while the search runs on top of the open list.
             EXPECT_FALSE(o.trayEnabled) << "the list is still open";
         }},
        {"Imprimer: the selected note as its window shows it, under its title",
         [](CListeNotes& l) { ClickAt(l.control(CListeNotes::IDC_PRINT)); }, {},
         [&](const ListOutcome& o) {
             EXPECT_TRUE(o.seen.empty());
             const std::vector<QString> pages = PdfPages(QString::fromStdString(m_platform.printPdfPath));
             ASSERT_EQ(pages.size(), 1u);
             const QStringList lines = pages[0].split(u'\n', Qt::SkipEmptyParts);
             ASSERT_GE(lines.size(), 2);
             // The first line of the page is the title, cut where the text has its slash.
             EXPECT_EQ(lines[0].trimmed(), "Premier mars") << "the title is cut at the slash";
             EXPECT_TRUE(pages[0].contains("Premier mars/avril: payer"));
             // The body is printed in full up to the music block; neither the block's path nor its
             // marker character may appear.
             EXPECT_FALSE(pages[0].contains("reveil.mp3") || pages[0].contains(QString::fromUtf8("²")))
                 << pages[0].toStdString();
             EXPECT_TRUE(m_platform.messages().empty());
         }},
        {"Supprimer, Yes: the selected note leaves the data file and the list",
         [this](CListeNotes& l) {
             // queueAnswer supplies the answer to the next message box in place of a user.
             m_platform.queueAnswer(IDYES);
             ClickAt(l.control(CListeNotes::IDC_DELETE));
         },
         {}, deleted},
        {"Suppr key, Yes: the same",
         [this](CListeNotes& l) {
             m_platform.queueAnswer(IDYES);
             QTest::keyClick(l.listView(), Qt::Key_Delete);
         },
         {}, deleted},
        {"Supprimer, No: nothing changes",
         [this](CListeNotes& l) {
             m_platform.queueAnswer(IDNO);
             ClickAt(l.control(CListeNotes::IDC_DELETE));
         },
         {},
         [&](const ListOutcome& o) {
             EXPECT_EQ(m_platform.messages().size(), 1u);
             EXPECT_EQ(savedTexts(), untouched);
             EXPECT_EQ(o.cells, dateOrder);
         }},
        {"Créer: an empty note, saved into the data file and the list",
         [](CListeNotes& l) { ClickAt(l.control(CListeNotes::IDC_CREATE)); }, typeAndSave, createdNote},
        {"Inser key: the same", [](CListeNotes& l) { QTest::keyClick(l.listView(), Qt::Key_Insert); }, typeAndSave,
         createdNote},
        {"Note heading: texts A to Z", [](CListeNotes& l) { ClickHeading(l.listView(), 0); }, {},
         [](const ListOutcome& o) {
             EXPECT_EQ(o.cells, (std::vector<std::string>{"Cinq mars", "Premier mars/avril", "Sans date"}));
             // A click on the Note heading sorts that column A to Z and records the direction in
             // the global for column 0.
             EXPECT_EQ(g_listSortAscending[0], 1);
         }},
        {"Date heading: latest first, then back", [](CListeNotes& l) {
             // The first click on the Date heading reverses the date order, and the check runs
             // before the second click sorts it ascending again.
             ClickHeading(l.listView(), 1);
             EXPECT_EQ(NoteCells(l), (std::vector<std::string>{"Cinq mars", "Premier mars/avril", "Sans date"}));
             ClickHeading(l.listView(), 1);
         },
         {},
         [&](const ListOutcome& o) {
             EXPECT_EQ(o.cells, dateOrder);
             EXPECT_EQ(g_listSortAscending[1], 1);
         }},
        {"right click on a row: selects it, no menu (the list has none)",
         [](CListeNotes& l) {
             const QRect cell = l.listView()->visualRect(l.model().index(2, 0));
             // The right button press moves the selection to row 2.
             QTest::mouseClick(l.listView()->viewport(), Qt::RightButton, {}, cell.center());
             // QTest::mouseClick does not produce a context-menu event, so one is sent by hand; no
             // popup may appear after it.
             QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(), l.listView()->viewport()->mapToGlobal(cell.center()));
             QApplication::sendEvent(l.listView()->viewport(), &menu);
             EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
         },
         {},
         [&](const ListOutcome& o) {
             EXPECT_TRUE(o.seen.empty());
             EXPECT_EQ(o.selected, 2);
             EXPECT_EQ(o.cells, dateOrder);
             EXPECT_EQ(savedTexts(), untouched);
         }},
    };
    // Each row starts from the same state: globals, notes, platform messages and calls, the data,
    // ini and print files, all rebuilt below.
    for (const ListRow& row : rows) {
        SCOPED_TRACE(row.effect);
        ResetGlobals();
        m_notes = NotesMap();
        m_platform.forgetMessages();
        m_platform.calls.clear();
        QFile::remove(QString::fromStdString(dataPath()));
        QFile::remove(m_dir.filePath("Sablo.ini"));
        m_platform.printPdfPath = m_dir.filePath("list.pdf").toStdString();
        QFile::remove(QString::fromStdString(m_platform.printPdfPath));
        add("260301000001", "Cinq mars", DateTime::fromFields(2026, 4, 5, 10, 0));
        add("260301000002", "Premier mars/avril: payer" + MusicBlock("/home/marie/reveil.mp3"), DateTime::fromFields(2026, 4, 1, 8, 0));
        add("260301000003", "Sans date", DateTime());
        ASSERT_TRUE(WriteNotesFile(m_notes, dataPath(), OpenMode::CreateIfMissing).ok());

        ListOutcome outcome;
        const bool acted = run([&](CListeNotes& list) {
            // Row 1 is selected before the frame is taken and before the control runs, matching
            // the "second selected" premise every row relies on.
            ClickRow(list.listView(), 1);
            ASSERT_EQ(list.GetSelectedRow(), 1);
            outcome.frame = list.frameGeometry();
            // For each window it reports, the key and editability of a note are recorded first,
            // then the row's own action runs.
            WindowWatch watch([&](QDialog* d) {
                if (auto* note = qobject_cast<CNote*>(d)) {
                    outcome.keys.push_back(note->key());
                    outcome.editable.push_back(note->control(CNote::IDC_TEXT)->isEnabled());
                }
                if (row.act)
                    row.act(d);
            });
            row.drive(list);
            // A short wait lets queued events, such as a rebuild after a window closes, run before
            // the outcome is read.
            QTest::qWait(10);
            outcome.seen = watch.seen;
            outcome.listOpen = list.isVisible();
            outcome.trayEnabled = g_trayEnabled;
            // Cells and selection are read only when the list is still on screen; a closed list
            // leaves them at their defaults.
            if (outcome.listOpen) {
                outcome.cells = NoteCells(list);
                outcome.selected = list.GetSelectedRow();
            }
        });
        ASSERT_TRUE(acted);
        row.check(outcome);
    }
}

TEST_P(NotesListTest, ModifyAndPrintWaitForAnOpenNoteWindow)
{
    addThree();
    // A separate print file, so a leftover file from another test cannot pass for output here.
    m_platform.printPdfPath = m_dir.filePath("inert.pdf").toStdString();
    std::vector<std::string> opened;
    run([&](CListeNotes& list) {
        // A due note on screen over the list (the alarm watch): Modify and Print do nothing.
        g_noteWindowOpen = true;
        WindowWatch watch;
        ClickAt(list.control(CListeNotes::IDC_MODIFY));
        ClickAt(list.control(CListeNotes::IDC_PRINT));
        QTest::qWait(10);
        opened = watch.seen;
        g_noteWindowOpen = false;
    });
    EXPECT_TRUE(opened.empty());
    // No printer was asked for: the platform's call log holds no choosePrinter entry.
    EXPECT_EQ(std::count_if(m_platform.calls.begin(), m_platform.calls.end(),
                            [](const std::string& c) { return c.starts_with("choosePrinter|"); }), 0);
}

TEST_P(NotesListTest, TheLastDeleteClosesTheList)
{
    // A single note, so deleting it leaves the list with nothing to show.
    add("260301000001", "Seule", DateTime::fromFields(2026, 4, 5, 10, 0));
    ASSERT_TRUE(WriteNotesFile(m_notes, dataPath(), OpenMode::CreateIfMissing).ok());
    m_platform.queueAnswer(IDYES);
    bool closedItself = false;
    run([&](CListeNotes& list) {
        ClickAt(list.control(CListeNotes::IDC_DELETE));
        closedItself = !list.isVisible();
    });
    EXPECT_TRUE(closedItself);
    EXPECT_TRUE(m_notes.empty());
    NotesMap saved;
    ASSERT_TRUE(LoadNotesFile(dataPath(), saved).ok());
    EXPECT_TRUE(saved.empty());
    const auto& messages = m_platform.messages();
    // Two messages: the delete question, then the notice that there are no notes, which closes the
    // list.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, LoadString(32842));
    EXPECT_EQ(messages[1].text, english() ? "Not any note !" : "Aucune note !");
    EXPECT_EQ(messages[1].caption, "Sablo");
    EXPECT_EQ(g_listWindow, nullptr);
    EXPECT_TRUE(g_trayEnabled);
    // Closed as on any close: the rectangle is kept.
    EXPECT_NE(iniText().find("[ListeNotes]"), std::string::npos);
}

// Two cases: a rectangle with no zero value comes back exactly, and one with a zero left is
// ignored and the list is centred.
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
            // NoteRect {100, 80, 700, 400} becomes a frame 600 wide (700 - 100) and 320 high (400
            // - 80).
            EXPECT_EQ(frame, QRect(100, 80, 600, 320));
        } else {
            // Only a position other than (0, 80) is checked, since the centred place depends on
            // the screen.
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
        // Cleared and reloaded from the ini file, so the value can only come from what was written
        // there.
        g_listRect = {};
        LoadSettings(m_platform);
        EXPECT_EQ(g_listRect, kept);
        // Whatever case ran, the kept rectangle is the frame the list really had, with right and
        // bottom made exclusive.
        EXPECT_EQ(kept, (NoteRect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1}));
    }
}

// --- the text search ----------------------------------------------------------------

// What the search box's controls and the walk over the hits did.
struct SearchOutcome {
    std::vector<std::string> keys; // the hits' note windows, in order
    std::vector<bool> editable;
    // The most note windows counted as visible whenever a window opened during the search.
    int mostAtOnce = 0;            // note windows on screen together
    // The length of the box's text after typing, before the answer was given.
    int typedLength = 0;           // what the box held
};

struct SearchRow {
    const char* effect;
    std::string typed;
    std::function<void(CRech&)> answer;      // after typing
    // The index counts the hit windows as they open, starting at 0.
    std::function<void(CNote&, int)> inHit;  // in the n-th hit's window (0 first); Escape after
    std::function<void(const SearchOutcome&)> check;
};

// The search box's buttons and keys, and what the user does in each hit's window, each
// checked for what it did. Three notes: "Acheter du PAIN", "pain au chocolat", "Banque".
TEST_P(NotesListTest, SearchEveryControlDoesItsJob)
{
    // Finds the push button whose controlId property equals id; returning ClickAt's void result
    // ends the search at the first match, and ADD_FAILURE is reached only when none matches.
    const auto button = [](int id) {
        return [id](CRech& d) {
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->property("controlId").toInt() == id)
                    return ClickAt(b);
            ADD_FAILURE() << "no button " << id;
        };
    };
    const auto key = [](Qt::Key k) { return [k](CRech& d) { QTest::keyClick(d.edit(), k); }; };
    // Filled for each row from the map's keys, leaving out "Banque".
    std::vector<std::string> hits; // the notes holding "pain", in the map's order
    const std::map<std::string, std::string> untouched{
        {"260301000001", "Acheter du PAIN"}, {"260301000002", "pain au chocolat"}, {"260301000003", "Banque"}};
    const auto bothHitsInTurn = [&](const SearchOutcome& o) {
        EXPECT_EQ(o.keys, hits);
        // Every hit opens editable even though the view mode was left set before the search.
        EXPECT_EQ(o.editable, std::vector<bool>(hits.size(), true)) << "editable, whatever opened a note before";
        // Never more than one note window at a time: each hit opens only after the previous one
        // has closed.
        EXPECT_EQ(o.mostAtOnce, 1) << "each hit after the previous one closed";
        EXPECT_EQ(g_searchText, "pain");
        EXPECT_TRUE(g_trayEnabled);
        EXPECT_EQ(savedTexts(), untouched);
    };
    const auto nothingSearched = [&](const SearchOutcome& o) {
        EXPECT_TRUE(o.keys.empty());
        // Cancelling clears the search text, even though "pain" was set before the search began.
        EXPECT_TRUE(g_searchText.empty()) << "not even the text accepted before";
        EXPECT_TRUE(g_trayEnabled);
    };
    const SearchRow rows[] = {
        {"OK: each hit in turn", "pain", button(IDOK), {}, bothHitsInTurn},
        {"Enter: OK", "pain", key(Qt::Key_Return), {}, bothHitsInTurn},
        {"Annuler: nothing searched", "pain", button(IDCANCEL), {}, nothingSearched},
        {"Escape: nothing searched", "pain", key(Qt::Key_Escape), {}, nothingSearched},
        {"a 101st character: not typed", "pain" + std::string(96, 'x') + "p", button(IDCANCEL), {},
         [&](const SearchOutcome& o) {
             EXPECT_EQ(o.typedLength, 100);
             EXPECT_TRUE(o.keys.empty());
         }},
        {"a change saved in the first hit: in the data file, and the walk goes on", "pain", button(IDOK),
         [](CNote& note, int n) {
             // Only the first hit is edited; later hits just get Escape.
             if (n != 0)
                 return;
             auto* text = note.control<QPlainTextEdit>(CNote::IDC_TEXT);
             ClickAt(text);
             QTest::keyClick(text, Qt::Key_End);
             QTest::keyClicks(text, " frais");
             ClickAt(note.control(CNote::IDC_SAVE));
         },
         [&](const SearchOutcome& o) {
             EXPECT_EQ(o.keys, hits);
             EXPECT_EQ(savedTexts().at(hits[0]), untouched.at(hits[0]) + " frais");
         }},
        {"the first hit closed by its close box and deleted: gone, and the walk goes on", "pain", button(IDOK),
         [this](CNote& note, int n) {
             if (n != 0)
                 return;
             m_platform.queueAnswer(IDYES);
             // close() sends the same close event as the window's close box; the Yes queued above
             // answers the question that follows it.
             note.close(); // what the window manager's close box sends
         },
         [&](const SearchOutcome& o) {
             EXPECT_EQ(o.keys, hits);
             auto expected = untouched;
             expected.erase(hits[0]);
             EXPECT_EQ(savedTexts(), expected);
         }},
    };
    for (const SearchRow& row : rows) {
        SCOPED_TRACE(row.effect);
        ResetGlobals();
        m_notes = NotesMap();
        m_platform.forgetMessages();
        add("260301000001", "Acheter du PAIN", DateTime::fromFields(2026, 4, 5, 10, 0));
        add("260301000002", "pain au chocolat", DateTime::fromFields(2026, 4, 6, 10, 0));
        add("260301000003", "Banque", DateTime::fromFields(2026, 4, 7, 10, 0));
        ASSERT_TRUE(WriteNotesFile(m_notes, dataPath(), OpenMode::CreateIfMissing).ok());
        hits.clear();
        for (const std::string& k : m_notes.keys())
            if (k != "260301000003")
                hits.push_back(k);
        // Set before each search to show that an earlier accepted text and view mode do not carry
        // over.
        g_searchText = "pain"; // accepted by an earlier search
        g_viewMode = true;     // left by an earlier view

        SearchOutcome outcome;
        int shown = 0;
        WindowWatch watch([&](QDialog* d) {
            // Counts the note windows visible at the moment this window opened.
            int open = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                open += qobject_cast<CNote*>(w) && w->isVisible();
            outcome.mostAtOnce = std::max(outcome.mostAtOnce, open);
            if (auto* search = qobject_cast<CRech*>(d)) {
                // The box must open empty even though g_searchText already holds "pain".
                EXPECT_TRUE(search->edit()->text().isEmpty()) << "the box opens empty";
                ClickAt(search->edit());
                QTest::keyClicks(search->edit(), QString::fromStdString(row.typed));
                outcome.typedLength = int(search->edit()->text().size());
                SaveScreenshot(*search, "search");
                row.answer(*search);
            } else if (auto* note = qobject_cast<CNote*>(d)) {
                outcome.keys.push_back(note->key());
                outcome.editable.push_back(note->control(CNote::IDC_TEXT)->isEnabled());
                if (row.inHit)
                    row.inHit(*note, shown);
                ++shown;
            }
        });
        // A search started from the menu with no list behind it; the wait after it lets the last
        // hit's events finish.
        SearchNotes(m_platform, m_notes, nullptr, SearchCaller::Menu);
        QTest::qWait(10);
        row.check(outcome);
    }
}

// A hit changed and saved during a search started from the list shows in the list behind it.
TEST_P(NotesListTest, SearchFromTheListRebuildsIt)
{
    addThree();
    std::vector<std::string> keys;
    // Types "PREMIER" in the search box and Enter, then in the one hit replaces the text with
    // "Avril" and saves it.
    const WindowWatch::Act act = [&](QDialog* d) {
        if (auto* search = qobject_cast<CRech*>(d)) {
            ClickAt(search->edit());
            QTest::keyClicks(search->edit(), "PREMIER");
            QTest::keyClick(search->edit(), Qt::Key_Return);
        } else if (auto* note = qobject_cast<CNote*>(d)) {
            keys.push_back(note->key());
            auto* text = note->control<QPlainTextEdit>(CNote::IDC_TEXT);
            text->selectAll();
            QTest::keyClicks(text, "Avril");
            ClickAt(note->control(CNote::IDC_SAVE));
        }
    };
    run([&](CListeNotes& list) {
        WindowWatch watch(act);
        // The click returns only after the whole search is done, so the list can be checked right
        // after it.
        ClickAt(list.control(CListeNotes::IDC_SEARCH));
        EXPECT_TRUE(list.isVisible());
        // The hit's new text "Avril" shows in the list behind the search, still in the second row
        // of date order.
        EXPECT_EQ(NoteCells(list), (std::vector<std::string>{"Sans date", "Avril", "Cinq mars"}));
    });
    EXPECT_EQ(keys, std::vector<std::string>{"260301000002"});
    EXPECT_TRUE(g_trayEnabled);
}

// The bool parameter runs as "French" (false) and "English" (true), names that appear in each
// test's name.
INSTANTIATE_TEST_SUITE_P(Languages, NotesListTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

} // namespace
