/*
 * Supplies the selling screen with default checkout, printing, display and SMS services, and holds
 * whichever ones are installed in their place. The accessors under SellingServices look in a
 * function-local static and fill it when it is empty, so a setter given an empty value brings the
 * default back on the next access. References from checkout() and printing() point at what is
 * installed at that moment and should not be kept across a set call; sharedDisplays() gives its
 * caller a share of the ownership instead.
 */
#include "selling/selling_neighbours.h"

#include "cash/caisse.h"
#include "clock/clock.h"
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "sale/payment_helpers.h"
#include "session/sms_message.h"


namespace {

// False means that nothing was opened here. For a shop without caisse a register is opened only if
// none is open yet, and the answer is true either way.
QCoro::Task<bool> standInEnsureOpen(Boutique shop) {
    if (shop.caisse) co_return false;  // the opening sheet belongs to the checkout
    if (!Caisse::haveOpenCashRegister(shop.id)) co_await Caisse::openDailyCashRegister(shop, 0);
    co_return true;
}

QCoro::Task<bool> standInGuardSale(Boutique shop, bool proformat) {
    if (!shop.caisse || proformat || Caisse::haveOpenCashRegister(shop.id)) co_return true;
    co_return co_await SellingServices::checkout().ensureOpen(shop);
}

QCoro::Task<std::optional<SellingPriorCashTarget>> standInPriorTarget(QDateTime) { co_return std::nullopt; }
QCoro::Task<qint64> standInKeyPad(QString, bool, QString) { co_return 0; }
QCoro::Task<void> standInPaymentModal(PaymentModalRequest, PaymentAction) { co_return; }
QCoro::Task<std::optional<CheckoutResult>> standInCheckout(CheckoutArgs) { co_return std::nullopt; }

std::optional<CheckoutPorts>& installedCheckout() {
    static std::optional<CheckoutPorts> p;
    return p;
}
std::shared_ptr<PrintingServices>& installedPrinting() {
    static std::shared_ptr<PrintingServices> p;
    return p;
}
std::shared_ptr<DisplayServices>& installedDisplays() {
    static std::shared_ptr<DisplayServices> p;
    return p;
}

}  // namespace

CheckoutPorts CheckoutPorts::standIn() {
    CheckoutPorts p;
    p.ensureOpen = standInEnsureOpen;
    p.guardSale = standInGuardSale;
    p.askSellingPriorCashTarget = standInPriorTarget;
    p.keyPad = standInKeyPad;
    p.showPaymentModal = standInPaymentModal;
    // The port takes the amount first while the helper takes the method first. The entry's time is
    // read from the platform clock when the entry is built, not when the ports are.
    p.buildPaiementEntry = [](qint64 amount, QString methode, std::optional<QString> cheque) {
        return PaymentHelpers::buildPaiementEntry(methode, amount, platform::clock().now(), cheque);
    };
    p.openCheckout = standInCheckout;
    return p;
}

QCoro::Task<void> PrintingServices::printAfterSale(Boutique, Commande, PrinterAutoPrintSettings) { co_return; }
QCoro::Task<void> PrintingServices::printKitchenOnDraft(Boutique, Commande) { co_return; }
QCoro::Task<void> PrintingServices::printPOSReceipt(Commande, bool) { co_return; }
// Tests only that something is stored under the printer key; the stored value is not read.
bool PrintingServices::hasCaisse() { return platform::KeyValueStore::instance().hasData(LocalKeys::printer); }
QCoro::Task<void> PrintingServices::generateInvoicePdf(Commande, bool) { co_return; }

// Keeps the number of lines rather than the lines themselves, so an entry does not follow later
// changes to the cart.
void DisplayServices::publishCart(const Boutique&, bool venteEnGros, const QList<Panier>& lines, qint64 reduction,
                                  qint64 total) {
    published.push_back({venteEnGros, int(lines.size()), reduction, total});
}
void DisplayServices::showThankYou(const Boutique&, qint64 amount, const QString& numero) {
    thankYous.emplace_back(amount, numero);
}
QCoro::Task<std::optional<CustomerDisplayOpenResult>> DisplayServices::openOnLaunch(Boutique) {
    co_return std::nullopt;  // no second screen
}
QCoro::Task<CustomerDisplayOpenResult> DisplayServices::open(Boutique) {
    co_return CustomerDisplayOpenResult::noSecondScreen;
}
void DisplayServices::ensureRemoteSync(const Boutique&) {}
// Strictly later than ms: with ms at 1000, a ticket updated at 1000 is left out and one at 1001 is
// returned. Passing the last time seen therefore does not repeat that ticket.
std::vector<docdb::Map> DisplayServices::readyTicketsSince(qint64 ms) {
    std::vector<docdb::Map> out;
    for (const docdb::Map& t : readyTickets)
        if (t.value(QStringLiteral("status_updated_at")).toInt() > ms) out.push_back(t);
    return out;
}
// An order without an id yet is recorded by its number instead.
void DisplayServices::syncFromCommande(const Boutique&, const Commande& commande) {
    kitchenSyncs.push_back(commande.id.isEmpty() ? commande.numeroCommande : commande.id);
}

namespace SellingServices {

CheckoutPorts& checkout() {
    auto& p = installedCheckout();
    if (!p) p = CheckoutPorts::standIn();
    return *p;
}
void setCheckout(std::optional<CheckoutPorts> ports) { installedCheckout() = std::move(ports); }

PrintingServices& printing() {
    auto& p = installedPrinting();
    if (!p) p = std::make_shared<PrintingServices>();
    return *p;
}
void setPrinting(std::shared_ptr<PrintingServices> services) { installedPrinting() = std::move(services); }

DisplayServices& displays() { return *sharedDisplays(); }
// Returned by value, so a holder keeps these displays alive even after setDisplays() installs
// others.
std::shared_ptr<DisplayServices> sharedDisplays() {
    auto& p = installedDisplays();
    if (!p) p = std::make_shared<DisplayServices>();
    return p;
}
void setDisplays(std::shared_ptr<DisplayServices> services) { installedDisplays() = std::move(services); }

SmsSender& smsSender() {
    static SmsSender sender;
    if (!sender)
        sender = [](QString phone, Boutique shop, docdb::Map commande) -> QCoro::Task<void> {
            co_await sendMessage(phone, QString(), shop, commande);
        };
    return sender;
}
void setSmsSender(SmsSender sender) { smsSender() = std::move(sender); }

}  // namespace SellingServices
