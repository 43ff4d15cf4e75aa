#pragma once

#include "cash/cash_device.h"
#include "expenses/depense.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <map>
#include <optional>
#include <utility>

// The expenses screen's figures of a period: the till's balance, the expenses with their part
// paid outside the till, and a small cache of the expenses total. Each refresh empties the cache
// and starts both reads; a result of an earlier refresh that arrives after a later one started is
// dropped, so the figures always belong to the last filters asked.
class DepenseFigures : public QObject {
    Q_OBJECT
public:
    using Period = std::pair<QDateTime, QDateTime>;
    static constexpr int kCacheSeconds = 300;

    struct Totals {
        qint64 total = 0;
        qint64 horsCaisse = 0;
    };

    DepenseFigures(CashDevice device, Boutique shop, QObject* parent = nullptr);

    // "depenses_jour_" + the start in ms, then "_" + each filter ("null" when none); the period's
    // end is not part of it.
    static QString cacheKey(const QDateTime& start, const DepenseFilters& f);

    void refresh(const Period& period, const DepenseFilters& filters);
    // The first loads of the screen, without emptying anything.
    void loadCash(const Period& period);
    void loadExpenses(const Period& period, const DepenseFilters& filters);
    // The cached totals while fresh, else one read of the period's movements.
    QCoro::Task<Totals> calculate(Period period, DepenseFilters filters);
    // An archive's figures, computed from its rows by the caller.
    void setArchiveTotals(Totals totals);
    void setShop(const Boutique& shop) { shop_ = shop; }

    qint64 totalCaisse() const { return totalCaisse_; }
    qint64 totalDepenses() const { return totals_.total; }
    qint64 totalHorsCaisse() const { return totals_.horsCaisse; }
    qint64 resultatNet() const { return totalCaisse_ - totals_.horsCaisse; }
    // The expenses text, none until the totals of the last refresh arrived.
    const std::optional<QString>& depensesText() const { return current_; }
    QString depensesOrLoading() const;
    QString resultatNetOrLoading() const;
    int generation() const { return generation_; }
    bool cached(const QString& key) const { return cache_.count(key + QStringLiteral("_int")) > 0; }

    // One type's movements of the period, not cancelled and with a type, summed; 0 on failure.
    QCoro::Task<qint64> typeTotal(TypeMouvementCash type, QString cashierId, std::pair<QDate, QDate> days, QString search) const;

signals:
    void changed();

private:
    static QCoro::Task<void> readCash(QPointer<DepenseFigures> self, Period period, int generation);
    static QCoro::Task<void> readExpenses(QPointer<DepenseFigures> self, Period period, DepenseFilters filters, int generation);

    CashDevice device_;
    Boutique shop_;
    std::map<QString, qint64> cache_;
    QDateTime cacheTime_;
    std::optional<QString> current_;
    qint64 totalCaisse_ = 0;
    Totals totals_;
    int generation_ = 0;
};
