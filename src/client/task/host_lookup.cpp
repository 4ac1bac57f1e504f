#include "client/task/host_lookup.h"

#include <chrono>
#include <utility>

HostLookUp::HostLookUp(std::string host, HostResolver resolve) : host_{std::move(host)} {
    std::packaged_task<std::string()> lookUp{[host = host_, resolve = std::move(resolve)] { return resolve(host); }};
    answer_ = lookUp.get_future();
    thread_ = std::jthread{std::move(lookUp)};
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
    return answer_.get();
}
