#pragma once

#include <chrono>
#include <functional>

/// Polls until `condition` holds. The limit is in real time, and generous: it only turns a hang into a failure.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::seconds limit = std::chrono::seconds{60});
