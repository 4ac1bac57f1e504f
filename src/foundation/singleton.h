/// Process-wide services: made on first use, destroyed at exit in the reverse order of their creation.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "foundation/check.h"

/// What the exit sequence knows of a singleton.
class SingletonImpl {
public:
    SingletonImpl() = default;
    SingletonImpl(const SingletonImpl&) = delete;
    SingletonImpl& operator=(const SingletonImpl&) = delete;
    virtual ~SingletonImpl() = default;

    /// Stops and joins the threads that the service owns. At exit every singleton is asked, newest first, before the
    /// first is destroyed, so that no thread finds a service gone.
    virtual void StopWorkers() {}
};

/// Adds a singleton to the exit sequence, which owns it from then on. Each name is registered once.
void RegisterSingleton(const std::shared_ptr<SingletonImpl>& singleton, const std::string& name);

/// The base of a service `T`, which stays an ordinary class that a test can construct. Any thread.
template <class T>
class Singleton : public SingletonImpl {
public:
    /// The process-wide `T`, default-constructed on first use. Asking after its destruction is a programming error.
    static T* Instance() {
        T* const service = InstanceUnlessDestroyed();
        FC_CHECK(service && "!is_destructed");
        return service;
    }

    /// As Instance(), but null once the exit sequence has reached it. Asking IsDestroyed() first is no substitute on
    /// another thread than the one that exits.
    static T* InstanceUnlessDestroyed() {
        if (T* existing = instance.load(std::memory_order_acquire)) return existing;

        const std::lock_guard lock{creation};
        if (!instance && !is_destructed) {
            const std::shared_ptr<T> created{new T, &DestroyAtExit};
            RegisterSingleton(created, typeid(T).name());
            instance = created.get();
        }
        return instance;
    }

    static bool Initialized() { return instance || is_destructed; }

    /// True from the moment that the exit sequence begins to destroy the instance.
    static bool IsDestroyed() { return is_destructed; }

    /// Makes Instance() answer `replacement`, which the caller owns, and returns what it answered before. For tests.
    static T* Exchange(T* replacement) { return instance.exchange(replacement); }

private:
    static void DestroyAtExit(T* object) {
        is_destructed = true;
        instance = nullptr;
        delete object;
    }

    static inline std::atomic<T*> instance{nullptr};
    static inline std::atomic<bool> is_destructed{false};
    static inline std::mutex creation;
};

/// Marks a service that guards its own state.
template <class T>
class ThreadSafeSingleton : public Singleton<T> {};

/// Creates a singleton at a chosen moment, and catches an earlier creation by accident.
template <class T>
T* CreateSingleton() {
    FC_CHECK(T::Initialized() == false);
    return T::Instance();
}
