/*
 * Gathers timed keystrokes into a run that Enter turns into a code, and offers a code to
 * subscribers from the highest id down.
 */
#include "catalogue/barcode_wedge.h"

bool BarcodeWedge::inTime() const { return clock_.nowMs() - lastAt_ < kMaxGapMs; }

bool BarcodeWedge::feedChar(QChar c) {
    // The gap must be tested before lastAt_ is overwritten below.
    const bool fresh = run_.isEmpty() || !inTime();
    if (fresh) run_.clear();
    run_.append(c);
    lastAt_ = clock_.nowMs();
    return fresh;
}

std::optional<QString> BarcodeWedge::feedEnter() {
    std::optional<QString> code;
    if (!run_.isEmpty() && inTime()) code = run_;
    run_.clear();
    return code;
}

int BarcodeWedge::subscribe(Subscriber subscriber) {
    // Ids only grow, so the map's order is the order of subscription, on which dispatch relies.
    const int id = nextId_++;
    subscribers_.emplace(id, std::move(subscriber));
    return id;
}

void BarcodeWedge::unsubscribe(int id) { subscribers_.erase(id); }

bool BarcodeWedge::dispatch(const QString& code) {
    // The newest screen first: it is the one most likely on top.
    for (auto it = subscribers_.rbegin(); it != subscribers_.rend(); ++it) {
        const Subscriber& s = it->second;
        // A missing canHandle counts as willing.
        if (s.canHandle && !s.canHandle()) continue;
        if (s.onScan) s.onScan(code);
        return true;
    }
    return false;
}

bool BarcodeWedge::anyCanHandle() const {
    for (const auto& [id, s] : subscribers_)
        if (!s.canHandle || s.canHandle()) return true;
    return false;
}
