/*
 * Keeps count of the slots each address holds and decides, once a cap is reached, whether a
 * newcomer gets in and whose slot must go for it. Admission only names that slot and changes
 * nothing; the table, the counts per address and the tick that orders slots by age change in take,
 * setRank and release.
 */
#include "backend/address_slots.h"

namespace backend {

namespace {
// The higher rank yields first, then the older: at equal rank, since 4 goes before since 9.
bool yieldsBefore(AddressSlots::Rank rank, quint64 since, AddressSlots::Rank otherRank, quint64 otherSince) {
    return rank > otherRank || (rank == otherRank && since < otherSince);
}
}  // namespace

std::optional<AddressSlots::Id> AddressSlots::yielding(const QString& address) const {
    std::optional<Id> best;
    const Slot* bestSlot = nullptr;
    for (auto it = slots_.cbegin(); it != slots_.cend(); ++it) {
        const Slot& s = it.value();
        // A slot of rank 0 or less never yields.
        if (s.rank <= 0 || s.address != address) continue;
        if (!bestSlot || yieldsBefore(s.rank, s.since, bestSlot->rank, bestSlot->since)) {
            best = it.key();
            bestSlot = &s;
        }
    }
    return best;
}

AddressSlots::Admission AddressSlots::admit(const QString& address, Caps caps) const {
    const int mine = count(address);
    if (mine >= caps.perAddress) {
        // At its own cap an address can only replace one of its own slots, even with room left in
        // total.
        const std::optional<Id> own = yielding(address);
        return {own.has_value(), own};
    }
    if (total() < caps.total) return {true, std::nullopt};
    // The fullest address with a slot to give, if it holds more than the newcomer: a newcomer
    // never pushes out an address as small as itself. One pass: this runs on every accept.
    std::optional<Id> victim;
    const Slot* victimSlot = nullptr;
    for (auto it = slots_.cbegin(); it != slots_.cend(); ++it) {
        const Slot& s = it.value();
        if (s.rank <= 0 || s.address == address) continue;
        const int held = count(s.address);
        // A newcomer holding 2 can displace an address holding 3, not one holding 2.
        if (held <= mine) continue;
        const int victimHeld = victimSlot ? count(victimSlot->address) : 0;
        if (!victimSlot || held > victimHeld ||
            (held == victimHeld && yieldsBefore(s.rank, s.since, victimSlot->rank, victimSlot->since))) {
            victim = it.key();
            victimSlot = &s;
        }
    }
    return {victim.has_value(), victim};
}

AddressSlots::Id AddressSlots::take(const QString& address, Rank rank) {
    const Id id = nextId_++;
    slots_.insert(id, Slot{address, rank, ++tick_});
    ++perAddress_[address];
    return id;
}

void AddressSlots::setRank(Id id, Rank rank) {
    auto it = slots_.find(id);
    // An unchanged rank keeps its age; a changed one makes the slot the youngest of its new rank.
    if (it == slots_.end() || it->rank == rank) return;
    it->rank = rank;
    it->since = ++tick_;
}

void AddressSlots::release(Id id) {
    auto it = slots_.find(id);
    // Ids are not reused, so releasing one twice does nothing.
    if (it == slots_.end()) return;
    auto count = perAddress_.find(it->address);
    if (--count.value() <= 0) perAddress_.erase(count);
    slots_.erase(it);
}

}  // namespace backend
