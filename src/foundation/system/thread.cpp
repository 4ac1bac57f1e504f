/*
 * Runs a callable on a new pthread. New() puts it on the heap and hands it to RunBody(), which
 * calls and frees it. The stored handle is what Wait(), Detach() and Cancel() act on; an empty one
 * means that there is nothing left to join.
 */
#include "foundation/system/thread.h"

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "foundation/log.h"

namespace {

using Body = std::function<void()>;

void* RunBody(void* argument) {
    const std::unique_ptr<Body> body{static_cast<Body*>(argument)};
    (*body)();
    return nullptr;
}

std::string DescribeFailure(int error) {
    switch (error) {
        case EAGAIN:
            return "The system lacked the necessary resources to create another thread, or the system-imposed limit on "
                   "the total number of threads in a process PTHREAD_THREADS_MAX would be exceeded.";
        case EINVAL:
            return "The value specified by attr is invalid.";
        case EPERM:
            return "The caller does not have appropriate permission to set the required scheduling parameters or "
                   "scheduling policy.";
        default:
            return "Unrecognized failure occured with a value of: " + std::to_string(error);
    }
}

}  // namespace

bool FCThread::New(std::function<void()> body) {
    thread_.reset();

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A size that the system refuses leaves the attribute as it was, so the size read back below
    // is the one in force.
    if (stackSize_ != 0) pthread_attr_setstacksize(&attributes, stackSize_);
    std::size_t stackSize = 0;
    pthread_attr_getstacksize(&attributes, &stackSize);
    FC_LOG(16, "General", "Starting new FC thread with stack size of " << stackSize << " bytes");

    auto* handedOver = new Body{std::move(body)};
    pthread_t thread{};
    const int error = pthread_create(&thread, &attributes, RunBody, handedOver);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // RunBody() did not start, so the body still belongs to this function.
        delete handedOver;
        FC_LOG(2, "General", "New(): " << DescribeFailure(error));
        return false;
    }
    thread_ = thread;
    return true;
}

bool FCThread::Wait() {
    // A failed join keeps the handle.
    if (thread_ && pthread_join(*thread_, nullptr) != 0) return false;
    thread_.reset();
    return true;
}

int FCThread::Detach() {
    // Emptying the handle first makes a second call return ESRCH rather than detach twice.
    const auto thread = std::exchange(thread_, std::nullopt);
    return thread ? pthread_detach(*thread) : ESRCH;
}

// The handle stays, because a cancelled thread still has to be joined.
bool FCThread::Cancel() {
    return !thread_ || pthread_cancel(*thread_) == 0;
}
