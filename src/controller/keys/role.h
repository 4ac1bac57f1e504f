#pragma once

#include <string_view>
#include <vector>

#include "controller/keys/keyset.h"

/// Which conferences a user's channel keysets are bound to, and what their keys do. A plain value.
struct TVNRole {
    struct Keyset {
        int keysetIndex = -1;
        bool autoListen = true;
        int conferenceId = 0;
        int priority = -1;
        KeyTypes keys{};
    };

    /// Replaces the keysets by those of a role text, skipping the malformed. A text that is no JSON object changes
    /// nothing.
    void readFromJson(std::string_view json);

    std::vector<Keyset> keysets;
};

/// None for a name that is not exactly a type's.
EKeyIndicator findIndicatorFromKeyType(std::string_view type);
