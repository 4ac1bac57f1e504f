#pragma once

#include <list>
#include <memory>
#include <mutex>

#include "ivp/frame.h"

class IVPMediaAudioDriverManager;
struct direct_ap_;

/// Takes media processors through their registration with an audio driver manager, and keeps each alive for as long as
/// that manager may use it.
///
/// The driver manager knows a call by its token alone, which a restarted peer can give to a second call while the first
/// is still ending. The newer call then takes the place of the older as soon as the driver manager has let that go.
///
/// Any thread. The driver manager is called under this class's lock.
class AudioRegistry {
public:
    explicit AudioRegistry(IVPMediaAudioDriverManager& driverManager) : driverManager_(driverManager) {}

    // Follow each of these two with `Settle` until that is true.
    void Add(ConnectionToken token, std::shared_ptr<direct_ap_> processor);
    void Remove(const direct_ap_& processor);

    /// Moves the token's registrations on. True when none is left half done.
    bool Settle(ConnectionToken token);

    /// Deregisters everything, and never calls the driver manager again.
    void Close();

private:
    enum class Stage { Waiting, Registered, Leaving, Gone };

    struct Entry {
        ConnectionToken token;
        std::shared_ptr<direct_ap_> processor;
        Stage stage = Stage::Waiting;
    };

    void BeginToLeave(Entry& entry);
    void Advance(Entry& entry);

    IVPMediaAudioDriverManager& driverManager_;
    std::mutex mutex_;
    std::list<Entry> entries_;  ///< Oldest first.
    bool closed_ = false;
};
