/*
 * Picks the one filter the database query carries and tests orders on the device against the rest.
 * serverFilter() chooses by a fixed precedence, and matchesClientFilters() hands the same choice
 * to matches() as the test to skip, so a filter is left out only because the query asked it. The
 * snapshot overload copies the few fields the tests need into a small map and calls the map
 * overload, which keeps the rules in one place. matchesAllFilters() passes none, so nothing is
 * skipped.
 */
#include "orders/order_filters.h"

#include "foundation/device_helpers.h"
#include "foundation/record_fields.h"
#include "orders/commande.h"
#include "orders/commande_readings.h"

#include <QVarLengthArray>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;
using S = OrderFilters::Server;

// The order of these lines is the precedence. With both terme and client set the result is terme,
// and client is left to matches().
OrderFilters::Server OrderFilters::serverFilter() const {
    if (!terme.isEmpty()) return S::terme;
    if (credit) return S::credit;
    if (remise) return S::remise;
    if (!produit.isEmpty()) return S::produit;
    if (!methode.isEmpty()) return S::methode;
    if (!client.isEmpty()) return S::client;
    if (!caissier.isEmpty()) return S::caissier;
    if (!statutExpedition.isEmpty()) return S::statutExpedition;
    if (!statutPressing.isEmpty()) return S::statutPressing;
    // An unset optional and one holding false both fail this comparison and fall through. A wanted
    // false therefore never reaches the query and stays with the device-side test.
    if (commandeEnGros == true) return S::commandeEnGros;
    if (vitrine == true) return S::vitrine;
    return S::none;
}

// These three come first in serverFilter(), so setting one of them lifts the day limit whatever
// else is active.
bool OrderFilters::spansAllDays() const {
    const S s = serverFilter();
    return s == S::terme || s == S::credit || s == S::remise;
}

bool OrderFilters::hasClientSideOrderFilters() const {
    int active = 0;
    for (const bool on : {!terme.isEmpty(), credit, remise, !produit.isEmpty(), !methode.isEmpty(), !client.isEmpty(),
                          !caissier.isEmpty(), !statutExpedition.isEmpty(), !statutPressing.isEmpty()})
        active += on ? 1 : 0;
    if (commandeEnGros == true) ++active;
    if (vitrine == true) ++active;
    // The query carries one filter, so a second one needs the device. methode alone counts 1 and
    // gives false; methode with vitrine true counts 2 and gives true; vitrine false alone counts 0
    // but still gives true, as it cannot be sent.
    return active > 1 || commandeEnGros == false || vitrine == false;
}

namespace {

// A value that does not read as text becomes empty, which never equals an active status filter
// since those are not empty.
QString textOf(const Map& map, const QString& key) { return OrderReadings::looseText(map, key).value_or(QString()); }

bool listHolds(const Map& map, const QString& key, const QString& wanted) {
    const Value v = map.value(key);
    return v.isArray() && OrderReadings::textList(v.toArray()).contains(wanted);
}

QString copyId(const Map& map, const QString& key) {
    const Value v = map.value(key);
    return v.isMap() ? textOf(v.toMap(), K::id) : QString();
}

// As the table has it: the flag or the source, not the customer copy's flag.
bool isOnlineOrder(const Map& order) {
    return order.value(K::vitrine) == Value(true) || order.value(K::source) == Value(K::sourceStorefront);
}

}  // namespace

bool OrderFilters::matchesClientFilters(const Map& order, bool includeOpenRestaurantOrders) const {
    // An order that is not a pro-forma passes this rule, and so does a pro-forma marked as
    // restaurant.
    if (includeOpenRestaurantOrders && parseFirestoreBool(order.value(K::proFormat)) &&
        !parseFirestoreBool(order.value(K::restaurant)))
        return false;
    if (Commande::isCurrencyArchived(order)) return false;
    return matches(order, serverFilter());
}

bool OrderFilters::matchesClientFilters(const docdb::DocumentSnapshot& order, bool includeOpenRestaurantOrders) const {
    // What matches() and the two rules above read, for the filters that are on.
    QVarLengthArray<const QString*, 16> keys{&K::currencyArchiveId};
    // At most 15 keys can be gathered, the archive key included, so the list stays within its 16
    // inline places.
    const auto read = [&](bool on, std::initializer_list<const QString*> named) {
        if (on) keys.append(named.begin(), qsizetype(named.size()));
    };
    // These lines must name every field matches() and the rules above it read. A field left out
    // would look absent in the copy and the order would be judged wrongly.
    read(includeOpenRestaurantOrders, {&K::proFormat, &K::restaurant});
    read(!terme.isEmpty(), {&K::searchTerme});
    read(credit, {&K::credit});
    read(remise, {&K::reduction});
    read(!produit.isEmpty(), {&K::produits});
    read(!methode.isEmpty(), {&K::methodes});
    read(!client.isEmpty(), {&K::client});
    read(!caissier.isEmpty(), {&K::caissier});
    read(!statutExpedition.isEmpty(), {&K::statutExpedition});
    read(!statutPressing.isEmpty(), {&K::statutPressing});
    // has_value() and not "is true": a wanted false is tested as well and needs its field.
    read(commandeEnGros.has_value(), {&K::commandeEnGros});
    // isOnlineOrder() accepts either field, so both are read; with the flag alone, an order known
    // only by its source would count as not online.
    read(vitrine.has_value(), {&K::vitrine, &K::source});
    Value scratch;
    Map tested;  // most orders hold none of them: an empty map, nothing allocated
    // scratch is reused for the next key, so each value found is copied into the map before the
    // loop goes on.
    for (const QString* key : keys)
        if (const Value* v = order.field(*key, scratch)) tested.appendUnique(*key, Value(*v));
    return matchesClientFilters(tested, includeOpenRestaurantOrders);
}

bool OrderFilters::matchesAllFilters(const Map& order) const { return matches(order, S::none); }

bool OrderFilters::matches(const Map& order, Server server) const {
    // Passes when the filter is off, when the query already asked it, or when the order holds it,
    // in that order, so fields are read only for tests that count. The vitrine line stands outside
    // it and is tested whenever it is set.
    const auto check = [&](S which, bool active, const auto& holds) { return !active || which == server || holds(); };
    // The term is lower-cased as queryKey() does. A credit or a discount must be above zero. For
    // commandeEnGros, anything but a stored true counts as false, so a wanted false also keeps
    // orders without the flag.
    return check(S::terme, !terme.isEmpty(), [&] { return listHolds(order, K::searchTerme, terme.toLower()); }) &&
           check(S::credit, credit, [&] { return Commande::parseMoneyField(order.value(K::credit)) > 0; }) &&
           check(S::remise, remise, [&] { return Commande::parseMoneyField(order.value(K::reduction)) > 0; }) &&
           check(S::produit, !produit.isEmpty(), [&] { return listHolds(order, K::produits, produit); }) &&
           check(S::methode, !methode.isEmpty(), [&] { return listHolds(order, K::methodes, methode); }) &&
           check(S::client, !client.isEmpty(), [&] { return copyId(order, K::client) == client; }) &&
           check(S::caissier, !caissier.isEmpty(), [&] { return copyId(order, K::caissier) == caissier; }) &&
           check(S::statutExpedition, !statutExpedition.isEmpty(),
                 [&] { return textOf(order, K::statutExpedition) == statutExpedition; }) &&
           check(S::statutPressing, !statutPressing.isEmpty(),
                 [&] { return textOf(order, K::statutPressing) == statutPressing; }) &&
           check(S::commandeEnGros, commandeEnGros.has_value(),
                 [&] { return (order.value(K::commandeEnGros) == Value(true)) == *commandeEnGros; }) &&
           (!vitrine || isOnlineOrder(order) == *vitrine);
}
