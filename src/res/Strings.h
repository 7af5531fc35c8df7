#pragma once
// Strings of the current resource module (the built-in French one, or "res.dll").

#include <string>

// Empty when the id is missing.
std::string LoadString(int id);
// LoadString(id) with %1 and %2 replaced.
std::string FormatString(int id, const std::string& arg1, const std::string& arg2 = {});
// The language test: string 32841 reads "Not any note !" under the English resources.
bool IsEnglishResources();

// The resource message of a file error (an errno) about path, such as "L'accès à %1 a été
// refusé." or "Disque plein pendant l'accès à %1.", in the language of the resources; detail
// when the resources have no such message.
std::string FileErrorMessage(int error, const std::string& path, const std::string& detail = {});
