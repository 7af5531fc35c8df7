// The desktop's standard dialogs: open file, colour, print.

#include "platform/qt/QtPlatform.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

// Returns the path of the first selected file, or nothing when the dialog is cancelled or accepted
// with no selection.
std::optional<std::string> QtPlatform::chooseOpenFile(QObject* owner, const std::string& filter,
                                                      const std::string& defaultSuffix, const std::string& startFolder,
                                                      bool mustExist)
{
    // qobject_cast gives nullptr for an owner that is not a widget, so such a dialog has no parent
    // window.
    QFileDialog dialog(qobject_cast<QWidget*>(owner));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // With mustExist false, the user may type the name of a file that does not exist yet.
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(filter));
    dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    if (!startFolder.empty())
        dialog.setDirectory(QString::fromStdString(startFolder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<unsigned> QtPlatform::chooseColour(QObject* owner, unsigned colour)
{
    // The colour is packed with red in the low byte, then green, then blue. For example,
    // 0x00336699 starts the dialog at red 0x99, green 0x66 and blue 0x33.
    const QColor initial(int(colour & 0xFFu), int((colour >> 8) & 0xFFu), int((colour >> 16) & 0xFFu));
    const QColor chosen = QColorDialog::getColor(initial, qobject_cast<QWidget*>(owner));
    // getColor returns an invalid colour when the user cancels.
    if (!chosen.isValid())
        return std::nullopt;
    // Packs the choice back into the same layout; any alpha is dropped.
    return unsigned(chosen.red()) | unsigned(chosen.green()) << 8 | unsigned(chosen.blue()) << 16;
}

std::unique_ptr<QPrinter> QtPlatform::choosePrinter(QObject* owner)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setCopyCount(1);
    printer->setPrintRange(QPrinter::AllPages);

    QPrintDialog dialog(printer.get(), qobject_cast<QWidget*>(owner));
    // Only the whole document can be printed: a note may run over several pages, and a page
    // range would be handed to the print system, which would drop the rest.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // A printer that is not valid after the dialog is treated like a cancel.
    if (dialog.exec() != QDialog::Accepted || !printer->isValid())
        return nullptr;
    // Set again after the dialog, so the printer handed back prints all pages whatever the dialog
    // left.
    printer->setPrintRange(QPrinter::AllPages);
    // Overrides the resolution the dialog chose, so every caller gets kPrintResolution.
    printer->setResolution(kPrintResolution);
    return printer;
}
