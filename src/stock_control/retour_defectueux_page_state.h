#pragma once

#include "docdb/value.h"
#include "orders/retour_defectueux.h"
#include "session/boutique.h"
#include "stock_control/retour_defectueux_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class RetourRapportModel;

// One shop's defective returns over a period without widgets: the load, the compensation
// filter narrowing the list, its three figures and the report it prints. The page only reads.
class RetourDefectueuxPageState : public QObject {
    Q_OBJECT
public:
    using Period = std::pair<QDateTime, QDateTime>;

    // Without a period: the first of the current month to today. Either way whole days, the
    // last one to 23:59:59.999.
    RetourDefectueuxPageState(RetourDefectueuxSources sources, Boutique shop, std::optional<Period> initial, QObject* parent = nullptr);
    ~RetourDefectueuxPageState() override;

    // The route's "date_debut" and "date_fin" (ISO dates or date-times); none unless both read.
    static std::optional<Period> periodOf(const docdb::Map& args);
    static Period wholeDays(const QDate& first, const QDate& last);

    const Boutique& shop() const { return shop_; }
    const Period& period() const { return period_; }
    // Today on the area's clock: the last day the period picker offers.
    QDate today() const;
    QString periodText() const;
    // A new period reads again; the filter stays.
    QCoro::Task<void> setPeriod(QDate first, QDate last);
    QCoro::Task<void> load();

    bool loading() const { return loading_; }
    // The last load's failure; the list and figures keep the last successful load.
    const std::optional<QString>& error() const { return error_; }

    const std::optional<CompensationRetourDefectueux>& filter() const { return filter_; }
    // Narrows what is loaded, never reads again.
    void setFilter(std::optional<CompensationRetourDefectueux> filter);

    const std::vector<RetourDefectueux>& retours() const { return retours_; }
    const std::vector<RetourDefectueux>& filtered() const { return filtered_; }
    RetourRapportModel* model() const { return model_; }
    qint64 count() const { return qint64(filtered_.size()); }
    qint64 quantite() const;
    qint64 montant() const;
    QString montantText() const;

    // The tile's last line: the date, then the customer and the operator when named.
    static QString tileFooter(const RetourDefectueux& r);

    enum class PrintOutcome { empty, printed };
    // Nothing to print: empty, and the page says so. Otherwise the report of the filtered list;
    // a failure of the output is the caller's.
    QCoro::Task<PrintOutcome> print();

signals:
    void changed();

private:
    void refilter();

    RetourDefectueuxSources sources_;
    Boutique shop_;
    Period period_;
    std::optional<CompensationRetourDefectueux> filter_;
    std::vector<RetourDefectueux> retours_;
    std::vector<RetourDefectueux> filtered_;
    RetourRapportModel* model_;
    bool loading_ = true;
    std::optional<QString> error_;
    quint64 generation_ = 0;
};
