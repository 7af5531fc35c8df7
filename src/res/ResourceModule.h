#pragma once
// The current resource module: the French script compiled into the program,
// or a resource script "res.dll" loaded from beside the program.
// Pointers handed out stay valid for the life of the process.

#include "res/ResourceScript.h"

#include <string>

// Loads the script file at path and makes it current when it parses and holds
// every id of the built-in module, each control of the built-in kind. A file that
// is missing, too large, does not parse, lacks an id or has a control of another
// kind leaves the current module in place and returns false (ResourceModuleError()
// then says why).
bool LoadResourceLibrary(const std::string& path);

const DialogTemplate* FindDialog(int id);
const MenuTemplate* FindMenu(int id);
const ResourceScript& CurrentResources();
// The language of the current module: its declared code, else "en" or "fr" by
// the language test.
std::string ResourceLanguage();

// Why the last LoadResourceLibrary failed; empty after a success.
const std::string& ResourceModuleError();

// Back to the built-in module (tests).
void ResetResourceModule();
// The built-in French module itself, whatever is current.
const ResourceScript& BuiltInResources();
