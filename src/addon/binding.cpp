/*
 * Checks the arguments of a call from JavaScript, first their count and then their types, before
 * they are converted, and cuts text at its first NUL.
 */
#include "addon/binding.h"

#include <algorithm>

namespace NIClient {

void CheckArguments(const Napi::CallbackInfo& info, std::span<const Parameter> parameters, const Checks& checks) {
    const auto required = static_cast<std::size_t>(std::ranges::count(parameters, false, &Parameter::isOptional));
    if (info.Length() < required) throw Napi::TypeError::New(info.Env(), checks.tooFew);
    if (!checks.checkTypes) return;

    // Optional arguments left out are not looked at, and surplus ones are ignored. An explicit
    // undefined counts as given, so it fails the type test.
    for (std::size_t i = 0; i < std::min(parameters.size(), info.Length()); ++i) {
        if (info[i].Type() == parameters[i].type) continue;
        const char* message = i < checks.wrongType.size() ? checks.wrongType[i] : nullptr;
        throw Napi::TypeError::New(info.Env(), message ? message : "Wrong arguments");
    }
}

std::string ToText(Napi::Value value) {
    const std::string text = value.As<Napi::String>().Utf8Value();
    return text.substr(0, text.find('\0'));
}

}  // namespace NIClient
