/// The text form of the settings file: "[section]" lines followed by "key=value" lines, with no quoting.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

using IniSection = std::map<std::string, std::string, std::less<>>;
using IniSections = std::map<std::string, IniSection, std::less<>>;

/// Skips comments and whatever is malformed.
IniSections ParseIni(std::string_view text);
std::string FormatIni(const IniSections& sections);

/// Whether a section name or a value stays on its line.
bool IsIniLine(std::string_view text);
/// Whether a key would be read back as one.
bool IsIniKey(std::string_view key);
