#pragma once

#include "mobile_money/boutique_djomy_screen_state.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The shop's mobile-money payments screen without widgets: the back end's overview (or one
// built from the payment ledger when the back end cannot give one), the status filter and the
// rows of the payments it lets through; and the texts both mobile-money screens share.
class BoutiqueDjomyPageState : public BoutiqueDjomyScreenState {
    Q_OBJECT
public:
    // Below it the bar's title drops the shop's name and the payouts button goes full width.
    static constexpr int kCompactWidth = 720;
    // From it the payments are a table, below it cards.
    static constexpr int kTableWidth = 800;

    BoutiqueDjomyPageState(BoutiqueDjomyService service, Boutique shop, QObject* parent = nullptr);

    QCoro::Task<void> load();
    std::vector<BoutiqueDjomyPayment> shownPayments() const;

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

private:
    void fillRows() override;
};
