#pragma once

#include "mobile_money/boutique_djomy_overview.h"
#include "mobile_money/boutique_djomy_rows_model.h"
#include "mobile_money/boutique_djomy_service.h"
#include "mobile_money/djomy_status_group.h"
#include "session/boutique.h"

#include <QObject>
#include <QString>

#include <optional>

// What the shop's two mobile-money screens (payments, payouts) hold alike: the shop and the
// service, the overview of the latest load or its error, the status filter and the rows it lets
// through. Each screen reads its own lists; a load started later wins over one still running.
class BoutiqueDjomyScreenState : public QObject {
    Q_OBJECT
public:
    BoutiqueDjomyScreenState(BoutiqueDjomyService service, Boutique shop, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    const BoutiqueDjomyService& service() const { return service_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<BoutiqueDjomyOverview>& overview() const { return overview_; }
    // The overview's currency, else the shop's.
    QString currency() const;

    // None: every row; otherwise those of the group ("other" only under none).
    const std::optional<DjomyStatusGroup>& filter() const { return filter_; }
    void setFilter(std::optional<DjomyStatusGroup> group);
    BoutiqueDjomyRowsModel* rows() const { return rows_; }

signals:
    void changed();

protected:
    // Starts a load: its number, or none without a shop (the error is then shown).
    std::optional<int> beginLoad();
    // Whether a later load was started since load number mine.
    bool superseded(int mine) const { return mine != loads_; }
    // Ends a load with what it read; the error shows only without an overview.
    void finishLoad(std::optional<BoutiqueDjomyOverview> overview, std::optional<QString> error);
    virtual void fillRows() = 0;

    BoutiqueDjomyService service_;
    Boutique shop_;
    std::optional<BoutiqueDjomyOverview> overview_;
    std::optional<DjomyStatusGroup> filter_;
    BoutiqueDjomyRowsModel* rows_;

private:
    bool loading_ = true;
    std::optional<QString> error_;
    int loads_ = 0;
};
