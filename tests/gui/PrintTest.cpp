// Printing of notes, printed to PDF and read back with pdftotext.

#include "gui/print/Printing.h"
#include "notes/NextAlarm.h"
#include "print/PrintingText.h"
#include "platform/fake/FakePlatform.h"
#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPrinter>
#include <QTimer>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include "../support/PdfText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Compared whole against each message's style, so an extra or missing flag fails the check.
constexpr unsigned kInfoOk = unsigned(MB_OK) | MB_ICONINFORMATION;

// Returns the first line that is not blank, trimmed, or an empty string when every line is blank;
// text read back from a PDF carries leading blank lines and indentation that vary.
QString FirstLine(const QString& page)
{
    for (const QString& line : page.split(u'\n'))
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return {};
}

// Runs pdfinfo on the file, waiting at most 30 seconds, and returns what follows the 6-character
// "Title:" label, trimmed; it also returns empty when no such line is printed, so an empty result
// cannot tell a missing title from an empty one.
QString PdfTitle(const QString& pdf)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith("Title:"))
            return line.mid(6).trimmed();
    return {};
}

// Only the text and the alarm are set; DateTime() stands for a note without an alarm.
CAlarm Note(const std::string& text, DateTime alarm)
{
    CAlarm n;
    n.m_text = text;
    n.m_alarm = alarm;
    return n;
}

// The pointers point into notes, so that vector must outlive their use and must not grow while
// they are held.
std::vector<const CAlarm*> Pointers(const std::vector<CAlarm>& notes)
{
    std::vector<const CAlarm*> out;
    for (const CAlarm& n : notes)
        out.push_back(&n);
    return out;
}

QString Underscores(int n) { return QString(n, u'_'); }

// How often the print dialog was asked for.
int PrintDialogs(const FakePlatform& platform)
{
    // Counts recorded calls that start with "choosePrinter|", one per dialog asked for, whatever
    // follows the bar.
    return int(std::count_if(platform.calls.begin(), platform.calls.end(),
                             [](const std::string& c) { return c.starts_with("choosePrinter|"); }));
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A French default locale makes the printed date lines French, as the expected strings
        // assume; TearDown sets the system locale back so later tests are unaffected.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        pdf = dir.filePath("out.pdf");
        watch(platform);
        // An unanswered question is not a "yes": the notes run on one after another.
        platform.yesNoDefault = IDNO;
        owner.show();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The print dialog of p prints to pdf; ownerEnabledAtDialog tells whether the owner was
    // enabled while it was open.
    void watch(FakePlatform& p)
    {
        // Prints on p go to the fixture's pdf; onDialog records true only when the dialog's owner
        // is the fixture's owner and that owner is still enabled, so a false value shows the owner
        // was disabled during the dialog.
        p.printPdfPath = pdf.toStdString();
        p.onDialog = [this](const std::string&, QObject* o) {
            ownerEnabledAtDialog = o == &owner && owner.isEnabled();
        };
    }

    QTemporaryDir dir;
    QString pdf;
    FakePlatform platform;
    QWidget owner;
    // Starts true, so a test expecting false proves the dialog callback ran and saw the owner
    // disabled.
    bool ownerEnabledAtDialog = true;
};

} // namespace

TEST(PrintText, NoteTitleCutsBeforeTheFirstStopCharacter)
{
    const struct { const char* text; const char* title; } cases[] = {
        {"Courses: lait", "Courses"},
        {"RDV: dentiste", "RDV"},
        {"sans coupure", "sans coupure"},
        {"", ""},
        {"ligne\r\nsuite", "ligne"},
        {"a/b", "a"}, {"a\\b", "a"}, {"a?b", "a"}, {"a*b", "a"}, {"a\"b", "a"},
        {"a<b", "a"}, {"a>b", "a"}, {"a|b", "a"},
        {"été | hiver: x", "été "},
        {":début", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteTitle(c.text), c.title) << c.text;
}

TEST(PrintText, DateLineAndBlock)
{
    const QLocale fr(QLocale::French, QLocale::France);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const DateTime morning = DateTime::fromFields(2026, 12, 12, 9, 0);
    const DateTime evening = DateTime::fromFields(2026, 12, 12, 21, 5);
    const DateTime midnight = DateTime::fromFields(2026, 12, 12, 0, 30);

    // With the flag false the time is 24-hour; with it true it is 12-hour with AM/PM, so 00:30
    // reads 12:30 AM; an unset DateTime gives an empty line.
    EXPECT_EQ(PrintDateLine(morning, false, fr), "samedi 12 décembre 2026 09:00");
    EXPECT_EQ(PrintDateLine(evening, false, fr), "samedi 12 décembre 2026 21:05");
    EXPECT_EQ(PrintDateLine(evening, true, en), "Saturday, December 12, 2026 09:05 PM");
    EXPECT_EQ(PrintDateLine(midnight, true, en), "Saturday, December 12, 2026 12:30 AM");
    EXPECT_EQ(PrintDateLine(DateTime(), false, fr), "");

    // Without a date: 4 + 27 + 39 = 70 characters, nothing cut.
    const std::string bare = PrintNoteBlock(Note("corps", DateTime()), false, fr);
    EXPECT_EQ(bare, "\r\n\r\n" + std::string(66, '_') + "\r\n\r\ncorps");

    // With the long French date the separator exceeds 90 characters and the
    // trailing underscores are cut, counting characters, not bytes ("é").
    const QString block =
        QString::fromStdString(PrintNoteBlock(Note("corps", morning), false, fr));
    const QString date = "samedi 12 décembre 2026 09:00";
    // Worked: the head is 4 characters of CR LF, 27 underscores and the 29-character date, 60 in
    // all, leaving 30 underscores to reach 90; counting bytes, "é" would make the head 61 and
    // leave only 29.
    const QString head = "\r\n\r\n" + Underscores(27) + date;
    EXPECT_EQ(block, head + Underscores(90 - int(head.size())) + "\r\n\r\ncorps");
}

TEST_F(PrintTest, PrintAllWithoutNotesSaysSoAndPrintsNothing)
{
    // The yes/no page-mode question is asked even with no notes; the second message then says
    // there is nothing to print, and neither the print dialog nor a PDF follows.
    PrintAllNotes(&owner, {}, platform, false);
    ASSERT_EQ(platform.messages().size(), 2u);
    EXPECT_EQ(platform.messages()[0].style, unsigned(MB_YESNO) | MB_ICONINFORMATION);
    EXPECT_EQ(platform.messages()[0].caption, "Sablo");
    EXPECT_EQ(platform.messages()[1].text, "No note to print !");
    EXPECT_EQ(platform.messages()[1].style, kInfoOk);
    EXPECT_EQ(platform.messages()[1].caption, "Sablo");
    EXPECT_EQ(PrintDialogs(platform), 0);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(PrintTest, PageModePutsEachNoteOnItsOwnPageUnderItsDateLine)
{
    const std::vector<CAlarm> notes = {
        Note("Acheter du pain", DateTime::fromFields(2026, 12, 12, 9, 0)),
        Note("Sans alarme", DateTime()),
        Note("Tom&Jerry", DateTime::fromFields(2027, 1, 4, 18, 30)),
    };
    // IDYES answers the question as page by page; the question is then the only message, with no
    // end message after a successful print.
    platform.queueAnswer(IDYES);
    PrintAllNotes(&owner, Pointers(notes), platform, false);

    ASSERT_EQ(platform.messages().size(), 1u); // the question only
    EXPECT_FALSE(ownerEnabledAtDialog);
    EXPECT_TRUE(owner.isEnabled());
    const std::vector<QString> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(FirstLine(pages[0]).startsWith(Underscores(27) + "samedi 12 décembre 2026 09:00__"))
        << FirstLine(pages[0]).toStdString();
    // A note without a date starts with its 66 underscores alone, no date inside them.
    EXPECT_EQ(FirstLine(pages[1]), Underscores(66));
    EXPECT_TRUE(FirstLine(pages[2]).startsWith(Underscores(27) + "lundi 4 janvier 2027 18:30__"));
    EXPECT_TRUE(pages[0].contains("Acheter du pain"));
    EXPECT_TRUE(pages[1].contains("Sans alarme"));
    // Print all shows an ampersand as itself.
    EXPECT_TRUE(pages[2].contains("Tom&Jerry"));
    // Print all sets no document title, unlike PrintNote.
    EXPECT_EQ(PdfTitle(pdf), "");
}

// Print all prints each note as its window shows it: without the blocks the program keeps at the
// end of a text (the warning sentence with its markers, the music file), under the date line
// of the real alarm, not of the warning's.
TEST_F(PrintTest, PrintAllPrintsWhatTheNoteWindowShows)
{
    const std::string sentence = WarningSentence(false, "10", "Minute(s)");
    // m_dt counts in days, so subtracting 629.0 / 86400 puts the stored alarm 629 seconds before
    // 10:00; the expected date line still reads 10:00.
    const DateTime warned = DateTime(DateTime::fromFields(2026, 12, 12, 10, 0).m_dt - 629.0 / 86400.0);
    const std::vector<CAlarm> notes = {
        Note("Dentiste" + WarningBlock(sentence, -599) + MusicBlock("/home/marie/reveil.mp3"), warned),
        Note("Garage" + MusicBlock("/home/marie/klaxon.ogg"), DateTime::fromFields(2027, 1, 4, 18, 30)),
    };
    for (bool pageMode : {true, false}) {
        SCOPED_TRACE(pageMode ? "page by page" : "one after another");
        // A fresh platform per mode keeps each mode's answer queue and output file apart from the
        // fixture's and from the other mode's.
        FakePlatform fresh;
        const QString out = dir.filePath(pageMode ? "pages.pdf" : "continuous.pdf");
        fresh.printPdfPath = out.toStdString();
        fresh.queueAnswer(pageMode ? IDYES : IDNO);
        PrintAllNotes(&owner, Pointers(notes), fresh, false);
        const QString all = PdfText(out);
        // Pieces of the blocks the program appends to a text and of their markers; none may reach
        // the printed page in either mode.
        for (const char* internal : {"²", "msgPrev", "prev-599", "musik", "reveil.mp3", "klaxon.ogg", "prévenu"})
            EXPECT_FALSE(all.contains(QString::fromUtf8(internal))) << internal << " in\n" << all.toStdString();
        EXPECT_TRUE(all.contains("Dentiste"));
        EXPECT_TRUE(all.contains("Garage"));
        EXPECT_TRUE(all.contains("samedi 12 décembre 2026 10:00")) << all.toStdString();
        EXPECT_TRUE(all.contains("lundi 4 janvier 2027 18:30"));
    }
}

TEST_F(PrintTest, ContinuousModePutsShortNotesOneAfterAnotherOnOnePage)
{
    const std::vector<CAlarm> notes = {
        Note("Premier", DateTime::fromFields(2026, 12, 12, 9, 0)),
        Note("Second\r\nsur deux lignes", DateTime()),
        Note("Troisième", DateTime::fromFields(2026, 12, 13, 10, 0)),
    };
    // IDNO selects one after another, so three short notes share a single page.
    platform.queueAnswer(IDNO);
    PrintAllNotes(&owner, Pointers(notes), platform, false);

    EXPECT_EQ(platform.messages().size(), 1u);
    const std::vector<QString> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const QString& p = pages[0];
    // a < b < c < d shows the notes in their order, the second note's two lines kept together, and
    // the third note's date line printed before its text.
    const qsizetype a = p.indexOf("Premier"), b = p.indexOf("sur deux lignes"),
                    c = p.indexOf("dimanche 13 décembre 2026 10:00"), d = p.indexOf("Troisième");
    EXPECT_TRUE(a >= 0 && a < b && b < c && c < d) << p.toStdString();
}

TEST_F(PrintTest, PrintOneNoteCentresTheTitle)
{
    const std::string text = "Courses: lait\r\nDu pain et du beurre\r\n\tfin";
    // The title is passed apart from the text; NoteTitle cuts this text at ':' to "Courses", while
    // the text itself is printed whole.
    PrintNote(&owner, NoteTitle(text), text, platform);

    EXPECT_TRUE(platform.messages().empty());
    EXPECT_FALSE(ownerEnabledAtDialog);
    EXPECT_TRUE(owner.isEnabled());
    const std::vector<QString> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList lines = pages[0].split(u'\n');
    const QString titleLine = [&] {
        for (const QString& l : lines)
            if (!l.trimmed().isEmpty())
                return l;
        return QString();
    }();
    EXPECT_EQ(titleLine.trimmed(), "Courses");
    // Centred: as much room on its left as the body text's line is long.
    EXPECT_GT(titleLine.indexOf("Courses"), 20);
    EXPECT_TRUE(pages[0].contains("Courses: lait"));
    EXPECT_TRUE(pages[0].contains("Du pain et du beurre"));
    // The title given to PrintNote also becomes the PDF's document title.
    EXPECT_EQ(PdfTitle(pdf), "Courses");
}

// An ampersand prints as typed, in the title and the text of one note and in every mode of
// print all: "R&D" is never "RD" with an underlined D, "&&" stays two.
TEST_F(PrintTest, AmpersandPrintsAsTyped)
{
    // "&&" and a trailing "&" are the cases a mnemonic-style reading of "&" would alter.
    const std::string text = "R&D lundi\r\nTom & Jerry, A&&B, fin&";
    enum Mode { OneNote, AllPageMode, AllContinuous };
    for (Mode mode : {OneNote, AllPageMode, AllContinuous}) {
        SCOPED_TRACE(int(mode));
        const QString out = dir.filePath(QStringLiteral("amp%1.pdf").arg(int(mode)));
        FakePlatform fresh;
        fresh.printPdfPath = out.toStdString();
        if (mode == OneNote) {
            PrintNote(&owner, NoteTitle(text), text, fresh);
            // The title here is NoteTitle's cut at CR, "R&D lundi", and must reach the PDF title
            // with its ampersand.
            EXPECT_EQ(PdfTitle(out), "R&D lundi");
        } else {
            const std::vector<CAlarm> notes = {Note(text, DateTime::fromFields(2026, 12, 12, 9, 0)),
                                               Note("Q&A", DateTime())};
            fresh.queueAnswer(mode == AllPageMode ? IDYES : IDNO);
            PrintAllNotes(&owner, Pointers(notes), fresh, false);
        }
        const std::vector<QString> pages = PdfPages(out);
        ASSERT_FALSE(pages.empty());
        QString all;
        for (const QString& page : pages)
            all += page;
        if (mode == OneNote)
            EXPECT_EQ(FirstLine(pages[0]), "R&D lundi");
        else
            EXPECT_TRUE(all.contains("Q&A")) << all.toStdString();
        EXPECT_TRUE(all.contains("R&D lundi")) << all.toStdString();
        EXPECT_TRUE(all.contains("Tom & Jerry, A&&B, fin&")) << all.toStdString();
        // Any "RD" in the printed text would mean an "&" had been dropped.
        EXPECT_FALSE(all.contains("RD")) << all.toStdString();
    }
}

TEST_F(PrintTest, CancellingTheDialogPrintsNothing)
{
    const std::vector<CAlarm> notes = {Note("x", DateTime())};
    for (int run = 0; run < 2; ++run) {
        FakePlatform fresh;
        fresh.yesNoDefault = IDNO; // printPdfPath left empty: the dialog is cancelled
        if (run == 0)
            PrintNote(&owner, "T", "texte", fresh);
        else
            PrintAllNotes(&owner, Pointers(notes), fresh, false);
        // The print dialog is asked for once per run; the run ends with the "End of printing"
        // information message, nothing written, and the owner enabled again.
        EXPECT_EQ(PrintDialogs(fresh), 1) << run;
        ASSERT_FALSE(fresh.messages().empty()) << run;
        EXPECT_EQ(fresh.messages().back().text, "End of printing");
        EXPECT_EQ(fresh.messages().back().style, kInfoOk);
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_TRUE(owner.isEnabled());
    }
}

TEST_F(PrintTest, PrinterFailureIsReportedAndTheOwnerEnabledAgain)
{
    const std::vector<CAlarm> notes = {Note("x", DateTime())};
    for (int run = 0; run < 2; ++run) {
        FakePlatform fresh;
        fresh.yesNoDefault = IDNO;
        // The folder in this path does not exist, so the output cannot be opened; both PrintNote
        // and PrintAllNotes must report it and re-enable the owner.
        fresh.printPdfPath = dir.filePath("missing/folder/out.pdf").toStdString();
        if (run == 0)
            PrintNote(&owner, "T", "texte", fresh);
        else
            PrintAllNotes(&owner, Pointers(notes), fresh, false);
        ASSERT_FALSE(fresh.messages().empty());
        EXPECT_EQ(fresh.messages().back().text, "Pb with printer");
        EXPECT_EQ(fresh.messages().back().style, kInfoOk);
        EXPECT_TRUE(owner.isEnabled());
    }
}

namespace {

// Builds count lines "<prefix> NNN" numbered from 1 with three digits, joined by CR LF with none
// after the last; ("Ligne", 2) gives "Ligne 001\r\nLigne 002". The 32-byte buffer holds short
// prefixes only; snprintf truncates longer ones.
std::string NumberedLines(const char* prefix, int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%s %03d", prefix, i);
        text += line;
        if (i < count)
            text += "\r\n";
    }
    return text;
}

// Each "<prefix> NNN" appears once, in order, across the pages; returns the
// page of the last one.
int CheckAllLines(const std::vector<QString>& pages, const char* prefix, int count)
{
    // expected is the next number awaited in order; lastPage stays -1 when no line matches.
    int expected = 1;
    int lastPage = -1;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const QString& line : pages[p].split(u'\n')) {
            // The prefix is matched with its trailing space, and the text from the match on is
            // compared, so indentation before it does not matter.
            const qsizetype at = line.indexOf(QString(prefix) + " ");
            if (at < 0)
                continue;
            EXPECT_EQ(line.mid(at).trimmed(), QString("%1 %2").arg(prefix).arg(expected, 3, 10, QChar('0')));
            ++expected;
            lastPage = int(p);
        }
    // After exactly count matches expected is count + 1; a lost or repeated line leaves it off by
    // one or more.
    EXPECT_EQ(expected, count + 1) << prefix;
    return lastPage;
}

} // namespace

TEST_F(PrintTest, LongNotePrintsWholeOverSeveralPages)
{
    // A wrapped paragraph longer than a page as well as many short lines.
    std::string words;
    // Gives mot0 to mot799 then DERNIER in one paragraph with no line break, so only word wrapping
    // can split it across lines and pages.
    for (int i = 0; i < 800; ++i)
        words += "mot" + std::to_string(i) + " ";
    words += "DERNIER";
    const std::string text = NumberedLines("Ligne", 300) + "\r\n" + words;
    PrintNote(&owner, "Longue", text, platform);

    EXPECT_TRUE(platform.messages().empty());
    const std::vector<QString> pages = PdfPages(pdf);
    ASSERT_GE(pages.size(), 5u);
    // A page index of 4 or more means the 300 short lines alone run onto the fifth page.
    EXPECT_GE(CheckAllLines(pages, "Ligne", 300), 4);
    EXPECT_TRUE(pages.back().contains("DERNIER"));
    // Every word of the wrapped paragraph, in order, none lost at a line or page end.
    QStringList printed;
    // Words are taken across pages in order, so a word lost or repeated at a line or page end
    // shows up as a wrong count or a mismatch at its index.
    for (const QString& p : pages)
        for (const QString& w : p.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            if (w.startsWith("mot"))
                printed << w;
    ASSERT_EQ(printed.size(), 800);
    for (int i = 0; i < 800; ++i)
        EXPECT_EQ(printed[i], QString("mot%1").arg(i));
}

TEST_F(PrintTest, PrintAllContinuesALongNoteOnTheNextPage)
{
    const std::vector<CAlarm> notes = {
        Note("Avant", DateTime()),
        Note(NumberedLines("Ligne", 150), DateTime::fromFields(2026, 12, 12, 9, 0)),
        Note("Après", DateTime()),
    };
    for (const bool pageMode : {false, true}) {
        // Removed each round so the second round cannot pass by reading the first round's PDF.
        QFile::remove(pdf);
        platform.queueAnswer(pageMode ? IDYES : IDNO);
        PrintAllNotes(&owner, Pointers(notes), platform, false);
        const std::vector<QString> pages = PdfPages(pdf);
        ASSERT_GE(pages.size(), 3u) << pageMode;
        const int last = CheckAllLines(pages, "Ligne", 150);
        EXPECT_TRUE(pages.front().contains("Avant"));
        EXPECT_TRUE(pages.back().contains("Après"));
        // Page by page: the first page holds only "Avant", the last page is the dateless "Après"
        // (starting with 66 underscores), and the long note ends on the page before it. One after
        // another: the long note starts on the first page beside "Avant", and its last line shares
        // the last page with "Après".
        if (pageMode) {
            EXPECT_FALSE(pages[0].contains("Ligne"));
            EXPECT_EQ(FirstLine(pages.back()), Underscores(66));
            EXPECT_EQ(last, int(pages.size()) - 2);
        } else {
            EXPECT_TRUE(pages[0].contains("Ligne 001"));
            EXPECT_EQ(last, int(pages.size()) - 1);
        }
    }
}

TEST(QtPlatformPrintDialog, OffersOneCopyOfTheWholeDocument)
{
    QWidget owner;
    owner.show();
    for (const bool accept : {false, true}) {
        bool seen = false;
        // The zero-delay timer fires inside the modal loop choosePrinter runs; it takes the active
        // modal widget or else any visible top-level QDialog, then accepts or rejects it.
        QTimer::singleShot(0, [&] {
            QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!dialog && w->isVisible())
                    dialog = qobject_cast<QDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            seen = true;
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        QtPlatform platform;
        std::unique_ptr<QPrinter> printer = platform.choosePrinter(&owner);
        EXPECT_TRUE(seen);
        if (!accept) {
            // A rejected dialog yields no printer at all.
            EXPECT_EQ(printer, nullptr);
            continue;
        }
        // Accepted: a printer for the whole document (printing to a file when
        // the machine has no printer).
        ASSERT_NE(printer, nullptr);
        // The accepted printer covers the whole document, one copy, at kPrintResolution.
        EXPECT_EQ(printer->printRange(), QPrinter::AllPages);
        EXPECT_EQ(printer->copyCount(), 1);
        EXPECT_EQ(printer->resolution(), kPrintResolution);
    }
}
