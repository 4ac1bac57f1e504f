#include "foundation/singleton.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

/// Owns the singletons and ends them at exit.
class DestructorSequencer {
public:
    /// Never destroyed, so that a singleton first used late in the exit can still register.
    static DestructorSequencer& Get() {
        static auto* const sequencer = [] {
            std::atexit([] { Get().DestroyAll(); });
            return new DestructorSequencer;
        }();
        return *sequencer;
    }

    void AddSingleton(const std::shared_ptr<SingletonImpl>& singleton, const std::string& name) {
        const std::lock_guard lock{mutex_};
        FC_CHECK(std::ranges::find(singletons_, name, &Entry::first) == singletons_.end());
        singletons_.emplace_back(name, singleton);
    }

private:
    using Entry = std::pair<std::string, std::shared_ptr<SingletonImpl>>;

    void DestroyAll() {
        StopAllWorkers();
        while (auto singleton = TakeNewest()) singleton.reset();
    }

    void StopAllWorkers() {
        std::unique_lock lock{mutex_};
        const auto all = singletons_;
        lock.unlock();
        std::for_each(all.rbegin(), all.rend(), [](const Entry& entry) { entry.second->StopWorkers(); });
    }

    std::shared_ptr<SingletonImpl> TakeNewest() {
        const std::lock_guard lock{mutex_};
        if (singletons_.empty()) return nullptr;
        auto newest = std::move(singletons_.back().second);
        singletons_.pop_back();
        return newest;
    }

    std::mutex mutex_;
    std::vector<Entry> singletons_;
};

}  // namespace

void RegisterSingleton(const std::shared_ptr<SingletonImpl>& singleton, const std::string& name) {
    DestructorSequencer::Get().AddSingleton(singleton, name);
}
