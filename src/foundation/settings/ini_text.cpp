#include "foundation/settings/ini_text.h"

#include "foundation/strings.h"

IniSections ParseIni(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    IniSections sections;
    IniSection* section = nullptr;
    for (const auto& untrimmed : TokeniseStr(text, "\n")) {
        auto line = Trim(untrimmed);
        if (line.empty() || line.starts_with('#') || line.starts_with(';')) continue;

        if (line.starts_with('[')) {
            if (line.ends_with(']')) line.pop_back();
            section = &sections[Trim(line.substr(1))];
        } else if (const auto equals = line.find('='); section && equals != 0 && equals != std::string::npos) {
            (*section)[Trim(line.substr(0, equals))] = Trim(line.substr(equals + 1));
        }
    }
    return sections;
}

std::string FormatIni(const IniSections& sections) {
    std::string text;
    for (const auto& [name, section] : sections) {
        text.append("[").append(name).append("]\n");
        for (const auto& [key, value] : section) text.append(key).append("=").append(value).append("\n");
        text += '\n';
    }
    return text;
}

bool IsIniLine(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

bool IsIniKey(std::string_view key) {
    const auto asRead = Trim(key);
    return IsIniLine(key) && !asRead.empty() && asRead.find('=') == std::string::npos &&
           asRead.find_first_of("[#;") != 0;
}
