#pragma once

#include <cstddef>

/// Counts the heap allocations of the thread that made it, those of C libraries included, under sanitizers too.
class AllocationCounter {
public:
    AllocationCounter();
    std::size_t Count() const;

private:
    std::size_t start_;
};
