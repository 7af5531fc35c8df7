/*
 * Checks that ResourceScript::parse turns script text into string tables, nested menus and dialogs
 * with typed controls, and that a broken script yields no resources and an error that starts with
 * the given file name and line. Each test passes the whole script and a file name, then reads
 * success from r.resources and failure from r.error. The expectations reach the parsed data
 * through the lookups the result offers: strings.find, menus.at, findCommand, findControl,
 * attribute, intAttribute, hasFlag and hasStyle.
 */
#include "res/ResourceScript.h"

#include <gtest/gtest.h>

namespace {

// The script covers whole-line and trailing comments, every string escape, an empty string, popups
// nested two deep, a separator and item states. It also has each dialog statement and the three
// attribute forms: bare flags, name=number with negative numbers, and name="quoted text". Two
// controls share id -1, and two entry lines follow the dropdown.
const char* kSmallScript = R"(# a comment
language fr
strings
  1 "ligne\nsuivante\t\"cité\" \\ fin"   # trailing comment
  2 ""
end
menu 7
  popup "Fichier"
    item 100 "&Ouvrir\tCtrl+O"
    separator
    popup "Plus"
      item 101 "Autre" grayed checked
    end
  end
  item 102 "Seul"
end
dialog 9 "Essai"
  size 100 50
  position 3 4
  font "DejaVu Sans" 9
  style popup caption sysmenu
  menu 7
  control 10 edit "" 1 2 30 12 digits limit=5 tip=1
  control 11 spin "" 31 2 8 12 buddy=10 min=-3 max=24 wrap alignright
  control -1 label "Étiquette" 1 20 40 8 right
  control -1 label "autre" 1 30 40 8
  control 12 dropdown "" 1 40 40 60
  entry "un"
  entry "deux"
  control 13 timepicker "" 50 40 30 12 format="h':'mm' 'tt"
end
)";

TEST(ResourceScript, ParsesAFullScript)
{
    ResourceScriptResult r = ResourceScript::parse(kSmallScript, "essai.rcs");
    // Streaming r.error makes a parse failure show its message instead of only a failed check, and
    // the ASSERT keeps the dereference on the next line from running on a null result.
    ASSERT_TRUE(r.resources) << r.error;
    const ResourceScript& s = *r.resources;
    EXPECT_EQ(s.language, "fr");

    ASSERT_NE(s.strings.find(1), nullptr);
    EXPECT_EQ(*s.strings.find(1), "ligne\nsuivante\t\"cité\" \\ fin");
    ASSERT_NE(s.strings.find(2), nullptr);
    EXPECT_EQ(*s.strings.find(2), "");
    // An absent id gives nullptr, which the test keeps apart from id 2, whose value is the empty
    // string.
    EXPECT_EQ(s.strings.find(3), nullptr);

    ASSERT_EQ(s.menus.count(7), 1u);
    const MenuTemplate& m = s.menus.at(7);
    ASSERT_EQ(m.items.size(), 2u);
    const MenuItem& file = m.items[0];
    EXPECT_TRUE(file.popup);
    EXPECT_EQ(file.caption, "Fichier");
    // The "Plus" popup counts as one child of "Fichier", holding its own item, so the count is 3:
    // item 100, the separator and that popup.
    ASSERT_EQ(file.children.size(), 3u);
    EXPECT_EQ(file.children[0].id, 100);
    EXPECT_EQ(file.children[0].caption, "&Ouvrir\tCtrl+O");
    EXPECT_TRUE(file.children[1].separator);
    EXPECT_TRUE(file.children[2].popup);
    EXPECT_EQ(m.items[1].id, 102);
    // findCommand searches into nested popups, since item 101 lies two levels down inside "Plus".
    const MenuItem* other = m.findCommand(101);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->grayed && other->checked);
    EXPECT_EQ(m.findCommand(999), nullptr);

    ASSERT_EQ(s.dialogs.count(9), 1u);
    const DialogTemplate& d = s.dialogs.at(9);
    EXPECT_EQ(d.caption, "Essai");
    // position supplies x and y and size supplies cx and cy, so the vector is {3, 4, 100, 50} even
    // though size came first in the script.
    EXPECT_EQ(std::vector<int>({d.x, d.y, d.cx, d.cy}), std::vector<int>({3, 4, 100, 50}));
    EXPECT_EQ(d.fontName, "DejaVu Sans");
    EXPECT_EQ(d.fontSize, 9);
    EXPECT_TRUE(d.hasStyle("sysmenu"));
    EXPECT_FALSE(d.hasStyle("resizable"));
    EXPECT_EQ(d.menuId, 7);
    // Six control lines give six controls, and the two entry lines add none because they attach to
    // the dropdown before them.
    ASSERT_EQ(d.controls.size(), 6u);
    const ControlTemplate* edit = d.findControl(10);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->kind, ControlKind::Edit);
    EXPECT_TRUE(edit->hasFlag("digits"));
    EXPECT_EQ(edit->intAttribute("limit", 0), 5);
    EXPECT_EQ(edit->intAttribute("tip", 0), 1);
    const ControlTemplate* spin = d.findControl(11);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->intAttribute("buddy", 0), 10);
    EXPECT_EQ(spin->intAttribute("min", 0), -3);
    EXPECT_EQ(spin->intAttribute("max", 0), 24);
    EXPECT_TRUE(spin->hasFlag("wrap") && spin->hasFlag("alignright"));
    EXPECT_EQ(d.controls[2].caption, "Étiquette");
    EXPECT_EQ(d.controls[2].id, -1);
    EXPECT_EQ(std::vector<int>({d.controls[2].x, d.controls[2].y, d.controls[2].cx, d.controls[2].cy}),
              std::vector<int>({1, 20, 40, 8}));
    // Two controls carry id -1, yet the lookup finds neither, so -1 marks controls that
    // findControl does not return.
    EXPECT_EQ(d.findControl(-1), nullptr);
    EXPECT_EQ(d.findControl(12)->entries, std::vector<std::string>({"un", "deux"}));
    ASSERT_NE(d.findControl(13)->attribute("format"), nullptr);
    // The quoted value keeps its inner single quotes and spaces unchanged.
    EXPECT_EQ(*d.findControl(13)->attribute("format"), "h':'mm' 'tt");
}

TEST(ResourceScript, AcceptsCrLfAndByteOrderMark)
{
    // A leading byte order mark and CR LF line ends must not reach the parsed text: the value
    // compares equal to "x" with no trailing CR.
    ResourceScriptResult r = ResourceScript::parse("\xEF\xBB\xBFstrings\r\n  5 \"x\"\r\nend\r\n", "crlf.rcs");
    ASSERT_TRUE(r.resources) << r.error;
    EXPECT_EQ(*r.resources->strings.find(5), "x");
}

TEST(ResourceScript, BrokenScriptsNameFileAndLine)
{
    // Each case pairs a broken script with the prefix the error must start with and a fragment it
    // must contain.
    struct Case {
        const char* script;
        const char* where;    // expected "file:line: " prefix
        const char* what;     // a fragment of the message
    } cases[] = {
        {"strings\n 1 \"a\"\n", "b.rcs:1: ", "no 'end'"},
        {"strings\n 1 \"a\n end\n", "b.rcs:2: ", "no closing quote"},
        {"strings\n 1 \"a\\q\"\nend\n", "b.rcs:2: ", "unknown escape \\q"},
        {"strings\n 1 \"a\"\n 1 \"b\"\nend\n", "b.rcs:3: ", "defined twice"},
        {"strings\n 70000 \"a\"\nend\n", "b.rcs:2: ", "out of range"},
        {"strings\n x1 \"a\"\nend\n", "b.rcs:2: ", "whole number"},
        {"strings\n 1 a\nend\n", "b.rcs:2: ", "double quotes"},
        {"strings\n 1 \"a\"\"b\"\nend\n", "b.rcs:2: ", "space must follow"},
        {"\n\nbonjour\n", "b.rcs:3: ", "unknown statement 'bonjour'"},
        {"end\n", "b.rcs:1: ", "without a block"},
        {"strings\n 1 \"\xC3\x28\"\nend\n", "b.rcs:2: ", "not valid UTF-8"},
        {"menu 5\n popup \"P\"\n  item 1 \"a\"\n  item 1 \"b\"\n end\nend\n", "b.rcs:4: ", "appears twice"},
        {"menu 5\n popup \"P\"\n end\nend\n", "b.rcs:3: ", "has no items"},
        {"menu 5\n item 1 \"a\" bold\nend\n", "b.rcs:2: ", "bold"},
        {"menu 5\n popup \"P\"\n  item 1 \"a\"\nend\n", "b.rcs:1: ", "no 'end'"},
        {"dialog 3 \"D\"\nend\n", "b.rcs:2: ", "has no size"},
        {"dialog 3 \"D\"\n size 10 10\n control 1 slider \"\" 0 0 1 1\nend\n", "b.rcs:3: ", "unknown control kind"},
        {"dialog 3 \"D\"\n size 10 10\n control 1 label \"\" 0 0 1 1 digits\nend\n", "b.rcs:3: ", "no flag 'digits'"},
        {"dialog 3 \"D\"\n size 10 10\n control 1 label \"\" 0 0 1\nend\n", "b.rcs:3: ", "expected: control"},
        {"dialog 3 \"D\"\n size 10 10\n control 1 edit \"\" 0 0 1 1\n control 1 edit \"\" 0 0 1 1\nend\n", "b.rcs:4: ",
         "appears twice"},
        {"dialog 3 \"D\"\n size 10 10\n control 1 spin \"\" 0 0 1 1 buddy=2\nend\n", "b.rcs:3: ", "buddy 2"},
        {"dialog 3 \"D\"\n size 10 10\n control 1 spin \"\" 0 0 1 1 min=5 max=1\nend\n", "b.rcs:3: ", "min is above"},
        {"dialog 3 \"D\"\n size 10 10\n control 1 edit \"\" 0 0 1 1 limit=abc\nend\n", "b.rcs:3: ", "'limit'"},
        {"dialog 3 \"D\"\n size 10 10\n control 1 edit \"\" 0 0 1 1 format=\"x\"\nend\n", "b.rcs:3: ",
         "no attribute 'format'"},
        {"dialog 3 \"D\"\n size 10 10\n entry \"x\"\nend\n", "b.rcs:3: ", "must follow a dropdown"},
        {"dialog 3 \"D\"\n size 10 10\n style popup blinking\nend\n", "b.rcs:3: ", "unknown dialog style 'blinking'"},
        {"dialog 3 \"D\"\n size 10 10\n menu 4\nend\n", "b.rcs:3: ", "menu 4 is not in the script"},
        {"dialog 3 \"D\"\n size 10 10\n font \"MS Sans Serif\" 0\nend\n", "b.rcs:3: ", "out of range"},
        {"language fr\nlanguage en\n", "b.rcs:2: ", "already given"},
    };
    // An unclosed block is reported at the line that opened it, as in the first case and the menu
    // whose popup used the only end. A duplicate id is reported at its second appearance, and an
    // unclosed quote at its own line, because quotes do not run across lines.
    for (const Case& c : cases) {
        ResourceScriptResult r = ResourceScript::parse(c.script, "b.rcs");
        EXPECT_FALSE(r.resources) << c.script;
        // rfind with start 0 can only match at position 0, so the result is 0 exactly when the
        // error begins with the expected prefix.
        EXPECT_EQ(r.error.rfind(c.where, 0), 0u) << "got: " << r.error;
        EXPECT_NE(r.error.find(c.what), std::string::npos) << "got: " << r.error;
    }
}

TEST(ResourceScript, DeepPopupNestingIsRefused)
{
    std::string script = "menu 1\n";
    for (int i = 0; i < 100; ++i)
        script += "popup \"p\"\n";
    ResourceScriptResult r = ResourceScript::parse(script, "deep.rcs");
    EXPECT_FALSE(r.resources);
    EXPECT_EQ(r.error, "deep.rcs:10: popups nest more than 8 deep");
}

}   // namespace
