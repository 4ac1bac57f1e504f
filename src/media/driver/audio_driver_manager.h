/// The registry through which an audio device layer finds the media processor of each call.
///
/// IVP thread only. A derived manager whose device threads look entries up adds its own lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "ivp/frame.h"

struct direct_ap_;

/// One registered call. Its address stays the same for as long as it is registered.
struct IVPConnectionEntry {
    /// Token 0 is no call: such an entry keeps none of the other values, and is removable.
    IVPConnectionEntry(ConnectionToken callToken, direct_ap_* callProcessor, int callChannel, void* callUserData);

    const ConnectionToken token;
    direct_ap_* const processor;  ///< Not owned.
    const int channel;
    void* const userData;
    std::atomic<bool> removable;  ///< Deregistration has begun.
};

/// Entries in the order of their registration.
class IVPConnectionEntryList {
public:
    /// False for null, and for a token that the list already has.
    bool AddConnectionEntry(std::unique_ptr<IVPConnectionEntry> entry);

    /// Takes the entry out and hands it over; null when there is none.
    std::unique_ptr<IVPConnectionEntry> RemoveConnectionEntry(ConnectionToken token);

    IVPConnectionEntry* GetConnectionEntry(ConnectionToken token) const;

    std::size_t Size() const { return entries_.size(); }

private:
    std::vector<std::unique_ptr<IVPConnectionEntry>> entries_;
};

/// Outlives every call registered with it.
///
/// Deregistration has two phases, so that a device layer can finish with a media processor before it is destroyed.
/// This base never touches a processor, and does all its work in the first.
class IVPMediaAudioDriverManager {
public:
    virtual ~IVPMediaAudioDriverManager() = default;

    /// False for a null processor, and for a token that is already registered.
    virtual bool RegisterIvpConnection(ConnectionToken token, direct_ap_* processor, int channel, void* userData);

    /// False when the token is not registered.
    virtual bool InitDeregisterIvpConnection(ConnectionToken token, int channel);

    /// Whether the call's media processor may now be destroyed. Asked again until it is.
    virtual bool FinishDeregisterIvpConnection(ConnectionToken /*token*/) { return true; }

protected:
    IVPConnectionEntryList& Connections() { return connections_; }
    const IVPConnectionEntryList& Connections() const { return connections_; }

private:
    IVPConnectionEntryList connections_;
};
