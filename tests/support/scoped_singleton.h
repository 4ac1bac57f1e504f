#pragma once

#include <memory>
#include <utility>

#include "foundation/singleton.h"

/// A fresh `T` that stands in for the process-wide `Service` for as long as it lives.
template <class Service, class T = Service>
class ScopedSingleton {
public:
    template <class... Args>
    explicit ScopedSingleton(Args&&... args)
        : object_(std::make_unique<T>(std::forward<Args>(args)...)),
          previous_(Singleton<Service>::Exchange(object_.get())) {}

    ~ScopedSingleton() {
        object_->StopWorkers();
        object_.reset();
        Singleton<Service>::Exchange(previous_);
    }

    T& operator*() const { return *object_; }
    T* operator->() const { return object_.get(); }

private:
    std::unique_ptr<T> object_;
    Service* previous_;
};
