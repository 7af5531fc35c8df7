#pragma once
// Prints into a PDF file instead of asking the user: the stand-in for the
// print dialog in tests. Cancel mode plays the user cancelling the dialog.

#include "gui/print/PrintTarget.h"

#include <QString>

class PrintTargetPdf : public PrintTarget {
public:
    explicit PrintTargetPdf(QString outputFile) : m_outputFile(std::move(outputFile)) {}

    void setCancel(bool cancel) { m_cancel = cancel; }
    // Calls so far, and whether the owner was enabled at the last one.
    int calls() const { return m_calls; }
    bool ownerEnabledAtLastCall() const { return m_ownerEnabled; }

    std::unique_ptr<QPrinter> choosePrinter(QWidget* owner) override;

private:
    QString m_outputFile;
    bool m_cancel = false;
    int m_calls = 0;
    bool m_ownerEnabled = false;
};
