#include "client/task/host_lookup.h"

#include <chrono>
#include <memory>
#include <utility>

#include "client/client_log.h"

std::jthread StartThread(std::function<void()> body) {
    return std::jthread{std::move(body)};
}

HostLookUp::HostLookUp(std::string host, HostResolver resolve, const ThreadStarter& start) : host_{std::move(host)} {
    // Shared, as the body of a thread must be copyable.
    auto lookUp = std::make_shared<std::packaged_task<std::string()>>(
        [host = host_, resolve = std::move(resolve)] { return resolve(host); });
    answer_ = lookUp->get_future();
    thread_ = start([lookUp] { (*lookUp)(); });
}

HostLookUp::~HostLookUp() {
    if (answer_.valid() && answer_.wait_for(std::chrono::seconds::zero()) != std::future_status::ready) {
        thread_.detach();
    }
}

std::optional<std::string> HostLookUp::Result() {
    if (!answer_.valid() || answer_.wait_for(std::chrono::seconds::zero()) != std::future_status::ready) {
        return std::nullopt;
    }
    try {
        return answer_.get();
    } catch (...) {
        // The exception's text is not logged: a resolver's may quote more than the name.
        FC_LOG(2, kClientLog, "the look-up of " << host_ << " ended by an exception; the name counts as not found");
        return host_;
    }
}
