#pragma once

#include "customer_display/display_services.h"
#include "printing/tickets/printing_services.h"
#include "selling/selling_types.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The services of other areas the selling screen calls, given to its state by the
// application's wiring (a test gives its own).

// The checkout's pieces: the cash-register flow, the keypad, the quick payment modal and the
// payment entry. The checkout screen itself is opened through the navigator (CheckoutScreen).
struct CheckoutPorts {
    std::function<QCoro::Task<bool>(Boutique shop)> ensureOpen;
    std::function<QCoro::Task<bool>(Boutique shop, bool proformat)> guardSale;
    // The app bar pill's cash-register sheet: the opening or the closing by the session's state.
    std::function<QCoro::Task<bool>(Boutique shop)> showCashSheet;
    std::function<QCoro::Task<std::optional<SellingPriorCashTarget>>(QDateTime orderDate)> askSellingPriorCashTarget;
    // The typed whole number (money: in the currency's stored unit), 0 when dismissed.
    std::function<QCoro::Task<qint64>(QString title, bool money, QString currency)> keyPad;
    // Completes once the modal is gone.
    std::function<QCoro::Task<void>(PaymentModalRequest request, PaymentAction action)> showPaymentModal;
    std::function<docdb::Map(qint64 amount, QString methode, std::optional<QString> cheque)> buildPaiementEntry;
};

// The purchase SMS to a customer; the shop given is read from its own document.
using SellingSmsSender = std::function<QCoro::Task<void>(QString phone, Boutique shop, docdb::Map commande)>;

// Everything of other areas the selling screen's state is given. The displays are shared: the
// kitchen feed of a restaurant commit must outlive a screen the cashier has left.
struct SellingNeighbours {
    CheckoutPorts checkout;
    std::shared_ptr<PrintingServices> printing;
    std::shared_ptr<DisplayServices> displays;
    SellingSmsSender sms;
};
