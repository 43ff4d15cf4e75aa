/*
 * Turns stored order documents into Commande objects and back, together with the payment entries
 * and customers they embed. fromJson reads the raw map field by field: amounts and flags fall back
 * to a default, while a structural value of the wrong kind throws and no order is returned. The
 * shop copy is kept twice, as the raw map that toJson writes and as the Boutique built from it at
 * the end. An embedded earlier version is read by the same fromJson, one level deeper. toJson
 * leaves out affecterStock and historique, so reading an order and writing it whole does not carry
 * them over. The remaining methods answer small questions from the raw map or from the loaded
 * fields.
 */
#include "orders/commande.h"

#include "clock/clock.h"
#include "foundation/device_helpers.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "orders/client_keys.h"
#include "orders/commande_readings.h"
#include "orders/customer.h"
#include "orders/paiement_entry.h"
#include "orders/paiement_keys.h"

#include <cmath>
#include <limits>

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

// The stored kind decides the rounding: the number 1250.7 gives 1250, while the text " 1250.7 " is
// trimmed and gives 1251. Unreadable input gives 0, so a caller cannot tell a malformed amount
// from a real zero.
qint64 Commande::parseMoneyField(const Value& value) {
    if (value.isNull()) return 0;
    if (value.isInt()) return value.toInt();
    double d = 0;
    bool truncate = true;
    if (value.isDouble()) {
        d = value.toDouble();
    } else {
        const std::optional<QString> text = records::textForm(value);
        if (!text) return 0;
        const QString t = text->trimmed();
        bool ok = false;
        const qint64 whole = t.toLongLong(&ok);
        if (ok) return whole;
        d = t.toDouble(&ok);
        if (!ok) return 0;
        truncate = false;
    }
    // Beyond 2^63 there is no amount to give: read it as malformed.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
    // The bound of 9.2e18 lies just under 2^63 (about 9.223e18), so both roundings fit in a
    // qint64. NaN and the infinities have already returned 0.
    return truncate ? Money::truncate(d) : Money::roundHalfAwayFromZero(d);
}

// A missing or odd payment field does not reject the entry: the id becomes empty and the amount 0.
PaiementEntry PaiementEntry::fromJson(const Map& map) {
    PaiementEntry e;
    e.id = records::textForm(map.value(PaiementKeys::id)).value_or(QString());
    e.montant = Commande::parseMoneyField(map.value(PaiementKeys::montant));
    const Value date = map.value(PaiementKeys::datePaiement);
    // Any other kind leaves datePaiement as the entry was constructed, so code that sorts or
    // prints payments must allow for an entry without a date.
    if (date.isTimestamp()) e.datePaiement = date.toDateTime();
    e.retourDefectueux = refundsDefectiveReturn(map);
    return e;
}

// Accepts the three stored forms of a yes: the boolean, a number equal to 1, and the exact text
// "true". The texts "True" and "1" count as no, as does a missing key.
bool PaiementEntry::refundsDefectiveReturn(const Map& map) {
    const Value retour = map.value(PaiementKeys::retourDefectueux);
    return (retour.isBool() && retour.toBool()) || (retour.isNumber() && retour.toDouble() == 1) ||
           (retour.isString() && retour.toString() == QStringLiteral("true"));
}

// The id comes from the caller, and an "id" inside the map is not consulted. A missing name
// becomes an empty string, while the other texts stay unset, so "no phone" can be told from an
// empty one.
Customer Customer::fromJson(const QString& id, const Map& map) {
    using OrderReadings::looseText;
    Customer c;
    c.id = id;
    c.nom = looseText(map, ClientKeys::nom).value_or(QString());
    c.telephone = looseText(map, ClientKeys::telephone);
    c.telephoneDestinataire = looseText(map, ClientKeys::telephoneDestinataire);
    c.nomDestinataire = looseText(map, ClientKeys::nomDestinataire);
    c.adresse = looseText(map, ClientKeys::adresse);
    c.carteReduction = Commande::parseMoneyField(map.value(ClientKeys::carteReduction));
    c.soldeCompte = Commande::parseMoneyField(map.value(ClientKeys::soldeCompte));
    return c;
}

// Writes all eight keys whether or not they are set. The other names in ClientKeys, such as
// "vitrine" and "mode_retrait", are not among them, so replacing an embedded customer with this
// map drops them.
Map Customer::toJson() const {
    return Map{{ClientKeys::id, id},
               {ClientKeys::nom, nom},
               {ClientKeys::telephone, records::nullable(telephone)},
               {ClientKeys::telephoneDestinataire, records::nullable(telephoneDestinataire)},
               {ClientKeys::nomDestinataire, records::nullable(nomDestinataire)},
               {ClientKeys::adresse, records::nullable(adresse)},
               {ClientKeys::carteReduction, carteReduction},
               {ClientKeys::soldeCompte, soldeCompte}};
}

Commande Commande::fromJson(const QString& id, const Map& map, const platform::Clock& clock) {
    // The copy has to be non-const: that selects the overload below, whereas passing map on would
    // call this one again without end. A date filled in for an undated order stays in the copy and
    // the caller's map is untouched.
    Map copy = map;
    return fromJson(id, copy, clock);
}

Commande Commande::fromJson(const QString& id, Map& map, const platform::Clock& clock) {
    using namespace OrderReadings;
    const auto money = [&](const QString& key) { return parseMoneyField(map.value(key)); };
    // Only rappel and affecterStock pass true as their fallback; the other flags fall back to
    // false.
    const auto flag = [&](const QString& key, bool fallback = false) {
        return parseFirestoreBool(map.value(key), fallback);
    };

    Commande c;
    c.id = id;
    c.ordre = records::intOr(map, K::ordre, 0);
    c.numeroCommande = records::textOr(map, K::numeroCommande, QString());
    c.montantTotal = money(K::montantTotal);
    c.montantPayer = money(K::montantPayer);
    c.reduction = money(K::reduction);
    c.credit = money(K::credit);
    c.pourboire = money(K::pourboire);
    c.montantRembourseSavStored = money(K::montantRembourseSav);

    const Value date = map.value(K::dateCommande);
    if (date.isNull()) {
        c.dateCommande = clock.now();
        // The chosen moment is put back into the caller's map, so a second read of the same map
        // gives the same date instead of a later now.
        map.insert(K::dateCommande, Value(c.dateCommande));
    } else if (date.isTimestamp()) {
        c.dateCommande = date.toDateTime();
    } else {
        throw records::RecordError(records::ErrorKeys::invalidField, K::dateCommande);
    }
    c.dateOnly = money(K::dateOnly);
    c.lignes = strictList(map, K::lignes);
    c.paiements = strictList(map, K::paiements);
    c.methodes = textList(strictList(map, K::methodes));
    c.client = records::optionalMap(map, K::client);
    c.caissier = mapOrEmpty(map, K::caissier);
    c.boutiqueMap = mapOrEmpty(map, K::boutique);
    c.table = records::optionalMap(map, K::table);
    c.serveur = records::optionalMap(map, K::serveur);
    c.proFormat = flag(K::proFormat);
    c.restaurant = flag(K::restaurant);
    c.produitIds = textList(strictList(map, K::produits));
    c.montantTva = money(K::montantTva);
    // Presence of the key decides, not its value: an order with a total of 5000 and no TTC key
    // reads 5000, while a stored TTC of 0 stays 0. The HT follows the same rule, so montantTotal
    // must be read before both.
    c.montantTtc = map.has(K::montantTtc) ? money(K::montantTtc) : c.montantTotal;
    c.montantHt = map.has(K::montantHt) ? money(K::montantHt) : c.montantTotal;
    c.freeForm = flag(K::freeForm);
    // A value that is not text is ignored here, unlike the optionalText fields below.
    if (const docdb::Value o = map.value(K::origine); o.isString()) c.origine = o.toString();
    c.rappel = flag(K::rappel, true);
    c.dateRappel = timestampOrNull(map, K::dateRappel);
    c.paysProvenance = records::optionalText(map, K::paysProvenance);
    c.paysDestination = records::optionalText(map, K::paysDestination);
    c.referenceSuivi = records::optionalText(map, K::referenceSuivi);
    c.statutExpedition = records::optionalText(map, K::statutExpedition);
    c.smsExpeditionStatut = looseText(map, K::smsExpeditionStatut);
    c.statutPressing = looseText(map, K::statutPressing);
    c.smsPressingStatut = looseText(map, K::smsPressingStatut);
    c.dateRecuperationPrevue = timestampOrNull(map, K::dateRecuperationPrevue);
    c.statutFulfillment = looseText(map, K::statutFulfillment);
    c.smsFulfillmentStatut = looseText(map, K::smsFulfillmentStatut);
    c.storefrontTrackingToken = looseText(map, K::storefrontTrackingToken);
    c.storefrontTrackingUrl = looseText(map, K::storefrontTrackingUrl);
    c.storefrontTrackingShortUrl = looseText(map, K::storefrontTrackingShortUrl);
    c.paymentStatus = looseText(map, K::paymentStatus);
    // Works from the raw map because the storefront mark may sit in the embedded customer or in
    // the source, not only in the order's own flag.
    c.vitrine = isVitrineData(map);
    c.source = looseText(map, K::source).value_or(QString());
    const Value poids = map.value(K::poidsTotalKg);
    if (poids.isNumber()) c.poidsTotalKg = poids.toDouble();
    else if (!poids.isNull()) throw records::RecordError(records::ErrorKeys::invalidField, K::poidsTotalKg);
    c.status = flag(K::status);
    c.reductionSource = records::optionalText(map, K::reductionSource);
    const Value terms = map.value(K::searchTerme);
    // A stored list is taken as it is, while a single text is expanded into terms. Any other kind
    // leaves the list empty.
    if (terms.isArray()) c.searchTerme = textList(terms.toArray());
    else if (terms.isString() && !terms.toString().isEmpty()) c.searchTerme = SearchTerms::setSearchParam(terms.toString(), true);
    c.commandeEnGros = flag(K::commandeEnGros);
    c.economieGros = money(K::economieGros);
    c.suivreLivraison = flag(K::suivreLivraison);
    c.dateLivraison = timestampOrNull(map, K::dateLivraison);
    c.livreurId = looseText(map, K::livreurId);
    c.livreurNom = looseText(map, K::livreurNom);
    c.livreurTelephone = looseText(map, K::livreurTelephone);
    c.livraisonEnAttenteLivreur = flag(K::livraisonEnAttenteLivreur);
    c.trashed = flag(K::trashed);
    c.affecterStock = flag(K::affecterStock, true);
    const Value historique = map.value(K::historique);
    if (historique.isMap()) {
        // Being const, this map selects the copying overload, so a date missing from the earlier
        // version is not written into it. The earlier version has no document id of its own to
        // pass, hence the one inside its map. A malformed earlier version throws and fails the
        // whole order.
        const Map before = historique.toMap();
        c.historique = std::make_shared<const Commande>(
            fromJson(records::textForm(before.value(K::id)).value_or(QString()), before, clock));
    }
    // Built from the map copy just read. Since toJson writes boutiqueMap, a change made only to
    // this Boutique is not stored.
    c.boutique = shopFromCopy(c.boutiqueMap);
    return c;
}

// The keys must match those fromJson reads, so a new field has to be added in both places.
Map Commande::toJson() const {
    using records::nullable;
    const auto stringList = [](const QStringList& list) {
        Array a;
        for (const QString& s : list) a.push_back(s);
        return Value(std::move(a));
    };
    const auto optionalMapValue = [](const std::optional<Map>& m) { return m ? Value(*m) : Value(); };
    Map m;
    m.insert(K::ordre, ordre);
    m.insert(K::id, id);
    m.insert(K::numeroCommande, numeroCommande);
    m.insert(K::montantTotal, montantTotal);
    m.insert(K::montantPayer, montantPayer);
    m.insert(K::reduction, reduction);
    m.insert(K::credit, credit);
    m.insert(K::pourboire, pourboire);
    // Writes the amount as it was read, not the result of the method montantRembourseSav.
    m.insert(K::montantRembourseSav, montantRembourseSavStored);
    m.insert(K::dateCommande, Value(dateCommande));
    m.insert(K::dateOnly, dateOnly);
    m.insert(K::lignes, lignes);
    m.insert(K::paiements, paiements);
    m.insert(K::methodes, stringList(methodes));
    m.insert(K::client, optionalMapValue(client));
    m.insert(K::caissier, caissier);
    m.insert(K::boutique, boutiqueMap);
    m.insert(K::table, optionalMapValue(table));
    m.insert(K::serveur, optionalMapValue(serveur));
    m.insert(K::proFormat, proFormat);
    m.insert(K::restaurant, restaurant);
    m.insert(K::produits, stringList(produitIds));
    m.insert(K::montantTva, montantTva);
    m.insert(K::montantTtc, montantTtc);
    m.insert(K::montantHt, montantHt);
    m.insert(K::freeForm, freeForm);
    // Left out when empty, so an order without an origin does not gain the key.
    if (!origine.isEmpty()) m.insert(K::origine, origine);
    m.insert(K::rappel, rappel);
    m.insert(K::dateRappel, dateRappel);
    m.insert(K::paysProvenance, nullable(paysProvenance));
    m.insert(K::paysDestination, nullable(paysDestination));
    m.insert(K::referenceSuivi, nullable(referenceSuivi));
    m.insert(K::statutExpedition, nullable(statutExpedition));
    m.insert(K::smsExpeditionStatut, nullable(smsExpeditionStatut));
    m.insert(K::statutPressing, nullable(statutPressing));
    m.insert(K::smsPressingStatut, nullable(smsPressingStatut));
    m.insert(K::dateRecuperationPrevue, dateRecuperationPrevue);
    m.insert(K::statutFulfillment, nullable(statutFulfillment));
    m.insert(K::smsFulfillmentStatut, nullable(smsFulfillmentStatut));
    m.insert(K::storefrontTrackingToken, nullable(storefrontTrackingToken));
    m.insert(K::storefrontTrackingUrl, nullable(storefrontTrackingUrl));
    m.insert(K::storefrontTrackingShortUrl, nullable(storefrontTrackingShortUrl));
    m.insert(K::paymentStatus, nullable(paymentStatus));
    m.insert(K::vitrine, vitrine);
    if (!source.isEmpty()) m.insert(K::source, source);
    m.insert(K::poidsTotalKg, poidsTotalKg ? Value(*poidsTotalKg) : Value());
    m.insert(K::status, status);
    m.insert(K::reductionSource, nullable(reductionSource));
    m.insert(K::searchTerme, stringList(searchTerme));
    m.insert(K::commandeEnGros, commandeEnGros);
    m.insert(K::economieGros, economieGros);
    m.insert(K::suivreLivraison, suivreLivraison);
    m.insert(K::dateLivraison, dateLivraison);
    if (livreurId) m.insert(K::livreurId, *livreurId);
    if (livreurNom) m.insert(K::livreurNom, *livreurNom);
    if (livreurTelephone) m.insert(K::livreurTelephone, *livreurTelephone);
    m.insert(K::livraisonEnAttenteLivreur, livraisonEnAttenteLivreur);
    m.insert(K::trashed, trashed);
    return m;
}

// One sign is enough: the order's own flag, the storefront source, or the flag on the embedded
// customer. It takes the raw map, so it also serves data that has not been through fromJson.
bool Commande::isVitrineData(const Map& data) {
    if (parseFirestoreBool(data.value(K::vitrine))) return true;
    if (data.value(K::source) == Value(K::sourceStorefront)) return true;
    const Value client = data.value(K::client);
    return client.isMap() && parseFirestoreBool(client.toMap().value(K::vitrine));
}

// Only a non-empty text id counts; null, an empty text or a number means not archived.
bool Commande::isCurrencyArchived(const Map& data) {
    const Value v = data.value(K::currencyArchiveId);
    return v.isString() && !v.toString().isEmpty();
}

QString Commande::produits() const {
    // Indexed below in step with lignes, so it must hold one entry per line, including lines that
    // are no map.
    const std::vector<qint64> refunded = unitesRembourseesParLigne();
    QStringList parts;
    for (size_t i = 0; i < lignes.size(); ++i) {
        const Map line = lignes[i].isMap() ? lignes[i].toMap() : Map();
        const Value produit = line.value(K::produit);
        const QString nom = produit.isMap() ? records::textForm(produit.toMap().value(K::nom)).value_or(QString()) : QString();
        const Value quantite = line.value(K::quantite);
        // A quantity of 3 with 1 unit refunded shows 2, and the floor of 0 keeps a larger refund
        // from showing a negative count. Without a refund the stored quantity is shown in its own
        // form, because parseMoneyField would cut 1.5 down to 1.
        const QString shown = refunded[i] >= 1 ? QString::number(std::max<qint64>(0, parseMoneyField(quantite) - refunded[i]))
                                               : records::textForm(quantite).value_or(QString());
        parts << shown + QStringLiteral(" x ") + nom;
    }
    return parts.join(QStringLiteral(", "));
}

// An order without a customer and a customer without a name both give an empty string; test client
// itself to tell them apart.
QString Commande::clientName() const {
    if (!client) return {};
    return OrderReadings::looseText(*client, K::nom).value_or(QString());
}

bool Commande::isImmobilier() const { return origine == CommandeKeys::origineImmobilier; }
