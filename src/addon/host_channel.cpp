// The calls into JavaScript use Node-API's C functions. A worker thread can be terminated in the middle of one, and the
// C++ wrappers treat some of the failures that follow as fatal to the process.

#include "addon/host_channel.h"

#include <array>
#include <mutex>
#include <new>
#include <utility>

/// Shared with Node, which finalizes a thread-safe function when the environment ends, whoever still holds it.
struct HostChannel::State {
    std::vector<Napi::Reference<Napi::Value>> callbacks;  ///< JavaScript thread only.

    std::mutex mutex;
    napi_threadsafe_function function = nullptr;  ///< Null once it must not be used.
};

namespace {

napi_value ToJavaScript(napi_env env, const HostChannel::Argument& argument) {
    napi_value value = nullptr;
    if (const auto* number = std::get_if<int>(&argument)) {
        napi_create_int32(env, *number, &value);
    } else if (const auto* text = std::get_if<std::string>(&argument)) {
        napi_create_string_utf8(env, text->c_str(), NAPI_AUTO_LENGTH, &value);
    }
    if (!value) napi_get_null(env, &value);
    return value;
}

/// Leaves no exception pending, whatever was thrown.
std::string MessageOf(napi_env env, napi_value thrown) {
    std::array<char, 512> text{};
    napi_value message = nullptr;
    if (napi_get_named_property(env, thrown, "message", &message) != napi_ok ||
        napi_get_value_string_utf8(env, message, text.data(), text.size(), nullptr) != napi_ok) {
        napi_get_value_string_utf8(env, thrown, text.data(), text.size(), nullptr);
    }
    napi_get_and_clear_last_exception(env, &message);
    return text.data();
}

void MakeCall(napi_env env, napi_ref callback, const HostChannel::Call& call) {
    std::vector<napi_value> arguments;
    arguments.reserve(call.arguments.size());
    for (const auto& argument : call.arguments) arguments.push_back(ToJavaScript(env, argument));

    napi_value function = nullptr;
    napi_value receiver = nullptr;
    napi_get_reference_value(env, callback, &function);
    napi_get_undefined(env, &receiver);
    if (napi_call_function(env, receiver, function, arguments.size(), arguments.data(), nullptr) == napi_ok) return;

    bool hasThrown = false;
    napi_value thrown = nullptr;
    napi_is_exception_pending(env, &hasThrown);
    if (!hasThrown || napi_get_and_clear_last_exception(env, &thrown) != napi_ok) return;
    if (call.onThrow) {
        call.onThrow(MessageOf(env, thrown));
    } else {
        napi_fatal_exception(env, thrown);
    }
}

}  // namespace

HostChannel::HostChannel(Napi::Env env, const char* resourceName, std::initializer_list<Napi::Value> callbacks) {
    auto state = std::make_shared<State>();
    for (const Napi::Value& callback : callbacks) {
        if (!callback.IsFunction()) throw Napi::Error::New(env, "Invalid argument");
        state->callbacks.push_back(Napi::Persistent(callback));
    }

    constexpr std::size_t kUnboundedQueue = 0;
    auto share = std::make_unique<std::shared_ptr<State>>(state);
    if (napi_create_threadsafe_function(env, nullptr, nullptr, Napi::String::New(env, resourceName), kUnboundedQueue, 1,
                                        share.get(), &Finalize, state.get(), &CallJavaScript,
                                        &state->function) != napi_ok) {
        throw Napi::Error::New(env);
    }
    std::ignore = share.release();  // Finalize takes it back.
    state_ = std::move(state);
}

HostChannel::~HostChannel() {
    const std::lock_guard lock{state_->mutex};
    if (state_->function) napi_release_threadsafe_function(std::exchange(state_->function, nullptr), napi_tsfn_release);
}

napi_status HostChannel::Post(Call call) noexcept {
    const std::lock_guard lock{state_->mutex};
    if (!state_->function) return napi_closing;

    auto* const posted = new (std::nothrow) Call{std::move(call)};
    if (!posted) return napi_generic_failure;
    const napi_status status = napi_call_threadsafe_function(state_->function, posted, napi_tsfn_nonblocking);
    if (status != napi_ok) delete posted;
    if (status == napi_closing) state_->function = nullptr;  // That answer counts as our release.
    return status;
}

void HostChannel::CallJavaScript(napi_env env, napi_value, void* context, void* data) {
    const std::unique_ptr<Call> call{static_cast<Call*>(data)};
    if (!env) return;  // The environment has ended, and `context` may have gone with it.
    try {
        MakeCall(env, static_cast<State*>(context)->callbacks.at(call->callback), *call);
    } catch (const std::exception&) {
        // Out of memory: this call is lost, and the host lives on.
        return;
    }
}

void HostChannel::Finalize(napi_env, void* data, void*) {
    const std::unique_ptr<std::shared_ptr<State>> share{static_cast<std::shared_ptr<State>*>(data)};
    State& state = **share;
    state.callbacks.clear();
    const std::lock_guard lock{state.mutex};
    state.function = nullptr;
}
