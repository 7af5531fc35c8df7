#pragma once
// The desktop programs the menu and the note window hand work to: a browser for the help page
// and the program's web page, a calculator. When one cannot be opened the user is told what is
// missing, in one message box owned by owner, in the language of the resources.

#include <string>

class Platform;
class QObject;

// The help page at context (0: its contents). False, after the message, when the page is
// missing or no browser opens it.
bool OpenHelpPage(Platform& platform, int context, QObject* owner);

// A web address in the browser. False, after the message, when no browser opens it.
bool OpenWebPage(Platform& platform, const std::string& address, QObject* owner);

// The calculator, kept on top. False, after the message, when none is installed.
bool StartCalculator(Platform& platform, QObject* owner);
