/// Makes a C++ function callable from JavaScript. Its parameter types say how the arguments are checked and converted.
///
/// Parameters are int, std::uint32_t, bool or std::string; trailing ones may be std::optional. Of the results, void is
/// undefined, nullptr is null, and a bool is the number 0 or 1 unless it is wrapped in Boolean.
#pragma once

#include <napi.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace NIClient {

/// The texts of a function's TypeErrors.
struct Checks {
    const char* tooFew = "Wrong number of arguments";
    std::array<const char*, 3> wrongType = {};  ///< By position. Where there is none: "Wrong arguments".
    bool checkTypes = true;                     ///< If not, a wrong type gives Node-API's own error.
};

struct Boolean {
    bool value;
};

/// One exported function.
struct Export {
    const char* name;
    std::function<Napi::Value(const Napi::CallbackInfo&)> call;
};

struct Parameter {
    napi_valuetype type;
    bool isOptional = false;
};

/// Tests the count, then the types. Throws Napi::TypeError.
void CheckArguments(const Napi::CallbackInfo& info, std::span<const Parameter> parameters, const Checks& checks);

/// The text up to its first NUL.
std::string ToText(Napi::Value value);

template <class T>
inline constexpr Parameter kParameterOf{std::is_same_v<T, bool>          ? napi_boolean
                                        : std::is_same_v<T, std::string> ? napi_string
                                                                         : napi_number};
template <class T>
inline constexpr Parameter kParameterOf<std::optional<T>>{kParameterOf<T>.type, true};

template <class T>
T ArgumentAt(const Napi::CallbackInfo& info, std::size_t index) {
    if constexpr (kParameterOf<T>.isOptional) {
        return index < info.Length() ? T{ArgumentAt<typename T::value_type>(info, index)} : std::nullopt;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ToText(info[index]);
    } else if constexpr (std::is_same_v<T, bool>) {
        return info[index].As<Napi::Boolean>().Value();
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return info[index].As<Napi::Number>().Uint32Value();
    } else {
        static_assert(std::is_same_v<T, int>);
        return info[index].As<Napi::Number>().Int32Value();
    }
}

template <class T>
Napi::Value ToResult(Napi::Env env, const T& result) {
    if constexpr (std::is_null_pointer_v<T>) {
        return env.Null();
    } else if constexpr (std::is_same_v<T, Boolean>) {
        return Napi::Boolean::New(env, result.value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Napi::String::New(env, result);
    } else {
        return Napi::Number::New(env, static_cast<double>(result));
    }
}

template <class Result, class... Parameters, std::size_t... Index>
Napi::Value Invoke(Result (*function)(Parameters...), const Napi::CallbackInfo& info, std::index_sequence<Index...>) {
    // The braces convert from left to right.
    const std::tuple<std::decay_t<Parameters>...> arguments{ArgumentAt<std::decay_t<Parameters>>(info, Index)...};
    if constexpr (std::is_void_v<Result>) {
        std::apply(function, arguments);
        return info.Env().Undefined();
    } else {
        return ToResult(info.Env(), std::apply(function, arguments));
    }
}

template <class Result, class... Parameters>
Export Bind(const char* name, Result (*function)(Parameters...), const Checks& checks = {}) {
    return {name, [function, checks](const Napi::CallbackInfo& info) {
                constexpr std::array<Parameter, sizeof...(Parameters)> kParameters{
                    kParameterOf<std::decay_t<Parameters>>...};
                CheckArguments(info, kParameters, checks);
                return Invoke(function, info, std::index_sequence_for<Parameters...>{});
            }};
}

}  // namespace NIClient
