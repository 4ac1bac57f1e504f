#pragma once

#include <napi.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

/// Calls JavaScript functions from other threads, in the order of posting, and keeps the event loop alive meanwhile.
/// Made on the JavaScript thread; used and destroyed on any. It may outlive the JavaScript environment.
class HostChannel {
public:
    using Argument = std::variant<std::nullptr_t, int, std::string>;

    struct Call {
        std::size_t callback = 0;  ///< An index into the constructor's list.
        std::vector<Argument> arguments;
        /// Is given the message of what the callback throws. Without it, that is an uncaught exception of the host.
        void (*onThrow)(const std::string& message) = nullptr;
    };

    /// Throws Napi::Error when a callback is no function.
    HostChannel(Napi::Env env, const char* resourceName, std::initializer_list<Napi::Value> callbacks);
    HostChannel(const HostChannel&) = delete;
    HostChannel& operator=(const HostChannel&) = delete;

    /// Calls that were posted are still made.
    ~HostChannel();

    /// Never waits. Anything but napi_ok means that the call will not be made.
    napi_status Post(Call call) noexcept;

private:
    struct State;

    static void CallJavaScript(napi_env env, napi_value, void* context, void* data);
    static void Finalize(napi_env env, void* data, void*);

    std::shared_ptr<State> state_;
};
