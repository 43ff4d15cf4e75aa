#pragma once

#include "mobile_money/boutique_djomy_overview.h"
#include "mobile_money/boutique_djomy_rows_model.h"
#include "mobile_money/boutique_djomy_service.h"
#include "mobile_money/djomy_status_group.h"
#include "session/boutique.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The shop's mobile-money payments screen without widgets: the back end's overview (or one
// built from the payment ledger when the back end cannot give one), the status filter and the
// rows of the payments it lets through; and the texts both mobile-money screens share.
class BoutiqueDjomyPageState : public QObject {
    Q_OBJECT
public:
    // Below it the bar's title drops the shop's name and the payouts button goes full width.
    static constexpr int kCompactWidth = 720;
    // From it the payments are a table, below it cards.
    static constexpr int kTableWidth = 800;

    BoutiqueDjomyPageState(BoutiqueDjomyService service, Boutique shop, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    const BoutiqueDjomyService& service() const { return service_; }
    QCoro::Task<void> load();
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<BoutiqueDjomyOverview>& overview() const { return overview_; }
    // The overview's currency, else the shop's.
    QString currency() const;

    // None: every payment; otherwise those of the group ("other" only under none).
    const std::optional<DjomyStatusGroup>& filter() const { return filter_; }
    void setFilter(std::optional<DjomyStatusGroup> group);
    std::vector<BoutiqueDjomyPayment> shownPayments() const;
    BoutiqueDjomyRowsModel* rows() const { return rows_; }

    QString title(int width) const;

    static QColor groupColor(DjomyStatusGroup group);
    // "boutique_djomy_status_" and the upper-cased status when translated, else the status.
    static QString statusLabel(const QString& status);
    static QString sourceLabel(const QString& source);
    // An ISO date-time in local time as DD/MM/YYYY HH:mm; empty when absent or unreadable.
    static QString formatDate(const std::optional<QString>& iso);
    // The chip texts of the filters, "all" first.
    static const QList<std::optional<DjomyStatusGroup>>& filters();
    static QString filterLabel(const std::optional<DjomyStatusGroup>& group);
    static bool passes(const std::optional<DjomyStatusGroup>& filter, const QString& status);
    // A failure's text: the back end's message, else the error's own.
    static QString failureText(std::exception_ptr e);

signals:
    void changed();

private:
    void fillRows();

    BoutiqueDjomyService service_;
    Boutique shop_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<BoutiqueDjomyOverview> overview_;
    std::optional<DjomyStatusGroup> filter_;
    BoutiqueDjomyRowsModel* rows_;
    int loads_ = 0;
};
