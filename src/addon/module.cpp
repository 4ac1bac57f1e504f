// The functions that the host calls. index.d.ts types them, and docs/api.md explains them.

#include <napi.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "addon/binding.h"
#include "addon/engine.h"
#include "audio/audio_library.h"
#include "audio/debug_print.h"
#include "controller/client_controller.h"

namespace NIClient {
namespace {

using Text = const std::string&;

// The host gets these as an array of numbers, one element for each part.
constexpr std::array kVersion = {1, 0, 0};

// What every log-on starts from. An RK interface may then name another codec.
constexpr int kG722CodecIndex = 2;
// Fills one place in setConfig, and the device rate fills the two after it. All are plain
// integers, so the compiler would not notice a swap.
constexpr int kNetworkSampleRate = 16000;
constexpr int kDeviceSampleRate = 48000;
constexpr std::uint32_t kMatrixHardwareType = 4;

// The host's setVolumeOnConference takes only an id and a volume; this fills the third argument of
// the controller's call.
constexpr int kStoredPriority = -1;

constexpr Checks kUnchecked{.checkTypes = false};

IClientController& Client() {
    return Engine::Instance()->Controller();
}

Napi::Value Start(const Napi::CallbackInfo& info) {
    Engine::Instance()->Start(info[0], info[1]);
    return info.Env().Undefined();
}

Napi::Value Version(const Napi::CallbackInfo& info) {
    auto version = Napi::Array::New(info.Env());
    // The length grows with each element set, so it is the next free index: the parts land at 0, 1
    // and 2.
    for (const int part : kVersion) version.Set(version.Length(), part);
    return version;
}

// Sets up the audio state and the configuration first and asks for the log-on last, so that the
// log-on finds both in place. The 1 does not tell what became of the log-on.
int Logon(Text server, Text user, Text password, std::uint32_t port, std::optional<std::uint32_t> network,
          std::optional<std::uint32_t> hardware) {
    Engine& engine = *Engine::Instance();
    IClientController& client = engine.Controller();
    const std::uint32_t networkType = network.value_or(0);
    const std::uint32_t hardwareType = hardware.value_or(kMatrixHardwareType);
    naLog("Logon server:%s user:%s port:%u networkType:%u hardwareType:%u \n", server.c_str(), user.c_str(), port,
          networkType, hardwareType);

    // Both mutes are lifted below, so a mute that the host wants for the session has to be set
    // after logon. The controller was fetched above, which is the order that Audio keeps for the
    // other audio commands.
    engine.RkBridge().ForgetEncryptionMode();
    audiolib_set_capture_mute_state(false);
    audiolib_set_playback_mute_state(false);
    // The mode is the one that SetAppMode stored: 0 gives a Matrix connection, any other value a
    // Server one. A mode stored after this point affects this choice only at the next logon.
    client.setConfig(engine.currentAppMode != 0 ? EConnectionType::Server : EConnectionType::Matrix, kG722CodecIndex,
                     kNetworkSampleRate, kDeviceSampleRate, kDeviceSampleRate, static_cast<int>(networkType));
    client.logon(server, static_cast<int>(port), user, password, hardwareType);
    return 1;
}

int Logoff() {
    naLog("Logoff \n");
    Client().logoff(/*matrixOnly=*/false);
    return 0;
}

// Fetches the controller before storing the mode, so an exception while getting it leaves the old
// mode in force. The stored copy is what Logon reads; the controller is told separately.
int SetAppMode(int mode) {
    IClientController& client = Client();
    Engine::Instance()->currentAppMode = mode;
    naLog("setAppMode m:%d \n", mode);
    return client.setAppMode(mode);
}

// Reads its arguments by hand because the first may be either of two types. With (true) the flag
// is set and the reason stays "node-addon"; with ("x") the flag stays false and the reason is "x".
// Undefined or null in first place leaves both defaults.
Napi::Value ResetAllKeysets(const Napi::CallbackInfo& info) {
    const Napi::Env env = info.Env();
    if (info.Length() > 2) throw Napi::TypeError::New(env, "resetAllKeysets accepts at most two arguments");

    bool applyPriority = false;
    std::string reason = "node-addon";
    if (info[0].IsBoolean()) {
        applyPriority = ArgumentAt<bool>(info, 0);
    } else if (info[0].IsString()) {
        reason = ToText(info[0]);
    } else if (!info[0].IsUndefined() && !info[0].IsNull()) {
        throw Napi::TypeError::New(env, "resetAllKeysets first argument must be boolean or string");
    }
    // Counts what was passed, not what is defined, so an explicit undefined in second place is
    // refused. Given two strings, the second replaces the first as the reason.
    if (info.Length() == 2) {
        if (!info[1].IsString()) throw Napi::TypeError::New(env, "resetAllKeysets second argument must be string");
        reason = ToText(info[1]);
    }

    naLog("resetAllKeysets applyPriority:%d reason:%s\n", applyPriority, reason.c_str());
    // Before the engine is started nothing is reset, yet the host still gets 0. Wrong arguments
    // throw in either case, as they are examined earlier.
    if (Engine::Instance()->IsStarted()) Client().resetAllKeysets(applyPriority, reason);
    return ToResult(env, 0);
}

/// State 0 releases and 1 presses; 2 does both, and any other presses twice before it releases.
int UpdateKey(GlobalKey key, std::uint32_t action, std::uint32_t state) {
    const auto send = [&](int value) { Client().updateKey(key, static_cast<int>(action), value); };
    // The tests overlap, and their order makes the sequence: 0 passes only the last, 1 only the
    // first, 2 the first and last, and 3 all of them, which sends 1, 1, 0.
    if (state >= 1) send(1);
    if (state >= 3) send(1);
    if (state != 1) send(0);
    return 0;
}

int SetKeyVolume(GlobalKey key, int volume) {
    const int result = Client().ksSetCurrentVolume(key, volume);
    naLog("setKeyVolume k:%d, vol:%d \n", static_cast<int>(key), volume);
    return result;
}

bool SetKeyPriority(GlobalKey key, int priority) {
    const bool result = Client().ksSetCurrentPriority(key, priority);
    naLog("setKeyPriority k:%d, priority:%d \n", static_cast<int>(key), priority);
    return result;
}

int GetIntercomState(GlobalKey key, std::uint32_t indicator) {
    return Client().ksGetIntercomState(key, static_cast<int>(indicator));
}

int GetIntercomFlashRate(GlobalKey key, std::uint32_t indicator) {
    return Client().ksGetIntercomFlashRate(key, static_cast<int>(indicator));
}

// Takes two steps: the controller turns the key into a conference id, and the audio library looks
// up the level by that id. A 0 can mean silence as well as playback that is not running.
int GetKeyAudioLevel(GlobalKey key) {
    return audiolib_get_conference_audio_level(static_cast<int>(Client().ksGetConfId(key)));
}

int SetRole(int roleId, Text role, std::optional<bool> fromServer) {
    return Client().setRole(roleId, role, fromServer.value_or(false));
}

std::nullptr_t SetPanelInfo(Text softwareVersion, Text osVersion, Text platformType) {
    // The controller wants the OS version first, while the host passes the software version first.
    // All three are strings, so a mix-up would compile.
    Client().setInfo(osVersion, softwareVersion, platformType);
    return nullptr;
}

Napi::Value RegisterRkCallback(const Napi::CallbackInfo& info) {
    Engine::Instance()->RegisterRkCallback(info[0]);
    return ToResult(info.Env(), Boolean{true});
}

int SetRkResult(Text answer) {
    Engine::Instance()->RkBridge().OnAuthenticationResponse(answer);
    return 0;
}

/// Starting the audio library resets it, so a command that came earlier would be lost without a word.
template <auto Command>
auto Audio(auto argument) {
    // The result is thrown away; the call is made for its effect on the engine, and has to stay
    // ahead of the command.
    std::ignore = Client();
    return Command(argument);
}

// Only 1 switches on: 0, 2 and any other number switch off.
template <auto Command>
int AudioSwitch(std::uint32_t value) {
    return Audio<Command>(value == 1);
}

// The cast is valid for any number, since the enum's underlying type is fixed as int, so unnamed
// directions do reach the library.
template <auto Command>
std::nullptr_t AudioStreaming(int direction) {
    Audio<Command>(static_cast<EAudioDirection>(direction));
    return nullptr;
}

// The direction is a template argument, so that each list becomes a function without parameters
// for the table below.
template <EAudioDirection Direction>
std::string DeviceList() {
    return Audio<audiolib_get_device_list>(Direction);
}

// Laid out by hand, as a table.
// clang-format off
std::array<Export, 48> Exports() {
    // The 48 in the return type has to follow the table: a further entry would not compile, and a
    // missing one could leave a blank Export at the end for Init to register. The plus before a
    // lambda turns it into a plain function pointer. The plain audio getters are bound directly,
    // without going through Audio.
    return {{
        {"start", Start},
        Bind("stop", +[] { Engine::Instance()->Stop(); }),
        {"version", Version},
        Bind("logon", Logon),
        Bind("logoff", Logoff),
        Bind("setAppMode", SetAppMode),
        {"resetAllKeysets", ResetAllKeysets},
        Bind("createKey", +[](int index, GlobalKey key) { return Client().ksCreateKey(index, key); }),
        Bind("updateKey", UpdateKey),
        Bind("setAudioEchoCancel", AudioSwitch<audiolib_set_echo_cancel>, kUnchecked),
        Bind("setAudioCaptureDeviceByName",
             +[](Text name) { return Audio<audiolib_set_capture_device_by_name>(name); }),
        Bind("setAudioCaptureDeviceByIndex", +[](int id) { return Audio<audiolib_set_capture_device_by_index>(id); },
             kUnchecked),
        Bind("setAudioPlaybackDeviceByName",
             +[](Text name) { return Audio<audiolib_set_playback_device_by_name>(name); }),
        Bind("setAudioPlaybackDeviceByIndex", +[](int id) { return Audio<audiolib_set_playback_device_by_index>(id); }),
        Bind("setAudioCaptureMuteState", AudioSwitch<audiolib_set_capture_mute_state>, kUnchecked),
        Bind("setAudioPlaybackMuteState", AudioSwitch<audiolib_set_playback_mute_state>, kUnchecked),
        Bind("getAudioCaptureMuteState", audiolib_get_capture_mute_state),
        Bind("getAudioPlaybackMuteState", audiolib_get_playback_mute_state),
        Bind("getAudioCaptureDevice", audiolib_get_capture_device),
        Bind("getAudioPlaybackDevice", audiolib_get_playback_device),
        Bind("getAudioCaptureEnergy", audiolib_get_capture_energy),
        Bind("getAudioPlaybackEnergy", audiolib_get_playback_energy),
        Bind("getKeyVolume", +[](GlobalKey key) { return Client().ksGetCurrentVolume(key); }),
        Bind("setKeyVolume", SetKeyVolume),
        Bind("getKeyPriority",
             +[](GlobalKey key, bool withFlag) { return Client().ksGetCurrentPriority(key, withFlag); }),
        Bind("setKeyPriority", SetKeyPriority),
        Bind("getIntercomType", +[](GlobalKey key) { return Client().ksGetIntercomType(key); }),
        Bind("getIntercomState", GetIntercomState, kUnchecked),
        Bind("getIntercomFlashRate", GetIntercomFlashRate),
        Bind("getIntercomFlashing", +[](GlobalKey key) { return Client().ksGetIntercomFlashing(key); }),
        Bind("isKeyOnline", +[](GlobalKey key) { return Boolean{Client().ksIsKeyOnline(key)}; }),
        Bind("getKeyAudioLevel", GetKeyAudioLevel),
        Bind("getAudioDevices", DeviceList<EAudioDirection::Both>),
        Bind("getAudioPlaybackList", DeviceList<EAudioDirection::Playback>),
        Bind("getAudioCaptureList", DeviceList<EAudioDirection::Capture>),
        Bind("setAudioSilenceSuppression", AudioSwitch<audiolib_set_silence_suppression>, kUnchecked),
        Bind("setConfigPath", +[](Text path) { Client().setConfigPath(path); return nullptr; },
             {"setConfigPath needs 1 argument"}),
        Bind("setConfigValue",
             +[](Text section, Text name, Text value) {
                 Client().setConfigValue(section, name, value);
                 return nullptr;
             },
             {"setConfigValue needs 3 arguments",
              {"Argument 'section' must be a string", "Argument 'name' must be a string",
               "Argument 'value' must be a string"}}),
        Bind("setRole", SetRole,
             {.wrongType = {"setRole Wrong arguments - roleId must be a number",
                            "setRole Wrong arguments - roleJsonData must be a string",
                            "setRole Wrong arguments - fromServer must be a boolean"}}),
        Bind("requestConferences", +[] { Client().requestConferences(); return nullptr; }),
        Bind("updateConference",
             +[](int id, int permission) { Client().updateConference(id, permission); return nullptr; },
             {"updateConference needs 2 argument (conf ID + permission)",
              {"updateConference Wrong arguments - confID must be a number",
               "updateConference Wrong arguments - permission must be a number"}}),
        Bind("setVolumeOnConference",
             +[](int id, int volume) { Client().setVolumeOnConference(id, volume, kStoredPriority); return nullptr; },
             {"setVolumeOnConference needs 2 argument (conf ID, volume)",
              {"setVolumeOnConference Wrong arguments - confID must be a number",
               "setVolumeOnConference Wrong arguments - volume must be a number"}}),
        Bind("testRkAuthenticate", +[] { Engine::Instance()->ExecuteRKAuthenticationRequest("Json Data"); }),
        Bind("setRKAuthenticationRequestResult", SetRkResult, kUnchecked),
        {"rkAuthenticateRequestRegisterCb", RegisterRkCallback},
        Bind("startAudioStreaming", AudioStreaming<audiolib_start_audio_streaming>),
        Bind("stopAudioStreaming", AudioStreaming<audiolib_stop_audio_streaming>),
        Bind("setPanelInfo", SetPanelInfo,
             {"SetPanelInfo Wrong number of arguments",
              {"SetPanelInfo Wrong arguments - software version must be a string",
               "SetPanelInfo Wrong arguments - os version must be a string",
               "SetPanelInfo Wrong arguments - plateform type must be a string"}}),
    }};
}
// clang-format on

}  // namespace

void Init(Napi::Env env, Napi::Object exports) {
    for (const Export& function : Exports()) exports.Set(function.name, Napi::Function::New(env, function.call));
}

}  // namespace NIClient

namespace {

// Runs when an environment loads the module. It only registers functions; the engine is not
// touched here.
Napi::Object InitModule(Napi::Env env, Napi::Object exports) {
    naLog("\nIClientController: MODULE_INIT\n");
    NIClient::Init(env, exports);
    return exports;
}

}  // namespace

// Expands to the module's entry point, so it stands outside every namespace, and takes its first
// argument as a bare token, not as a string.
NODE_API_MODULE(niclient, InitModule)
