/*
 * Picks the characteristic to print through and splits data into writes that fit the link.
 */
#include "printing/ble_link.h"

namespace BleWriting {

std::optional<int> choose(const QList<Candidate>& candidates) {
    std::optional<int> best;
    int bestScore = -1;
    for (int i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates.at(i);
        if (!c.write && !c.writeWithoutResponse) continue;
        // The weights rank strictly: a service match alone (4) beats the other two together (2 + 1
        // = 3).
        const int score = (c.service == printerService ? 4 : 0) + (c.characteristic == printerCharacteristic ? 2 : 0) +
                          (c.writeWithoutResponse ? 1 : 0);
        // On a tie the earlier candidate stays.
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

QCoro::Task<void> writeChunk(BleLink& link, QByteArray chunk) {
    // An MTU of 23 gives 20, so 50 bytes go as 20, 20 and 10. The floor of 1 keeps the loop
    // advancing.
    const int size = std::max(1, link.mtu() - attHeader);
    for (qsizetype at = 0; at < chunk.size(); at += size) {
        auto task = link.write(chunk.mid(at, size));
        co_await task;
    }
}

}  // namespace BleWriting
