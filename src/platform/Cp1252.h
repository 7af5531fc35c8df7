#pragma once
// Windows-1252 <-> UTF-8. Texts live in memory as UTF-8; files of the original
// program hold Windows-1252.

#include <optional>
#include <string>
#include <string_view>

// Every byte maps to a character (the five unassigned bytes map to U+0081 etc.).
std::string Cp1252ToUtf8(std::string_view bytes);
// nullopt when some character has no Windows-1252 byte (or the text is not UTF-8).
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);
bool IsValidUtf8(std::string_view bytes);

// UTF-16 code units <-> UTF-8 (invalid surrogates become U+FFFD).
std::string Utf16ToUtf8(std::u16string_view units);
std::u16string Utf8ToUtf16(std::string_view utf8);
