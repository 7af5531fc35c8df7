// Both resource scripts hold exactly the controls of the window table, with the same kinds:
// a control added, dropped or changed in one script and not in the other is caught here.

#include "res/ResourceScript.h"

#include "../support/WindowControls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// Reads the script from the source tree as raw bytes and parses it. A parse failure is recorded as
// a test failure with the parser's error, and an empty ResourceScript is returned, so the dialog
// lookups that follow fail on their assertion rather than touching a missing value.
ResourceScript Load(const char* name)
{
    std::ifstream in(std::string(SABLO_SOURCE_DIR) + "/src/res/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ResourceScriptResult r = ResourceScript::parse(text.str(), name);
    EXPECT_TRUE(r.resources.has_value()) << r.error;
    return r.resources ? *r.resources : ResourceScript{};
}

TEST(WindowControls, BothScriptsHoldTheTableExactly)
{
    // Only dialogs named in the table are checked; a dialog that exists in a script but has no row
    // in the table is never looked at.
    std::set<int> dialogs;
    for (const WindowControl& c : WindowControls())
        dialogs.insert(c.dialog);
    for (const char* script : {"Sablo.rcs", "Sablo-en.rcs"}) {
        SCOPED_TRACE(script);
        const ResourceScript rs = Load(script);
        for (int dialog : dialogs) {
            SCOPED_TRACE("dialog " + std::to_string(dialog));
            auto d = rs.dialogs.find(dialog);
            ASSERT_NE(d, rs.dialogs.end());
            std::map<int, ControlKind> inScript;
            for (const ControlTemplate& c : d->second.controls) {
                // Controls with id -1 are left out, so any number of them may appear without being
                // reported as duplicates or as absent from the table.
                if (c.id == -1)
                    continue;
                EXPECT_TRUE(inScript.emplace(c.id, c.kind).second) << "control " << c.id << " twice";
            }
            std::map<int, ControlKind> inTable;
            for (const WindowControl& c : WindowControls())
                if (c.dialog == dialog)
                    inTable.emplace(c.id, c.kind);
            // Checks every table control is present in the script with the same kind; the loop
            // after this one checks the other way, a script control the table lacks.
            for (auto [id, kind] : inTable) {
                auto found = inScript.find(id);
                if (found == inScript.end()) {
                    ADD_FAILURE() << "control " << id << " is missing";
                    continue;
                }
                EXPECT_EQ(found->second, kind) << "control " << id << " is a " << ControlKindName(found->second)
                                               << ", not a " << ControlKindName(kind);
            }
            for (auto [id, kind] : inScript)
                EXPECT_TRUE(inTable.count(id)) << "control " << id << " (" << ControlKindName(kind)
                                               << ") is not in the table";
        }
    }
}

}   // namespace
