/*
 * Pairs tasks with their calls in a list guarded by one mutex. An entry owns its task but refers
 * to the call weakly, so being listed does not keep a finished call alive. Single lookups go
 * through Find(), whose copy of the entry stays usable after the lock is released.
 */
#include "bridge/calls/call_list.h"

#include <algorithm>

#include "bridge/bridge_log.h"
#include "client/task/client_task.h"

void CallList::AddNewCallTask(const std::shared_ptr<IClientTask>& task, const std::shared_ptr<IVPConnection>& call) {
    const std::lock_guard lock{mutex_};
    if (const auto listed = std::ranges::find(entries_, task, &Entry::task); listed != entries_.end()) {
        listed->call = call;
    } else {
        entries_.push_back({task, call});
    }
}

void CallList::RemoveCallTask(const IClientTask& task) {
    const std::lock_guard lock{mutex_};
    // Compares addresses, not ids; a task that is not listed changes nothing.
    std::erase_if(entries_, [&](const Entry& entry) { return entry.task.get() == &task; });
}

std::shared_ptr<IClientTask> CallList::GetTaskByDataConnectionToken(std::uint16_t token) const {
    auto task = Find([token](const IClientTask& listed) { return listed.GetDataConnectionToken() == token; }).task;
    // By now Find() has released the mutex, so the list is not locked while logging.
    if (!task) BRIDGE_LOG(2, "GetTaskByDataConnectionToken fail conToken:" << token);
    return task;
}

std::shared_ptr<IClientTask> CallList::GetTaskById(int id) const {
    auto task = Find([id](const IClientTask& listed) { return listed.GetTaskId() == id; }).task;
    if (!task) BRIDGE_LOG(32, "GetTaskById fail id:" << id);
    return task;
}

std::shared_ptr<IVPConnection> CallList::GetCall(const IClientTask& task) const {
    // The empty entry of an unlisted task holds an empty weak pointer, which locks to null just
    // like an expired one.
    return Find([&task](const IClientTask& listed) { return &listed == &task; }).call.lock();
}

std::vector<std::shared_ptr<IClientTask>> CallList::GetTasks() const {
    const std::lock_guard lock{mutex_};
    std::vector<std::shared_ptr<IClientTask>> tasks(entries_.size());
    std::ranges::transform(entries_, tasks.begin(), &Entry::task);
    return tasks;
}

// Calls `matches` with the mutex held, so a predicate must not call back into this list: the mutex
// is not recursive.
CallList::Entry CallList::Find(const std::function<bool(const IClientTask&)>& matches) const {
    const std::lock_guard lock{mutex_};
    const auto found = std::ranges::find_if(entries_, [&](const Entry& entry) { return matches(*entry.task); });
    return found == entries_.end() ? Entry{} : *found;
}
