/*
 * Maps tokens to shared connections and stops the link of each one that it drops. A look-up or
 * change holds the mutex, which is released before any call into a connection, so code run from
 * there can use the table again without a deadlock.
 */
#include "datalink/data_endpoint.h"

#include <utility>

#include "foundation/log.h"

CDataEndPoint::~CDataEndPoint() {
    // The table is emptied first, so a look-up made during the loop finds nothing.
    for (const auto& entry : std::exchange(connections_, {})) entry.second->PrepareDestruction();
}

void CDataEndPoint::AddConnection(const std::shared_ptr<CDataConnection>& connection) {
    FC_LOG(8, "Collections", "CDataEndPoint::AddConnection( '" << connection->GetToken() << "' )");
    std::unique_lock lock{mutex_};
    const bool added = connections_.try_emplace(connection->GetToken(), connection).second;
    lock.unlock();
    if (!added) FC_LOG(4, "Collections", "CDataEndPoint::AddConnection(): Duplicate connection");
}

void CDataEndPoint::RemoveConnection(DataToken token) {
    std::unique_lock lock{mutex_};
    // The extracted node keeps its reference until this method returns, past PrepareDestruction.
    const auto entry = connections_.extract(token);
    lock.unlock();
    if (entry) entry.mapped()->PrepareDestruction();
}

void CDataEndPoint::RemoveConnection(const std::shared_ptr<CDataConnection>& connection) {
    RemoveConnection(connection->GetToken());
}

bool CDataEndPoint::HasConnection(DataToken token) const {
    const std::lock_guard lock{mutex_};
    return connections_.contains(token);
}

std::shared_ptr<CDataConnection> CDataEndPoint::LookupConnection(DataToken token) const {
    const std::lock_guard lock{mutex_};
    const auto entry = connections_.find(token);
    return entry == connections_.end() ? nullptr : entry->second;
}
