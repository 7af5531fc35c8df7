#pragma once
// Where printing goes: the desktop's print dialog and printer for the program,
// a PDF file for tests. Either way the caller gets a ready QPrinter or nothing.

#include <memory>

class QPrinter;
class QWidget;

// Device resolution of every print: the page layout is given in device pixels
// (side margins 100, top and bottom 300), which at this resolution are a third
// of an inch and one inch.
constexpr int kPrintResolution = 300;

class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    // Asks for a printer (print dialog owned by owner, one copy, the whole
    // document). nullptr when the user cancels or no printer can be had.
    virtual std::unique_ptr<QPrinter> choosePrinter(QWidget* owner) = 0;
};

// The print target of the program.
PrintTarget& DefaultPrintTarget();
