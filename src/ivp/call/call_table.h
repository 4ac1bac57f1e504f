#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "ivp/frame.h"

struct ivp_processor_;

/// The calls of one endpoint, by local call number and by token. It owns none of them.
///
/// IVP thread only, but for reserving a number.
class ivp_processor_array {
public:
    /// Call numbers run from 1 to one below this.
    static constexpr std::uint16_t kSize = 10000;

    /// Numbers start at one taken from the wall clock, so that a restart seldom repeats the last ones.
    ivp_processor_array();

    /// The next free number, or 0. It comes up again only after all the others have. Any thread.
    std::uint16_t reserve_nextAvailableCallNumber();

    /// False when the call's number is taken or out of range.
    bool Add(ivp_processor_& call);
    void Remove(const ivp_processor_& call);

    /// Gives the call its peer's token, which an older call thereby loses for routing.
    void AssignToken(ivp_processor_& call, ConnectionToken token);

    ivp_processor_* get_processor_at(std::uint16_t callNumber) const;
    ivp_processor_* find_ivp_processor_from_token(ConnectionToken token) const;

    /// All the calls, by ascending number.
    std::vector<ivp_processor_*> All() const;

    /// Calls that were made for a stranger's frame and have not been accepted, oldest first. Kept by the router.
    std::vector<ivp_processor_*> provisional;

private:
    void DropToken(const ivp_processor_& call);

    std::mutex mutex_;  ///< Guards `next_`, and changes of `slots_`.
    std::uint16_t next_;
    std::vector<ivp_processor_*> slots_;
    std::map<ConnectionToken, ivp_processor_*> byToken_;
};
