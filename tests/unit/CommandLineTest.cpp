/*
 * ReadCommandLine looks for a help or version option anywhere in the arguments, and the first one
 * found decides; anything else, Qt's options included, leaves Run. Only exact words count:
 * "--helpme" and "help" run. The version text is "Sablo", the test version and a newline, and the
 * help begins with its usage line.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, HelpAndVersionAreAnsweredWhereverTheyStand)
{
    struct Case { std::vector<std::string> args; CommandLineAction action; } cases[] = {
        {{}, CommandLineAction::Run},
        {{"-platform", "xcb"}, CommandLineAction::Run},     // Qt's own options
        {{"/Embedding"}, CommandLineAction::Run},           // the automation words end elsewhere
        {{"--help"}, CommandLineAction::Help},
        {{"-h"}, CommandLineAction::Help},
        {{"-platform", "xcb", "--version"}, CommandLineAction::Version},
        {{"--version", "--help"}, CommandLineAction::Version}, // the first one decides
        {{"--helpme"}, CommandLineAction::Run},
        {{"help"}, CommandLineAction::Run},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(ReadCommandLine(c.args), c.action);
    }
    // SABLO_TEST_VERSION is a string literal joined to the others at compile time.
    EXPECT_EQ(CommandLineVersion(), "Sablo " SABLO_TEST_VERSION "\n");
    EXPECT_EQ(CommandLineHelp().rfind("usage: Sablo", 0), 0u);
}
