// libFuzzer target: resource scripts from outside bytes (a "res.dll" beside the program).
#include "res/ResourceScript.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ResourceScriptResult r = ResourceScript::parse(text, "fuzz.rcs");
    if (!r.resources) {
        // Every failure names the file and a line.
        if (r.error.rfind("fuzz.rcs:", 0) != 0)
            std::abort();
        return 0;
    }
    for (const auto& [id, menu] : r.resources->menus) {
        for (int command : {1, 32775, 65535})
            menu.findCommand(command);
    }
    for (const auto& [id, dialog] : r.resources->dialogs) {
        for (const ControlTemplate& c : dialog.controls) {
            if (c.id != -1 && dialog.findControl(c.id) == nullptr)
                std::abort();
            c.intAttribute("buddy", 0);
        }
    }
    return 0;
}
