#pragma once
// The desktop's print dialog (QPrintDialog) and the printer it sets up.

#include "gui/print/PrintTarget.h"

class PrintTargetDialog : public PrintTarget {
public:
    std::unique_ptr<QPrinter> choosePrinter(QWidget* owner) override;
};
