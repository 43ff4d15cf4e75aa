#pragma once

#include "foundation/panier.h"
#include "orders/commande.h"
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

// The services of other areas the selling screen calls. Each has a stand-in here until its own
// area installs the real one (set...(nullptr) restores the stand-in).

// The checkout's pieces: the cash-register flow, the keypad, the quick payment modal, the
// payment entry and the checkout screen. The stand-in opens no sheet: a shop that manages cash
// is refused until the checkout installs its flow, a shop without cash opens today at 0.
struct CheckoutPorts {
    std::function<QCoro::Task<bool>(Boutique shop)> ensureOpen;
    std::function<QCoro::Task<bool>(Boutique shop, bool proformat)> guardSale;
    std::function<QCoro::Task<std::optional<SellingPriorCashTarget>>(QDateTime orderDate)> askSellingPriorCashTarget;
    // The typed whole number (money: in the currency's stored unit), 0 when dismissed.
    std::function<QCoro::Task<qint64>(QString title, bool money, QString currency)> keyPad;
    // Completes once the modal is gone.
    std::function<QCoro::Task<void>(PaymentModalRequest request, PaymentAction action)> showPaymentModal;
    std::function<docdb::Map(qint64 amount, QString methode, std::optional<QString> cheque)> buildPaiementEntry;
    // The checkout screen: a result after a saved sale, none when closed without one.
    std::function<QCoro::Task<std::optional<CheckoutResult>>(CheckoutArgs args)> openCheckout;

    static CheckoutPorts standIn();
};

// Receipts, kitchen tickets and A4 documents. The stand-in prints nothing; a receipt printer
// counts as configured when the legacy "printer" key is stored.
class PrintingServices {
public:
    virtual ~PrintingServices() = default;
    // Never fails.
    virtual QCoro::Task<void> printAfterSale(Boutique shop, Commande commande, PrinterAutoPrintSettings settings);
    virtual QCoro::Task<void> printKitchenOnDraft(Boutique shop, Commande commande);
    virtual QCoro::Task<void> printPOSReceipt(Commande commande, bool cuisineOnly);
    virtual bool hasCaisse();
    virtual QCoro::Task<void> generateInvoicePdf(Commande commande, bool download);
};

enum class CustomerDisplayOpenResult { opened, alreadyOpen, failed, noSecondScreen, cancelled };

// The customer display and the kitchen display. The stand-in records what it is told and
// opens nothing (no second screen); its ready tickets are the ones a test puts in.
class DisplayServices {
public:
    virtual ~DisplayServices() = default;
    virtual void publishCart(const Boutique& shop, bool venteEnGros, const QList<Panier>& lines, qint64 reduction,
                             qint64 total);
    virtual void showThankYou(const Boutique& shop, qint64 amount, const QString& numero);
    virtual QCoro::Task<std::optional<CustomerDisplayOpenResult>> openOnLaunch(Boutique shop);
    // Opens the customer display on a second screen when the cashier asks for it.
    virtual QCoro::Task<CustomerDisplayOpenResult> open(Boutique shop);
    virtual void ensureRemoteSync(const Boutique& shop);
    virtual std::vector<docdb::Map> readyTicketsSince(qint64 ms);
    virtual void syncFromCommande(const Boutique& shop, const Commande& commande);

    struct Published {
        bool venteEnGros = false;
        int lines = 0;
        qint64 reduction = 0;
        qint64 total = 0;
    };
    std::vector<Published> published;
    std::vector<std::pair<qint64, QString>> thankYous;
    std::vector<QString> kitchenSyncs;  // order ids
    std::vector<docdb::Map> readyTickets;  // {"id", "table", "numero", "status_updated_at"}
};

namespace SellingServices {
CheckoutPorts& checkout();
void setCheckout(std::optional<CheckoutPorts> ports);
PrintingServices& printing();
void setPrinting(std::shared_ptr<PrintingServices> services);
DisplayServices& displays();
// The same service, held by a caller that must outlive the screen that started it.
std::shared_ptr<DisplayServices> sharedDisplays();
void setDisplays(std::shared_ptr<DisplayServices> services);
// The purchase SMS to a customer; the shop given is read from its own document.
using SmsSender = std::function<QCoro::Task<void>(QString phone, Boutique shop, docdb::Map commande)>;
SmsSender& smsSender();
void setSmsSender(SmsSender sender);
}  // namespace SellingServices
