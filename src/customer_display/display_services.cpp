/*
 * Gives the base class its quiet answers and maps an opening's result to a translation key. An
 * override replaces just the calls it supports; the others return empty values or do nothing, so
 * screens can call them without asking which displays exist. The two opening calls are still
 * coroutines here, but finish without waiting for anything.
 */
#include "customer_display/display_services.h"

void DisplayServices::publishCart(const Boutique&, bool, const QList<Panier>&, qint64, qint64) {}
void DisplayServices::showThankYou(const Boutique&, qint64, const QString&) {}
QCoro::Task<std::optional<CustomerDisplayOpenResult>> DisplayServices::openOnLaunch(Boutique) {
    co_return std::nullopt;  // no second screen
}
QCoro::Task<CustomerDisplayOpenResult> DisplayServices::open(Boutique) {
    co_return CustomerDisplayOpenResult::noSecondScreen;
}
bool DisplayServices::extraScreen() const { return false; }
// The listener is dropped, not stored: extraScreen is constant here, so there is no change to
// tell, and removing id 0 does nothing.
int DisplayServices::onExtraScreenChanged(std::function<void()>) { return 0; }
void DisplayServices::removeExtraScreenListener(int) {}
void DisplayServices::ensureRemoteSync(const Boutique&) {}
std::vector<docdb::Map> DisplayServices::readyTicketsSince(qint64) { return {}; }
void DisplayServices::syncFromCommande(const Boutique&, const Commande&) {}
std::optional<docdb::Map> DisplayServices::readState() { return std::nullopt; }
std::optional<QString> DisplayServices::statusForCommande(const QString&) { return std::nullopt; }

std::optional<QString> customerDisplayOpenMessage(CustomerDisplayOpenResult result) {
    switch (result) {
    case CustomerDisplayOpenResult::opened: return QStringLiteral("customer_display_window_launched");
    case CustomerDisplayOpenResult::alreadyOpen: return QStringLiteral("customer_display_already_open");
    case CustomerDisplayOpenResult::failed: return QStringLiteral("customer_display_window_failed");
    case CustomerDisplayOpenResult::noSecondScreen: return QStringLiteral("customer_display_android_no_display");
    case CustomerDisplayOpenResult::cancelled: return std::nullopt;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point here when one is added.
    return std::nullopt;
}
