/*
 * Keeps calls in two indexes, an array by local call number and a map by token, without owning
 * them. Numbers are handed out in a circle, Add() fills the slot, and Remove() takes a call out of
 * both indexes. The mutex covers changes to the slots and the next number; look-ups do without it.
 */
#include "ivp/call/call_table.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "ivp/call/processor.h"

ivp_processor_array::ivp_processor_array()
    : next_(std::chrono::system_clock::now().time_since_epoch() / std::chrono::milliseconds{1} % kSize),
      slots_(kSize) {}

std::uint16_t ivp_processor_array::reserve_nextAvailableCallNumber() {
    const std::lock_guard lock{mutex_};
    // The number stays free until Add() takes it. 0 is skipped, since it tells the caller that the
    // table is full.
    for (int tried = 0; tried < kSize; ++tried) {
        const auto number = next_;
        next_ = (next_ + 1) % kSize;
        if (number != 0 && !slots_[number]) return number;
    }
    return 0;
}

bool ivp_processor_array::Add(ivp_processor_& call) {
    const std::lock_guard lock{mutex_};
    const auto number = call.localCallNumber;
    if (number == 0 || number >= kSize || slots_[number]) return false;
    slots_[number] = &call;
    return true;
}

void ivp_processor_array::Remove(const ivp_processor_& call) {
    DropToken(call);
    std::erase(provisional, &call);
    const std::lock_guard lock{mutex_};
    // A call that Add() refused must not clear the slot of the one that holds its number.
    if (slots_[call.localCallNumber] == &call) slots_[call.localCallNumber] = nullptr;
}

void ivp_processor_array::AssignToken(ivp_processor_& call, ConnectionToken token) {
    // Must come before the token is overwritten, since the old entry is found by it.
    DropToken(call);
    call.token = token;
    byToken_[token] = &call;
}

ivp_processor_* ivp_processor_array::get_processor_at(std::uint16_t callNumber) const {
    return callNumber < kSize ? slots_[callNumber] : nullptr;
}

ivp_processor_* ivp_processor_array::find_ivp_processor_from_token(ConnectionToken token) const {
    const auto entry = byToken_.find(token);
    return entry == byToken_.end() ? nullptr : entry->second;
}

std::vector<ivp_processor_*> ivp_processor_array::All() const {
    std::vector<ivp_processor_*> calls;
    std::remove_copy(slots_.begin(), slots_.end(), std::back_inserter(calls), nullptr);
    return calls;
}

void ivp_processor_array::DropToken(const ivp_processor_& call) {
    // The entry may have passed to another call since, and then it stays.
    if (find_ivp_processor_from_token(call.token) == &call) byToken_.erase(call.token);
}
