#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IClientTask;
class IVPConnection;

/// The tasks that have a call, from its request to its end. Any thread; no other lock is taken under its own.
class CallList {
public:
    /// A task that is listed already only takes the new call.
    void AddNewCallTask(const std::shared_ptr<IClientTask>& task, const std::shared_ptr<IVPConnection>& call);
    void RemoveCallTask(const IClientTask& task);

    /// Null, and a line in the log, when there is none.
    std::shared_ptr<IClientTask> GetTaskByDataConnectionToken(std::uint16_t token) const;
    std::shared_ptr<IClientTask> GetTaskById(int id) const;

    /// Null when the task is not listed, or its call has gone.
    std::shared_ptr<IVPConnection> GetCall(const IClientTask& task) const;
    std::vector<std::shared_ptr<IClientTask>> GetTasks() const;

private:
    struct Entry {
        std::shared_ptr<IClientTask> task;
        std::weak_ptr<IVPConnection> call;
    };

    /// An empty entry when none matches.
    Entry Find(const std::function<bool(const IClientTask&)>& matches) const;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};
