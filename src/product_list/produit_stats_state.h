#pragma once

#include "product_list/produit_statistiques.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class WriteGuardService;
namespace platform {
class Clock;
class Timer;
}  // namespace platform

// The product list's figures strip: the last figures loaded, whether a load runs, and when the
// figures were stored. A change of the filters abandons the running load; one load runs with
// the latest filters once they have been still for 250 ms, so quick typing ends on its own
// text's figures.
class ProduitStatsState : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 250;
    static constexpr qint64 kStaleSeconds = 300;
    using RequestOf = std::function<ProduitStatistiques::Request()>;

    ProduitStatsState(platform::Clock& clock, WriteGuardService& guard, RequestOf request, QObject* parent = nullptr);
    ~ProduitStatsState() override;

    const std::vector<ProduitFigure>& figures() const { return figures_; }
    bool loading() const { return loading_; }
    bool loaded() const { return loaded_; }
    const QDateTime& lastLoad() const { return lastLoad_; }

    // More than 300 seconds since the figures were stored (the page's creation at first).
    bool shouldRefresh() const;
    // At page start: a load when nothing is loaded yet or the figures are stale.
    void loadIfNeeded();
    // The figures are on their way (shown loading) before their load starts.
    void expect() { loading_ = true; }
    // The filters changed: a load 250 ms after the last change.
    void refresh();

signals:
    void changed();

private:
    void start();
    QCoro::Task<void> run(quint64 generation, ProduitStatistiques::Request request);

    platform::Clock& clock_;
    WriteGuardService& guard_;
    RequestOf request_;
    std::vector<ProduitFigure> figures_;
    bool loading_ = false;
    bool loaded_ = false;
    QDateTime lastLoad_;
    quint64 generation_ = 0;
    std::unique_ptr<platform::Timer> settle_;
};
