#include "res/Strings.h"

// Placeholder until the resource module is in place.
std::string LoadString(int) { return {}; }
std::string FormatString(int id, const std::string&, const std::string&) { return LoadString(id); }
bool IsEnglishResources() { return LoadString(32841) == "Not any note !"; }
