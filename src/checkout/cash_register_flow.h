#pragma once

// The cash-session checkpoint between a user and selling: the way into the selling screen, the
// shell's cash-session questions and the guard of every sale, all over one till. The
// application builds one and hands it to the shell's root navigator, the selling screen, the
// checkout and the free invoice.
#include "cash/cash_device.h"
#include "cash/cash_guard.h"
#include "shell/selling_entry.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class CashRegisterFlow : public SellingEntry, public CashGuard {
public:
    enum class Mode { Auto, Open, Close };
    // Where the cash of a payment on an earlier day's open order goes.
    enum class PriorOrderCashTarget { Today, OrderDate };

    // What the flow asks of the window, so that its decisions are tested without one.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        // The cash-register sheet in Open or Close mode; true when it ended with a successful
        // opening or closing. A sheet that is not dismissible ends only by its close button or a
        // success.
        virtual QCoro::Task<bool> showSheet(Boutique shop, Mode mode, bool dismissible) = 0;
        // The question for an order of an earlier day (its date already formatted); none when
        // cancelled or dismissed.
        virtual QCoro::Task<std::optional<PriorOrderCashTarget>> askPriorOrderCashTarget(QString orderDate) = 0;
    };

    // The sheets and questions go through presenter; every decision rests on device's mirror.
    CashRegisterFlow(CashDevice device, std::shared_ptr<Presenter> presenter);

    const CashDevice& device() const { return device_; }

    // Opens the selling screen once a session may be used (see ensureOpen).
    QCoro::Task<void> navigateToHome(Navigator& nav, Boutique shop, Options options = {}) override;
    bool haveOpenCashRegister(const QString& shopId) override;
    void openDailyCashRegister(const Boutique& shop, qint64 openingAmount) override;

    // True when a session may be used; false when the opening sheet ended without an opening.
    QCoro::Task<bool> ensureOpen(Boutique shop);
    // True exactly when the sheet ended with a successful opening or closing; always true for a
    // shop that does not manage cash (its session is opened silently, no sheet is shown).
    QCoro::Task<bool> show(Boutique shop, Mode mode);
    QCoro::Task<bool> guardSale(Boutique shop, bool proformat = false) override;
    // The order's ISO date and time, asked about in the presenter's dialog.
    QCoro::Task<std::optional<PriorOrderCashTarget>> askPriorOrderCashTarget(QString orderDateIso);

private:
    CashDevice device_;
    std::shared_ptr<Presenter> presenter_;
};
