#include "foundation/settings/config.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "foundation/logging/logger.h"
#include "foundation/settings/file_writer.h"
#include "foundation/strings.h"
#include "foundation/system/files.h"

namespace {

constexpr std::chrono::milliseconds kWritePeriod{5000};

/// Writes the text through to the disk, so that a rename cannot overtake it, and closes the file.
bool WriteAndClose(std::FILE* file, const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0 &&
                         fsync(fileno(file)) == 0;
    if (std::fclose(file) == 0 && written) return true;
    FC_LOG(2, "General", "FCConfig::WriteToFile() Cannot write config file !!!");
    return false;
}

/// The fall-back for a writable file in a directory that is not. The old text is overwritten rather than truncated
/// first, and put back when the new one does not fit.
bool WriteInPlace(const std::string& path, const std::string& text) {
    std::string oldText;
    const bool exists = FcFileUtils::ReadFromFile(path, oldText);
    std::FILE* file = std::fopen(path.c_str(), exists ? "r+e" : "we");
    if (!file) {
        FC_LOG(2, "General", "FCConfig::WriteToFile() Cannot open/create config file !!!");
        return false;
    }
    const bool written = WriteAndClose(file, text);
    if (!written && (file = std::fopen(path.c_str(), "r+e"))) WriteAndClose(file, oldText);
    return truncate(path.c_str(), static_cast<off_t>(written ? text.size() : oldText.size())) == 0 && written;
}

const char* BooleanText(bool value) {
    return value ? "True" : "False";
}

}  // namespace

class FCConfig::Delegate : public FCFileMgtThread::Delegate {
public:
    explicit Delegate(const FCConfig& owner) : owner_(owner) {}
    bool WriteToFile() override { return owner_.WriteToFile(); }

private:
    const FCConfig& owner_;
};

FCConfig::FCConfig(std::string path, std::string defaultSection)
    : path_(std::move(path)), defaultSection_(std::move(defaultSection)), delegate_(std::make_unique<Delegate>(*this)) {
    if (path_.empty()) return;

    ReadFromFile();
    if (path_.find('/') == std::string::npos) {
        FC_LOG(8, "General", "FCConfig::FCConfig() no directory identified in " << path_);
    } else {
        FcFileUtils::CreateDirectory(FcPathUtils::GetFileDirectory(path_));
    }
    if (!FcFileUtils::FileExists(path_)) FcFileUtils::WriteToFile(path_, std::string_view{});

    writer_ = std::make_unique<FCFileMgtThread>(kWritePeriod);
    writer_->AddDelegate(*delegate_);
    writer_->StartPeriodicWriting();
}

FCConfig::~FCConfig() {
    Shutdown();
}

void FCConfig::Shutdown() {
    if (writer_) writer_->StopThread();
}

bool FCConfig::Flush() {
    return path_.empty() || delegate_->WriteIfUnsaved();
}

void FCConfig::ReadFromFile() {
    std::string text;
    if (!FcFileUtils::ReadFromFile(path_, text)) FC_LOG(2, "General", "ERROR: Could not read config file: " << path_);
    auto sections = ParseIni(text);

    const std::unique_lock lock{lock_};
    sections_ = std::move(sections);
}

bool FCConfig::WriteToFile() const {
    if (path_.empty()) return false;

    const std::lock_guard writing{fileMutex_};
    std::shared_lock reading{lock_};
    const auto text = FormatIni(sections_);
    reading.unlock();

    const auto temporary = path_ + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "we");
    if (!file) {
        FC_LOG(2, "General", "FCConfig::WriteToFile() Cannot open/create temporary config file !!!");
        return WriteInPlace(path_, text);
    }
    if (!WriteAndClose(file, text)) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        FC_LOG(2, "General",
               "FCConfig::WriteToFile() Cannot rename config file !!!   New Name: " << temporary
                                                                                    << " Old Name: " << path_);
        return false;
    }
    return true;
}

void FCConfig::DeleteSection(std::string_view section) {
    const std::unique_lock lock{lock_};
    if (sections_.erase(std::string{section}) > 0) delegate_->dirty = true;
}

std::string FCConfig::GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    const std::shared_lock lock{lock_};
    if (const auto keys = sections_.find(section); keys != sections_.end()) {
        if (const auto entry = keys->second.find(key); entry != keys->second.end()) return entry->second;
    }
    return std::string{defaultValue};
}

std::string FCConfig::GetString(std::string_view key, std::string_view defaultValue) const {
    return GetString(defaultSection_, key, defaultValue);
}

bool FCConfig::SetString(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsIniLine(section) || !IsIniKey(key) || !IsIniLine(value)) {
        // Never the value, which may be a secret, nor a key's tail, which may be a value.
        FC_LOG(2, "General",
               "FCConfig::SetString() Refusing a setting that the file cannot hold: ["
                   << UriEncode(section) << "] " << UriEncode(key.substr(0, key.find('='))));
        return false;
    }

    const std::unique_lock lock{lock_};
    const auto [entry, created] = sections_[std::string{section}].try_emplace(std::string{key});
    if (created || entry->second != value) {
        entry->second = value;
        delegate_->dirty = true;
    }
    return true;
}

bool FCConfig::GetBoolean(std::string_view section, std::string_view key, bool defaultValue) const {
    return GetString(section, key, BooleanText(defaultValue)) == BooleanText(true);
}

bool FCConfig::SetBoolean(std::string_view section, std::string_view key, bool value) {
    return SetString(section, key, BooleanText(value));
}

long FCConfig::GetInteger(std::string_view section, std::string_view key, long defaultValue) const {
    return AsInteger(GetString(section, key, IntegerToString(static_cast<int>(defaultValue))));
}

long FCConfig::GetInteger(std::string_view key, long defaultValue) const {
    return GetInteger(defaultSection_, key, defaultValue);
}

bool FCConfig::SetInteger(std::string_view section, std::string_view key, long value) {
    return SetString(section, key, IntegerToString(static_cast<int>(value)));
}

long long FCConfig::GetInt64(std::string_view section, std::string_view key, long long defaultValue) const {
    const auto text = GetString(section, key, "");
    return text.empty() ? defaultValue : AsInt64(text);
}

bool FCConfig::SetInt64(std::string_view section, std::string_view key, long long value) {
    return SetString(section, key, std::to_string(value));
}

std::string FCConfig::GetTraceLevelText(std::string_view section, std::string_view defaultLevels) {
    auto text = GetString(section, TRACE_LEVEL, defaultLevels);
    if (text.find(TRACE_LEVEL_OLD_TOKEN) != std::string::npos) {
        SetString(section, TRACE_LEVEL, Replace(text, TRACE_LEVEL_OLD_TOKEN, TRACE_LEVEL_NEW_TOKEN, true));
    }
    return text;
}

std::uint32_t FCConfig::GetTraceLevel() {
    return TokenSeparatedStringToBits(GetTraceLevelText(SECTION_SETTINGS, DEFAULT_TRACE_LEVEL_STRING),
                                      TRACE_LEVEL_NEW_TOKEN);
}

void FCConfig::SetTraceLevel(std::uint32_t mask) {
    SetString(SECTION_SETTINGS, TRACE_LEVEL, BitsToTokenSeparatedString(mask, TRACE_LEVEL_NEW_TOKEN));
    FCLogger::Instance()->SetLevel(mask);
}

void FCConfig::SetDefaultTraceLevel(bool force) {
    if (!force && GetString(SECTION_SETTINGS, TRACE_LEVEL, TRACE_LEVEL_EMPTY) != TRACE_LEVEL_EMPTY) return;
    SetString(SECTION_SETTINGS, TRACE_LEVEL, DEFAULT_TRACE_LEVEL_STRING);
    FCLogger::Instance()->SetLevel(DEFAULT_TRACE_LEVEL_BITS);
}
