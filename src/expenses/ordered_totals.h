/*
 * Adds amounts up by name: the vector holds names and sums in first-come order, and the hash gives
 * each name's position in it, so a lookup needs no scan.
 */
#pragma once

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

// Sums by name that keep the order in which each name first came; nothing is sorted.
class OrderedTotals {
public:
    void add(const QString& name, qint64 amount) {
        const auto it = index_.constFind(name);
        if (it == index_.constEnd()) {
            // The size before the append is the index the new entry gets, so this line has to come
            // first.
            index_.insert(name, entries_.size());
            entries_.emplace_back(name, amount);
        } else {
            entries_[*it].second += amount;
        }
    }
    // An unknown name reads as 0; contains() tells it from a name whose amounts sum to 0.
    qint64 value(const QString& name) const {
        const auto it = index_.constFind(name);
        return it == index_.constEnd() ? 0 : entries_[*it].second;
    }
    bool contains(const QString& name) const { return index_.contains(name); }
    bool empty() const { return entries_.empty(); }
    const std::vector<std::pair<QString, qint64>>& entries() const { return entries_; }

private:
    std::vector<std::pair<QString, qint64>> entries_;
    QHash<QString, size_t> index_;
};
