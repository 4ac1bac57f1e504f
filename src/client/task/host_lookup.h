#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

/// Resolves a host name to dotted IPv4 text, or returns the name itself when it cannot. May block for long. One that
/// throws counts as one that cannot.
using HostResolver = std::function<std::string(const std::string& host)>;

/// Starts the thread of a look-up. Throws as std::jthread does: std::system_error when the system has no thread to
/// give.
using ThreadStarter = std::function<std::jthread(std::function<void()> body)>;

/// The system's way of starting a thread.
std::jthread StartThread(std::function<void()> body);

/// One look-up of a host name, on a thread of its own, so that neither the task loop nor the IVP thread waits for a
/// name server. Task loop only.
class HostLookUp {
public:
    /// Throws what `start` throws, and std::bad_alloc.
    HostLookUp(std::string host, HostResolver resolve, const ThreadStarter& start = StartThread);
    HostLookUp(const HostLookUp&) = delete;
    HostLookUp& operator=(const HostLookUp&) = delete;
    /// A look-up cannot be interrupted, and a dead name server must not hold up the exit, so one that still runs is
    /// left behind. It owns all it touches.
    ~HostLookUp();

    const std::string& Host() const { return host_; }
    /// The resolver's answer, once, when it has come: the name itself when the resolver threw.
    std::optional<std::string> Result();

private:
    std::string host_;
    std::future<std::string> answer_;
    std::jthread thread_;
};
