/*
 * Prints one note, or all notes, through a PrintingPager on a printer that the platform supplies.
 * Each entry point disables the owner with an OwnerDisabled guard, gets a printer, opens a
 * QPainter and lays the text out in TextRect. It ends with Finish, or with Abandon when a page
 * cannot be started. A cancel and each failure are reported through Inform under the "Sablo"
 * caption.
 */
#include "gui/print/Printing.h"

#include "gui/print/PrintingPager.h"
#include "print/PrintingText.h"
#include "platform/Platform.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QWidget>

namespace {

const char* const kCaption = "Sablo";

// Disables the owner for the lifetime of the guard; enables it again on every
// way out, unless it was destroyed meanwhile.
class OwnerDisabled {
public:
    explicit OwnerDisabled(QWidget* owner) : m_owner(owner)
    {
        if (m_owner)
            m_owner->setEnabled(false);
    }
    ~OwnerDisabled()
    {
        if (m_owner)
            m_owner->setEnabled(true);
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    // A QPointer becomes null if the owner is destroyed, so the destructor never touches a deleted
    // widget.
    QPointer<QWidget> m_owner;
};

void Inform(Platform& platform, const char* text, QWidget* owner)
{
    platform.messageBox(text, kCaption, unsigned(MB_OK) | MB_ICONINFORMATION, owner);
}

QRect TextRect(const QPaintDevice& device)
{
    // Example: a 2550 by 3300 page gives a rectangle at (100, 300) of 2350 by 2700.
    return QRect(100, 300, device.width() - 200, device.height() - 600);
}

// Ends a print job that failed half-way: the job is dropped, not half-printed.
void Abandon(QPrinter& printer, QPainter& painter, Platform& platform, QWidget* owner)
{
    printer.abort();
    if (painter.isActive())
        painter.end();
    Inform(platform, "Pb with printer", owner);
}

void Finish(QPainter& painter, Platform& platform, QWidget* owner)
{
    // end() returns false when the job could not be completed, and that failure is reported.
    if (!painter.end())
        Inform(platform, "Pb with printer", owner);
}

} // namespace

void PrintNote(QWidget* owner, std::string title, std::string text, Platform& platform)
{
    // ownerAlive goes null if the owner dies while the dialog or a message box runs, so later
    // messages get a null owner rather than a dangling one.
    QPointer<QWidget> ownerAlive(owner);
    OwnerDisabled disabled(owner);

    std::unique_ptr<QPrinter> printer = platform.choosePrinter(owner);
    if (!printer) {
        Inform(platform, "End of printing", ownerAlive);
        return;
    }
    const QString qtitle = QString::fromStdString(title);
    printer->setDocName(qtitle);

    QPainter painter;
    if (!painter.begin(printer.get())) {
        Inform(platform, "Pb with printer", ownerAlive);
        return;
    }

    const QFontMetrics fm(painter.font(), painter.device());
    // Centres the title at half the page width minus half its advance. For example, 2550 wide with
    // a 600-pixel title gives x = 975.
    const int x = printer->width() / 2 - fm.horizontalAdvance(qtitle) / 2;
    // The title starts three line heights down, and drawText takes a baseline, which is why the
    // ascent is added.
    const int y = 3 * fm.height();
    painter.drawText(x, y + fm.ascent(), qtitle);

    PrintingPager pager(painter, *printer, TextRect(*printer));
    // drawText fails only when a new page cannot be started.
    if (!pager.drawText(QString::fromStdString(text))) {
        Abandon(*printer, painter, platform, ownerAlive);
        return;
    }
    Finish(painter, platform, ownerAlive);
}

void PrintAllNotes(QWidget* owner, const std::vector<const CAlarm*>& notes, Platform& platform,
                   bool englishResources)
{
    // The blocks are made before any dialog runs: while a dialog is open a
    // due note may be saved or deleted, and the notes must not change under
    // the print.
    std::vector<QString> blocks;
    blocks.reserve(notes.size());
    for (const CAlarm* note : notes)
        if (note)
            blocks.push_back(QString::fromStdString(PrintNoteBlock(*note, englishResources)));

    QPointer<QWidget> ownerAlive(owner);
    // Yes means each note gets a page of its own.
    const bool pageMode = platform.messageBox(LoadString(32872), kCaption,
                                              unsigned(MB_YESNO) | MB_ICONINFORMATION, owner) == IDYES;
    // The guard is taken only after the question, so the question's box still has an enabled
    // owner.
    OwnerDisabled disabled(ownerAlive);

    if (blocks.empty()) {
        Inform(platform, "No note to print !", ownerAlive);
        return;
    }

    std::unique_ptr<QPrinter> printer = platform.choosePrinter(ownerAlive);
    if (!printer) {
        Inform(platform, "End of printing", ownerAlive);
        return;
    }
    printer->setDocName(QString());

    QPainter painter;
    if (!painter.begin(printer.get())) {
        Inform(platform, "Pb with printer", ownerAlive);
        return;
    }
    PrintingPager pager(painter, *printer, TextRect(*printer));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // In page mode a new page opens before every block except the first, which uses the page
        // that begin opened. Otherwise blocks run on from one another. For example, 3 notes make 2
        // newPage calls.
        const bool pageOk = !pageMode || i == 0 || pager.newPage();
        if (!pageOk || !pager.drawText(blocks[i])) {
            Abandon(*printer, painter, platform, ownerAlive);
            return;
        }
    }
    Finish(painter, platform, ownerAlive);
}
