#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "foundation/settings/ini_text.h"

class FCFileMgtThread;

/// The store behind every setting: texts by section and key, kept in memory and written back to an ini file within
/// five seconds of a change. Any thread; getters and setters never wait for the disk.
class FCConfig {
public:
    static constexpr const char* SECTION_SETTINGS = "Settings";
    static constexpr const char* SECTION_GENERAL = "General";
    static constexpr const char* SECTION_AUDIO = "Audio";
    static constexpr const char* SECTION_CONNECTION = "Connection";
    static constexpr const char* SECTION_NETWORK = "Network";
    static constexpr const char* SECTION_ERROR = "Error";
    static constexpr const char* SECTION_EVENT = "Event";

    static constexpr const char* TRACE_LEVEL = "traceLevel";
    static constexpr const char* IP_ADDR = "ip";
    static constexpr const char* RECORD_SOUND_DEVICE = "recordSoundDevice";
    static constexpr const char* RECORD_SOUND_DEVICE_B = "recordSoundDeviceB";
    static constexpr const char* PLAY_SOUND_DEVICE = "playSoundDevice";
    static constexpr const char* PLAY_SOUND_DEVICE_B = "playSoundDeviceB";
    static constexpr const char* USER_NAME = "userName";
    static constexpr const char* USER_ID = "userId";
    static constexpr const char* OTHER_USER_ID = "otherUserId";
    static constexpr const char* IVP_BASE_LISTEN_PORT = "ivpBaseListenPort";
    static constexpr const char* LOGIN_SERVER = "loginServer";
    static constexpr const char* MEDIA_SERVER = "mediaServer";
    static constexpr const char* LOSS_PROTECTION_LEVEL = "lossProtectionLevel";
    static constexpr const char* ENCRYPTION = "encryption";
    static constexpr const char* NETWORK_TIMEOUT = "networkTimeout";
    static constexpr const char* KEEP_ALIVE_TIME = "keepAliveTime20";
    static constexpr const char* MAX_AUTO_RECONNECT_TRIES = "maxAutoReconnectTries";
    static constexpr const char* AUTO_RECONNECT_INTERVAL = "autoReconnectInterval";
    static constexpr const char* TX_PACKET_ENERGY_ALWAYS_NON_ZERO = "txPacketEnergyAlwaysNonZero";

    static constexpr const char* TRACE_LEVEL_OLD_TOKEN = ",";
    static constexpr const char* TRACE_LEVEL_NEW_TOKEN = "-";
    static constexpr const char* TRACE_LEVEL_EMPTY = "empty";

    static constexpr const char* DEFAULT_TRACE_LEVEL_STRING = "0,1,2";
    static constexpr const char* DEFAULT_ERROR_LEVEL_STRING = "1";
    static constexpr const char* DEFAULT_EVENT_LEVEL_STRING = "9";
    static constexpr const char* DEFAULT_LOGIN_SERVER = "0.0.0.0:0";
    static constexpr const char* DEFAULT_MEDIA_SERVER = "0.0.0.0:6001";
    static constexpr const char* DEFAULT_RECORD_SOUND_DEVICE = "/dev/pcmrnwout";
    static constexpr const char* DEFAULT_RECORD_SOUND_DEVICE_B = "/dev/pcmrnwoutext";
    static constexpr const char* DEFAULT_PLAY_SOUND_DEVICE = "/dev/pcmpnwin";
    static constexpr const char* DEFAULT_PLAY_SOUND_DEVICE_B = "/dev/pcmpnwinext";
    static constexpr int DEFAULT_LOSS_PROTECTION_LEVEL = 0;
    static constexpr int DEFAULT_ENCRYPTION = 0;
    static constexpr int DEFAULT_NETWORK_TIMEOUT = 20;
    static constexpr int DEFAULT_KEEP_ALIVE_TIME = 4;
    static constexpr int DEFAULT_MAX_AUTO_RECONNECT_TRIES = -1;
    static constexpr int DEFAULT_AUTO_RECONNECT_INTERVAL = 5000;
    static constexpr int DEFAULT_TX_PACKET_ENERGY_ALWAYS_NON_ZERO = 0;
    static constexpr int DEFAULT_TRACE_LEVEL_BITS = 7;

    /// Reads the file, and creates it and its directory if need be. An empty path makes a store without a file.
    FCConfig(std::string path, std::string defaultSection);
    /// Writes what is unsaved.
    ~FCConfig();

    /// Writes what is unsaved and ends the background writing. The store stays usable in memory.
    void Shutdown();
    /// Writes what is unsaved now, on the calling thread, even if an earlier try has failed. False when that fails.
    bool Flush();

    void ReadFromFile();
    /// Replaces the file in one step; on failure the old one stays.
    bool WriteToFile() const;

    const std::string& GetPath() const { return path_; }
    const std::string& GetDefaultSection() const { return defaultSection_; }

    void DeleteSection(std::string_view section);

    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    /// Refuses a line break anywhere, and a key that the file could not hold.
    bool SetString(std::string_view section, std::string_view key, std::string_view value);

    /// Only "True" is true.
    bool GetBoolean(std::string_view section, std::string_view key, bool defaultValue) const;
    bool SetBoolean(std::string_view section, std::string_view key, bool value);

    /// A text without leading digits reads as 0. Defaults and stored values are cut to 32 bits.
    long GetInteger(std::string_view section, std::string_view key, long defaultValue) const;
    long GetInteger(std::string_view key, long defaultValue) const;
    bool SetInteger(std::string_view section, std::string_view key, long value);

    long long GetInt64(std::string_view section, std::string_view key, long long defaultValue) const;
    bool SetInt64(std::string_view section, std::string_view key, long long value);

    /// The log mask, stored as the numbers of its bits: "0-1-2" is 7. The setters also apply it to the logger.
    std::uint32_t GetTraceLevel();
    void SetTraceLevel(std::uint32_t mask);
    void SetDefaultTraceLevel(bool force);
    /// A section's list of log levels. One in the older form, with commas, is converted and stored back.
    std::string GetTraceLevelText(std::string_view section, std::string_view defaultLevels);

private:
    class Delegate;

    const std::string path_;
    const std::string defaultSection_;

    mutable std::shared_mutex lock_;
    IniSections sections_;
    /// Held across a write of the file, and taken before lock_.
    mutable std::mutex fileMutex_;

    std::unique_ptr<Delegate> delegate_;
    std::unique_ptr<FCFileMgtThread> writer_;
};
