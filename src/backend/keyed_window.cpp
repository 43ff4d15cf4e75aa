/*
 * Counts events per key in a sliding window and keeps locks per key, each either in this object's
 * memory or, after shareIn, in the deployment's tables. Every operation first asks which of the
 * two holds the data, and the two follow the same limits of time. Nothing runs on a timer: old
 * entries go while others are read or added. The caller passes now each time, so all calls on one
 * object need the same clock.
 */
#include "backend/keyed_window.h"

#include "platform/server_state_db.h"

#include <algorithm>

namespace backend {

using platform::ServerStateDb;
using docdb::store::SqlEngine;

// Times counted in memory so far are dropped, not copied to the tables, so this belongs before the
// first add.
void KeyedWindow::shareIn(std::shared_ptr<ServerStateDb> db, QString name) {
    shared_ = std::move(db);
    name_ = std::move(name);
    times_.clear();
}

void KeyedWindow::forget(const QString& key) {
    if (!shared_) {
        times_.remove(key);
        return;
    }
    shared_->with([&](SqlEngine& e) {
        auto st = e.prepare(QStringLiteral("DELETE FROM server_events WHERE win = ?1 AND key = ?2"));
        st->bind(1, name_);
        st->bind(2, key);
        st->step();
    });
}

// Expects the times oldest first and stops at the first live one. With a window of 1000, a time of
// 5000 is live at 5999 and gone at 6000.
void KeyedWindow::age(std::deque<qint64>& t, qint64 now) const {
    while (!t.empty() && t.front() + windowMs_ <= now) t.pop_front();
}

void KeyedWindow::sweep(qint64 now) {
    if (times_.size() < kSweepAbove) return;
    for (auto it = times_.begin(); it != times_.end();) {
        age(*it, now);
        it = it->empty() ? times_.erase(it) : std::next(it);
    }
}

// The reference is for use at once: in shared mode the next call, for whichever key, refills
// read_, and in memory a later add or forget can change or remove the entry. freedAt takes the
// front of this list, so it may be called only for a key that has a live time.
const std::deque<qint64>& KeyedWindow::live(const QString& key, qint64 now) {
    static const std::deque<qint64> none;
    if (shared_) {
        read_.clear();
        shared_->with([&](SqlEngine& e) {
            auto st = e.prepare(QStringLiteral("SELECT at FROM server_events WHERE win = ?1 AND key = ?2 AND at > ?3 ORDER BY at"));
            st->bind(1, name_);
            st->bind(2, key);
            st->bind(3, now - windowMs_);
            while (st->step()) read_.push_back(st->integer(0));
        });
        return read_;
    }
    const auto found = times_.find(key);
    // Answering with the static empty list keeps a mere look from creating an entry for the key.
    if (found == times_.end()) return none;
    age(*found, now);
    return *found;
}

void KeyedWindow::add(const QString& key, qint64 now) {
    if (shared_) {
        // The times past the window go now and then, whoever's they were.
        const bool sweeping = now - sweptAt_ >= windowMs_ / 4 || now < sweptAt_;
        shared_->with([&](SqlEngine& e) {
            auto st = e.prepare(QStringLiteral("INSERT INTO server_events(win, key, at) VALUES (?1, ?2, ?3)"));
            st->bind(1, name_);
            st->bind(2, key);
            st->bind(3, now);
            st->step();
            if (!sweeping) return;
            // Takes the window's old rows for all keys, at most about every quarter window: 15 s
            // for one of 60 s. sweptAt_ starts at 0 and a clock set back also triggers it. The
            // bound is the exact complement of the one in live, so no counted row is lost.
            auto old = e.prepare(QStringLiteral("DELETE FROM server_events WHERE win = ?1 AND at <= ?2"));
            old->bind(1, name_);
            old->bind(2, now - windowMs_);
            old->step();
        });
        if (sweeping) sweptAt_ = now;
        return;
    }
    // Before the reference is taken, since the sweep may erase this very key.
    sweep(now);
    std::deque<qint64>& t = times_[key];
    age(t, now);
    t.push_back(now);
}

void KeyedLocks::shareIn(std::shared_ptr<ServerStateDb> db, QString name) {
    shared_ = std::move(db);
    name_ = std::move(name);
    locks_.clear();
}

std::optional<qint64> KeyedLocks::until(const QString& key, qint64 now) {
    if (shared_) {
        return shared_->with([&](SqlEngine& e) -> std::optional<qint64> {
            auto st = e.prepare(QStringLiteral("SELECT until FROM server_locks WHERE win = ?1 AND key = ?2 AND until > ?3"));
            st->bind(1, name_);
            st->bind(2, key);
            st->bind(3, now);
            if (!st->step()) return std::nullopt;
            return st->integer(0);
        });
    }
    const auto found = locks_.constFind(key);
    if (found == locks_.cend()) return std::nullopt;
    // A lock ends at its time, not after it: one until 5000 is off at 5000.
    if (*found > now) return *found;
    locks_.remove(key);
    return std::nullopt;
}

// A new lock replaces the key's old one, even when it ends sooner.
void KeyedLocks::lock(const QString& key, qint64 until, qint64 now) {
    if (shared_) {
        shared_->with([&](SqlEngine& e) {
            auto st = e.prepare(QStringLiteral("INSERT INTO server_locks(win, key, until) VALUES (?1, ?2, ?3)"
                                               " ON CONFLICT(win, key) DO UPDATE SET until = excluded.until"));
            st->bind(1, name_);
            st->bind(2, key);
            st->bind(3, until);
            st->step();
            auto spent = e.prepare(QStringLiteral("DELETE FROM server_locks WHERE win = ?1 AND until <= ?2"));
            spent->bind(1, name_);
            spent->bind(2, now);
            spent->step();
        });
        return;
    }
    // Spent locks of keys nobody asks about again are cleared only here, once the table has grown
    // to the threshold.
    if (locks_.size() >= KeyedWindow::kSweepAbove) locks_.removeIf([now](const auto& l) { return l.value() <= now; });
    locks_.insert(key, until);
}

void KeyedLocks::remove(const QString& key) {
    if (!shared_) {
        locks_.remove(key);
        return;
    }
    shared_->with([&](SqlEngine& e) {
        auto st = e.prepare(QStringLiteral("DELETE FROM server_locks WHERE win = ?1 AND key = ?2"));
        st->bind(1, name_);
        st->bind(2, key);
        st->step();
    });
}

// Rounds up, so that a client who waits this long does not come back early: 1500 ms gives 2, and a
// time already past gives 1.
int KeyedWindow::secsUntil(qint64 at, qint64 now) { return int(std::max<qint64>(1, (at - now + 999) / 1000)); }

}  // namespace backend
