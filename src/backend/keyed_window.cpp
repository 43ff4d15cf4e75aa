#include "backend/keyed_window.h"

#include <algorithm>

namespace backend {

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

const std::deque<qint64>& KeyedWindow::live(const QString& key, qint64 now) {
    static const std::deque<qint64> none;
    const auto found = times_.find(key);
    if (found == times_.end()) return none;
    age(*found, now);
    return *found;
}

void KeyedWindow::add(const QString& key, qint64 now) {
    sweep(now);
    std::deque<qint64>& t = times_[key];
    age(t, now);
    t.push_back(now);
}

int KeyedWindow::secsUntil(qint64 at, qint64 now) { return int(std::max<qint64>(1, (at - now + 999) / 1000)); }

}  // namespace backend
