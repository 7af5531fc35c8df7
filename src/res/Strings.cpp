#include "res/Strings.h"

#include "res/ResourceModule.h"

std::string LoadString(int id)
{
    const std::string* s = CurrentResources().strings.find(id);
    return s ? *s : std::string();
}

std::string FormatString(int id, const std::string& arg1, const std::string& arg2)
{
    // One pass, so that a %2 inside arg1 is not replaced in turn.
    const std::string pattern = LoadString(id);
    std::string out;
    out.reserve(pattern.size() + arg1.size() + arg2.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[i + 1] == '1' ? arg1 : arg2;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

bool IsEnglishResources()
{
    return LoadString(32841) == "Not any note !";
}
