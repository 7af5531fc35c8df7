#include "gui/print/PrintTargetDialog.h"

#include <QPrintDialog>
#include <QPrinter>

std::unique_ptr<QPrinter> PrintTargetDialog::choosePrinter(QWidget* owner)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setCopyCount(1);
    printer->setPrintRange(QPrinter::AllPages);

    QPrintDialog dialog(printer.get(), owner);
    // Only the whole document can be printed: a note may run over several
    // pages, and a page range would be handed to the print system, which
    // would drop the rest.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted || !printer->isValid())
        return nullptr;
    printer->setPrintRange(QPrinter::AllPages);
    printer->setResolution(kPrintResolution);
    return printer;
}

PrintTarget& DefaultPrintTarget()
{
    static PrintTargetDialog target;
    return target;
}
