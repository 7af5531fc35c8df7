#include "res/ResourceModule.h"

#include "res/Strings.h"

#include <QFile>

#include <memory>
#include <vector>

namespace {

// A script is a few tens of kilobytes; anything far larger is not one.
constexpr qint64 kMaxScriptBytes = 4 * 1024 * 1024;

struct ModuleState {
    std::unique_ptr<ResourceScript> builtIn;
    const ResourceScript* current = nullptr;
    // Loaded modules are kept so that templates handed out earlier stay valid.
    std::vector<std::unique_ptr<ResourceScript>> loaded;
    std::string error;
};

ModuleState& State()
{
    static ModuleState state;
    if (!state.builtIn) {
        QFile file(QStringLiteral(":/Sablo.rcs"));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        auto result = ResourceScript::parse(std::string_view(bytes.constData(), size_t(bytes.size())), "Sablo.rcs");
        // The built-in script is checked by the tests; should it ever be
        // missing, the program runs with empty resources rather than stopping.
        state.builtIn = std::make_unique<ResourceScript>(result.resources ? std::move(*result.resources) : ResourceScript{});
        state.current = state.builtIn.get();
    }
    return state;
}

// The program looks its resources up by id and expects to find them as they are built in: a
// module must hold every id of the built-in one, each control of the same kind (a window
// finds its controls by id and kind). Says what is wrong with the first one that is not so;
// empty when all are.
std::string FirstMismatch(const ResourceScript& module, const ResourceScript& builtIn)
{
    for (const auto& [id, text] : builtIn.strings.all())
        if (!module.strings.find(id))
            return "string " + std::to_string(id) + " is missing";
    for (const auto& [id, dialog] : builtIn.dialogs) {
        auto it = module.dialogs.find(id);
        if (it == module.dialogs.end())
            return "dialog " + std::to_string(id) + " is missing";
        for (const ControlTemplate& c : dialog.controls) {
            if (c.id == -1)
                continue;
            const std::string which = "control " + std::to_string(c.id) + " of dialog " + std::to_string(id);
            const ControlTemplate* own = it->second.findControl(c.id);
            if (!own)
                return which + " is missing";
            if (own->kind != c.kind)
                return which + " is of kind " + ControlKindName(own->kind) + ", not " +
                       ControlKindName(c.kind);
        }
    }
    for (const auto& [id, menu] : builtIn.menus) {
        auto it = module.menus.find(id);
        if (it == module.menus.end())
            return "menu " + std::to_string(id) + " is missing";
        std::vector<const std::vector<MenuItem>*> pending = {&menu.items};
        while (!pending.empty()) {
            const std::vector<MenuItem>* items = pending.back();
            pending.pop_back();
            for (const MenuItem& item : *items) {
                if (item.popup)
                    pending.push_back(&item.children);
                else if (!item.separator && !it->second.findCommand(item.id))
                    return "command " + std::to_string(item.id) + " of menu " + std::to_string(id) + " is missing";
            }
        }
    }
    return {};
}

}   // namespace

bool LoadResourceLibrary(const std::string& path)
{
    ModuleState& state = State();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        state.error = path + ": cannot be opened";
        return false;
    }
    if (file.size() > kMaxScriptBytes) {
        state.error = path + ": too large for a resource script";
        return false;
    }
    QByteArray bytes = file.read(kMaxScriptBytes + 1);
    if (bytes.size() > kMaxScriptBytes) {
        state.error = path + ": too large for a resource script";
        return false;
    }
    auto result = ResourceScript::parse(std::string_view(bytes.constData(), size_t(bytes.size())), path);
    if (!result.resources) {
        state.error = result.error;
        return false;
    }
    if (std::string wrong = FirstMismatch(*result.resources, *state.builtIn); !wrong.empty()) {
        state.error = path + ": " + wrong;
        return false;
    }
    state.loaded.push_back(std::make_unique<ResourceScript>(std::move(*result.resources)));
    state.current = state.loaded.back().get();
    state.error.clear();
    return true;
}

const ResourceScript& CurrentResources()
{
    return *State().current;
}

const ResourceScript& BuiltInResources()
{
    return *State().builtIn;
}

const DialogTemplate* FindDialog(int id)
{
    const auto& dialogs = CurrentResources().dialogs;
    auto it = dialogs.find(id);
    return it == dialogs.end() ? nullptr : &it->second;
}

const MenuTemplate* FindMenu(int id)
{
    const auto& menus = CurrentResources().menus;
    auto it = menus.find(id);
    return it == menus.end() ? nullptr : &it->second;
}

std::string ResourceLanguage()
{
    const std::string& declared = CurrentResources().language;
    if (!declared.empty())
        return declared;
    return IsEnglishResources() ? "en" : "fr";
}

const std::string& ResourceModuleError()
{
    return State().error;
}

void ResetResourceModule()
{
    ModuleState& state = State();
    state.current = state.builtIn.get();
    state.error.clear();
}
