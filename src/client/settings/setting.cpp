#include "client/settings/setting.h"

#include "foundation/settings/config.h"

template <class T>
T Setting<T>::Read(const FCConfig& store) const {
    if constexpr (std::is_same_v<T, std::string>) {
        return store.GetString(section, key, fallback);
    } else if constexpr (std::is_same_v<T, bool>) {
        return store.GetBoolean(section, key, fallback);
    } else {
        return static_cast<T>(store.GetInteger(section, key, fallback));
    }
}

template <class T>
void Setting<T>::Write(FCConfig& store, Argument value) const {
    if constexpr (std::is_same_v<T, std::string>) {
        store.SetString(section, key, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        store.SetBoolean(section, key, value);
    } else {
        store.SetInteger(section, key, value);
    }
}

template <class T>
bool Setting<T>::Update(FCConfig& store, Argument value) const {
    if (Read(store) == value) return false;
    Write(store, value);
    return true;
}

template struct Setting<int>;
template struct Setting<unsigned>;
template struct Setting<bool>;
template struct Setting<std::string>;
