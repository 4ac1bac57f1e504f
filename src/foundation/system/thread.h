#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <optional>

/// One joinable thread whose creation reports failure by its result. Used by one thread, its owner, who calls Wait()
/// or Detach() before it goes: the destructor does neither.
class FCThread {
public:
    FCThread() = default;
    FCThread(const FCThread&) = delete;
    FCThread& operator=(const FCThread&) = delete;

    /// For later calls of New(). 0 is the system's default.
    void SetInitialStackSize(std::size_t bytes) { stackSize_ = bytes; }

    /// Starts a thread. An earlier one is forgotten, not joined.
    bool New(std::function<void()> body);

    /// Joins the thread. True when there is none.
    bool Wait();

    /// 0, or an error number.
    int Detach();

    /// Requests cancellation. True when there is no thread.
    bool Cancel();

private:
    std::optional<pthread_t> thread_;
    std::size_t stackSize_ = 0;
};
