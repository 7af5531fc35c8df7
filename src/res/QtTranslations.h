#pragma once
// Qt's own texts (standard buttons, context menus) in the resource language.

#include <string>

// Installs Qt's translation for language ("fr", "en", ...; empty: the current
// resource module's language) and drops the one installed before. English
// needs none. False when no translation of that language is found.
bool InstallQtTranslations(const std::string& language = {});
