#include "res/Strings.h"

#include "res/ResourceModule.h"

#include <cerrno>
#include <cstring>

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

std::string FileErrorMessage(int error, const std::string& path, const std::string& detail)
{
    int id = 61857; // an unexpected error, with the system's words for it
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: id = 61869; break; // disk full
    case EACCES:
    case EPERM:
    case EROFS: id = 61861; break; // access denied
    case ENOENT:
    case ENOTDIR: id = 61858; break; // not found
    case EIO: id = 61866; break; // hardware error
    case EMFILE:
    case ENFILE: id = 61860; break; // too many open files
    default: break;
    }
    std::string message = FormatString(id, path);
    if (message.empty())
        return detail.empty() && error ? path + ": " + std::strerror(error) : detail;
    if (id == 61857 && error != 0)
        message += std::string(" (") + std::strerror(error) + ")";
    // Access is denied to everyone there: say why, or the user looks for a permission to change.
    if (error == EROFS)
        message += IsEnglishResources() ? " The disk is read-only." : " Le disque est en lecture seule.";
    return message;
}
