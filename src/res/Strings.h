#pragma once
// Strings of the current resource module (the built-in French one, or "res.dll").

#include <string>

// Empty when the id is missing.
std::string LoadString(int id);
// LoadString(id) with %1 and %2 replaced.
std::string FormatString(int id, const std::string& arg1, const std::string& arg2 = {});
// The language test: string 32841 reads "Not any note !" under the English resources.
bool IsEnglishResources();
