#pragma once
// The command line of Sablo, read before anything else: --help and --version are answered
// on standard output without a display, a window or a file.

#include <string>
#include <vector>

enum class CommandLineAction {
    Run,        // start Sablo (other words are Qt's options or ignored)
    Help,       // -h, --help: print CommandLineHelp() and end with 0
    Version,    // --version: print CommandLineVersion() and end with 0
};

// The first of --help / -h / --version among args (the program's name left out) decides.
CommandLineAction ReadCommandLine(const std::vector<std::string>& args);

std::string CommandLineHelp();
std::string CommandLineVersion();
