#pragma once

#include "orders/commande.h"
#include "orders/panier.h"
#include "selling/printer_auto_print_settings.h"
#include "selling/selling_types.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// Receipts, kitchen tickets and A4 documents.
class PrintingServices {
public:
    virtual ~PrintingServices() = default;
    // Never fails.
    virtual QCoro::Task<void> printAfterSale(Boutique shop, Commande commande, PrinterAutoPrintSettings settings) = 0;
    virtual QCoro::Task<void> printKitchenOnDraft(Boutique shop, Commande commande) = 0;
    virtual QCoro::Task<void> printPOSReceipt(Commande commande, bool cuisineOnly) = 0;
    // A receipt printer is configured.
    virtual bool hasCaisse() = 0;
    // The device's auto-print switches as stored now.
    virtual PrinterAutoPrintSettings autoPrintSettings() = 0;
    virtual QCoro::Task<void> generateInvoicePdf(Commande commande, bool download) = 0;
};

enum class CustomerDisplayOpenResult { opened, alreadyOpen, failed, noSecondScreen, cancelled };
// The translation key of what the cashier is told of an opening; none for a cancelled one.
std::optional<QString> customerDisplayOpenMessage(CustomerDisplayOpenResult result);

// The customer display and the kitchen display. What a display does not override is quiet: it
// shows nothing, opens nothing (no second screen) and has no ready tickets.
class DisplayServices {
public:
    virtual ~DisplayServices() = default;
    virtual void publishCart(const Boutique& shop, bool venteEnGros, const QList<Panier>& lines, qint64 reduction,
                             qint64 total);
    virtual void showThankYou(const Boutique& shop, qint64 amount, const QString& numero);
    virtual QCoro::Task<std::optional<CustomerDisplayOpenResult>> openOnLaunch(Boutique shop);
    // Opens the customer display on a second screen when the cashier asks for it.
    virtual QCoro::Task<CustomerDisplayOpenResult> open(Boutique shop);
    // More than one screen is connected: the selling screen offers the display's button.
    virtual bool extraScreen() const;
    // Told after extraScreen changed; the id removes the listener.
    virtual int onExtraScreenChanged(std::function<void()> listener);
    virtual void removeExtraScreenListener(int id);
    virtual void ensureRemoteSync(const Boutique& shop);
    // {"id", "table", "numero", "status_updated_at"} of the tickets made ready after ms.
    virtual std::vector<docdb::Map> readyTicketsSince(qint64 ms);
    virtual void syncFromCommande(const Boutique& shop, const Commande& commande);
    // The kitchen display's shared state as last written ("updatedAt" among its fields); none
    // when there is none to read.
    virtual std::optional<docdb::Map> readState();
    // "done" when every kitchen ticket of the order is done, "preparing" when one is being
    // prepared, else "pending"; none when the order has no kitchen ticket.
    virtual std::optional<QString> statusForCommande(const QString& commandeId);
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
