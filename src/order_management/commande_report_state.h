#pragma once

#include "orders/commande_report_results.h"
#include "reports/sales_statistics_service.h"
#include "session/boutique.h"
#include "session/sms_message.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace platform {
class Clock;
}  // namespace platform
#include <vector>

class CommandePageState;

// Sends one text to the shop's staff; the application hands sendMessageTo, a test its own.
using DeliveryPlanSender = std::function<QCoro::Task<SmsSendResult>(QStringList phones, QString message, Boutique shop)>;

// The order screen's reports without widgets: which report actions the user gets, the orders
// of the period as the list shows them, the figures and documents made of them, and the
// delivery plan sent to the staff. The screen shows the wait overlay and toasts it signals.
class CommandeReportState : public QObject {
    Q_OBJECT
public:
    enum class Action { statistics, retourDefReport, print, exportPdf, stockHistory, printStockHistory, exportStockHistory };
    struct Entry {
        Action action;
        QString icon;
        QString title;                    // translation keys
        std::optional<QString> subtitle;
        bool closesSheet;                 // before it runs
    };
    // One order's lines in the delivery plan.
    struct DeliveryBlock {
        QString text;
        qint64 articles = 0;
    };

    CommandeReportState(CommandePageState& page, DeliveryPlanSender sms, QObject* parent = nullptr);

    // For the signed-in user and the shop, in the sheet's order.
    std::vector<Entry> actions() const;
    // The period as the screen shows it, today's date without one.
    QString periodLabel() const;
    // The query's documents that pass the list's own filters too: a report counts what the
    // list and its strip show.
    QCoro::Task<SalesStatisticsService::Snapshot> fetchOrdersSnapshot() const;

    // None after a failure, which is signalled.
    QCoro::Task<std::optional<SalesStatisticsResult>> statistics();
    QCoro::Task<std::optional<StockHistoryResult>> stockHistory();
    // download: shared as a file; otherwise printed.
    QCoro::Task<void> generateOrdersReport(bool download);
    QCoro::Task<void> generateStockHistory(bool download);

    // What the user confirms before the delivery plan goes; none without a period (nothing is
    // offered then).
    std::optional<QString> smsConfirmationText() const;
    // The period's undelivered orders, oldest first, to every user of the shop with a phone.
    QCoro::Task<void> sendCommandesSms();
    // None when the order's fields or lines do not read.
    static std::optional<DeliveryBlock> deliveryBlock(const QString& id, const docdb::Map& order, const QString& devise,
                                                      const platform::Clock& clock);

signals:
    void waitingChanged(bool shown);
    // Translated texts.
    void failed(const QString& title, const QString& message);
    void succeeded(const QString& title, const QString& message);

private:
    template <typename Result, typename Compute>
    QCoro::Task<std::optional<Result>> computeShown(Compute compute);
    template <typename Generate>
    QCoro::Task<void> generateShown(Generate generate);
    QString periodText() const;
    void fail(const QString& titleKey, const QString& message);

    CommandePageState& page_;
    DeliveryPlanSender sms_;
};
