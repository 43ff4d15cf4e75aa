#pragma once

// The cash-session checkpoint between a user and selling. It extends the shell's
// CashRegisterFlow: installing it puts the real flow behind the shell's navigateToHome and
// cash-session seam.
#include "cash/cash_device.h"
#include "shell/cash_register_flow.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace CashRegisterFlow {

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

// Installs the flow with its presenter and the till it acts on behind the shell's entry and
// cash-session seam; uninstall puts the shell's defaults back.
void install(std::shared_ptr<Presenter> presenter, CashDevice device);
void uninstall();

// True when a session may be used; false when the opening sheet ended without an opening.
QCoro::Task<bool> ensureOpen(Boutique shop);
// True exactly when the sheet ended with a successful opening or closing; always true for a
// shop that does not manage cash (its session is opened silently, no sheet is shown).
QCoro::Task<bool> show(Boutique shop, Mode mode);
// True when the sale may go on: a pro-forma, or a shop without cash management, passes.
QCoro::Task<bool> guardSale(Boutique shop, bool proformat = false);
// The order's ISO date and time, asked about in the presenter's dialog.
QCoro::Task<std::optional<PriorOrderCashTarget>> askPriorOrderCashTarget(QString orderDateIso);

}  // namespace CashRegisterFlow
