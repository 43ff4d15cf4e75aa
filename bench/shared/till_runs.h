#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// The simulated tills of a load bench as processes, and what they say on their output.
namespace tillruns {

struct TillRun {
    QProcess process;
    QByteArray out;
    // Reads what the till said so far.
    void read() { out += process.readAllStandardOutput(); }
    bool said(const QByteArray& line) const { return out.startsWith(line + '\n') || out.contains('\n' + line + '\n'); }
};

// "sale <id> <start µs> <length µs> <commit µs> ok|refused", as a till says it.
struct SaleLine {
    QByteArray id;
    qint64 start = 0, lengthUs = 0, committed = 0;
    bool ok = false;
    static std::optional<SaleLine> of(const QByteArray& line) {
        if (!line.startsWith("sale ")) return std::nullopt;
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 6) return std::nullopt;
        return SaleLine{f[1], f[2].toLongLong(), f[3].toLongLong(), f[4].toLongLong(), f[5] == "ok"};
    }
};

// The tills of a deployment, read as they speak.
struct TillRuns {
    std::vector<std::unique_ptr<TillRun>> runs;

    // Reads the tills' lines until cond holds, within ms; false when it did not.
    template <typename Cond>
    bool pumpUntil(Cond&& cond, int ms) {
        QDeadlineTimer deadline(ms);
        while (!cond()) {
            if (deadline.hasExpired()) return false;
            for (auto& r : runs) {
                r->process.waitForReadyRead(1);
                r->read();
            }
        }
        return true;
    }
    template <typename Cond>
    void require(Cond&& cond, int ms, const char* what) {
        if (!pumpUntil(cond, ms)) throw std::runtime_error(what);
    }
    void pumpFor(int ms) { pumpUntil([] { return false; }, ms); }
    bool allSaid(const QByteArray& line) const {
        return std::all_of(runs.begin(), runs.end(), [&](const auto& r) { return r->said(line); });
    }
    void tellAll(const QByteArray& line) {
        for (auto& r : runs) r->process.write(line + '\n');
    }
    // Closes the tills' input and waits for them to end.
    void endTills() {
        for (auto& r : runs) r->process.closeWriteChannel();
        for (auto& r : runs)
            if (!r->process.waitForFinished(30'000)) r->process.kill();
    }
};

}  // namespace tillruns
