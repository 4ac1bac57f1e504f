#pragma once

#include <string_view>

#include "foundation/bytes.h"

/// One place where outside bytes enter. Each file in targets/ defines one, and corpus/<name> holds its inputs.
/// A target reports a fault by aborting, through FC_CHECK or a sanitizer.
class FuzzTarget {
public:
    using Function = void (*)(ByteSpan input);

    FuzzTarget(std::string_view name, Function function);

    /// Ends the process when there is none.
    static const FuzzTarget& Named(std::string_view name);

    /// Runs one input, and checks what holds for every target: all frames are back in their pools, and no input can
    /// keep the host's standard output or error busy.
    void Run(ByteSpan input, bool withLog) const;

private:
    Function function_;
};
