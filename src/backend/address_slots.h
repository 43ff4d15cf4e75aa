#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace backend {

// Open connections counted by client address, so that one address cannot take them all: at
// most perAddress each and total together. A newcomer who finds no free slot takes one that
// can give way (an idle connection) from the address holding the most, or its own longest
// waiting one when its address is full; never from an address holding fewer than it would.
class AddressSlots {
public:
    using Id = quint64;
    struct Caps {
        int total = 0;
        int perAddress = 0;
    };
    // How readily a slot gives way: 0 never (at work), higher first; the longest at a rank first.
    using Rank = int;

    struct Admission {
        bool admitted = false;
        std::optional<Id> evict;  // to free before taking the slot
    };
    Admission admit(const QString& address, Caps caps) const;

    Id take(const QString& address, Rank rank);
    void setRank(Id id, Rank rank);
    void release(Id id);

    int count(const QString& address) const { return perAddress_.value(address); }
    int total() const { return int(slots_.size()); }

private:
    struct Slot {
        QString address;
        Rank rank = 0;
        quint64 since = 0;  // when it took its rank, in calls
    };
    std::optional<Id> yielding(const QString& address) const;

    QHash<Id, Slot> slots_;
    QHash<QString, int> perAddress_;
    Id nextId_ = 1;
    quint64 tick_ = 0;
};

}  // namespace backend
