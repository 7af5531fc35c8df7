/*
 * Hands back a printer that writes a PDF file, without asking the user, and records each call.
 */
#include "gui/print/PrintTargetPdf.h"

#include <QPrinter>
#include <QWidget>

std::unique_ptr<QPrinter> PrintTargetPdf::choosePrinter(QWidget* owner)
{
    ++m_calls;
    // This is recorded before the cancel check, so a cancelled call still counts.
    m_ownerEnabled = owner && owner->isEnabled();
    if (m_cancel)
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(m_outputFile);
    printer->setCopyCount(1);
    printer->setResolution(kPrintResolution);
    return printer;
}
