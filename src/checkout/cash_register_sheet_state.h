#pragma once

#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "checkout/cash_register_flow.h"
#include "session/boutique.h"

#include <QObject>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class CaisseWatch;

// The cash-register sheet without widgets: opening with an amount, or closing the open
// session against the counted cash. The difference is shown only; nothing but the counted
// amount is stored.
class CashRegisterSheetState : public QObject {
    Q_OBJECT
public:
    // The close mode follows the live session of the device's user from the start.
    CashRegisterSheetState(CashDevice device, Boutique shop, CashRegisterFlow::Mode mode, QObject* parent = nullptr);
    ~CashRegisterSheetState() override;

    const Boutique& shop() const { return shop_; }
    CashRegisterFlow::Mode mode() const { return mode_; }
    bool busy() const { return busy_; }

    // The quick amounts of the opening, in the stored unit, and their texts.
    static const std::vector<qint64>& quickAmounts();
    QString moneyText(qint64 amount) const;

    // Close mode: the open session as last delivered (none before the first value).
    const std::optional<Caisse>& session() const { return session_; }
    qint64 transactionsTotal() const;
    qint64 expectedBalance() const;
    struct Variance {
        qint64 amount = 0;  // the absolute difference
        bool over = false;  // the count exceeds the expected balance
    };
    // The difference line for a count; none when the count matches.
    std::optional<Variance> variance(qint64 counted) const;

    // The amount a form value stands for: none 0, integers as they are, other numbers rounded
    // half away from zero, texts by their digits alone.
    static qint64 parseCashAmount(const QVariant& value);

    enum class Outcome { Done, Failed, Abandoned };
    // Abandoned when the sheet went away while the call ran: nothing more is shown.
    QCoro::Task<Outcome> submitOpen(QVariant montant);
    QCoro::Task<Outcome> submitClose(QVariant montant);
    // The sheet is going away: a running call's outcome is dropped.
    void abandon() { abandoned_ = true; }

signals:
    void sessionChanged();
    void busyChanged(bool busy);

private:
    void setBusy(bool on);
    CashDevice device_;
    Boutique shop_;
    CashRegisterFlow::Mode mode_;
    bool busy_ = false;
    bool abandoned_ = false;
    std::optional<Caisse> session_;
    std::unique_ptr<CaisseWatch> watch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
