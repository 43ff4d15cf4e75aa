/*
 * Converts products between the database's loosely typed maps and the Produit value, and answers
 * barcode and expiry questions about it. fromJson gives each key to a reader: some throw a
 * RecordError, others turn an unusable value into a default or none, and fromSnapshot catches that
 * error per document. toJson goes the other way but leaves out details whose switch is off, so a
 * round trip does not keep everything. The expiry tests rely on LotProduit for parsing and for
 * today's midnight.
 */
#include "catalogue/produit.h"

#include "catalogue/barcode_integrity.h"
#include "catalogue/lot_produit.h"
#include "catalogue/produit_livraison.h"
#include "catalogue/readings.h"
#include "session/cadeau_role.h"
#include "foundation/record_fields.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace K = ProduitKeys;

namespace {
Q_LOGGING_CATEGORY(lcProduit, "dorvik.catalogue.produit")

docdb::Array arrayOr(const docdb::Map& map, const QString& key) {
    // A missing or null list reads as empty, but a value of another kind throws with the key's
    // name, so damage is not mistaken for an empty list.
    const docdb::Value v = map.value(key);
    if (v.isNull()) return {};
    if (!v.isArray()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return v.toArray();
}

int clampedWhole(const docdb::Value& v, int lo, int hi, int fallback) {
    // A value that gives no whole number takes the fallback, while one out of range moves to the
    // nearest bound. Clamping happens in 64 bits, before the cast, so a large number cannot wrap
    // around in an int.
    const auto n = readings::wholeByText(v);
    if (!n) return fallback;
    return int(std::clamp<qint64>(*n, lo, hi));
}

// Adding the zone offset expresses the wall clock as milliseconds, so two local midnights stay
// whole days apart even when the clocks change between them.
qint64 localWallMs(const QDateTime& dt) { return dt.toMSecsSinceEpoch() + qint64(dt.offsetFromUtc()) * 1000; }
}  // namespace

qint64 Produit::parseStock(const docdb::Value& value) {
    qint64 n = 0;
    if (value.isInt()) {
        n = value.toInt();
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        // Converting a double that does not fit a qint64 is undefined, so non-finite and very
        // large values become 0 first. Otherwise the fraction is dropped: 7.9 gives 7.
        n = std::isfinite(d) && std::fabs(d) < 9.0e15 ? qint64(std::trunc(d)) : 0;
    } else if (const auto text = records::textForm(value)) {
        bool ok = false;
        // The whole text must be a decimal integer: " 12 " gives 12, but "7.5" gives 0, although
        // the number 7.5 gives 7.
        n = text->trimmed().toLongLong(&ok, 10);
        if (!ok) n = 0;
    }
    // A negative stock, such as -3, reads as 0 whichever kind of value it came from.
    return std::max<qint64>(n, 0);
}

docdb::Array Produit::parseCodeBarres(const docdb::Value& value) {
    // List elements keep their kind here; barcodesContain converts them to text when it compares.
    // A lone value becomes a list of one trimmed text, and a blank one gives an empty list rather
    // than a blank code.
    if (value.isArray()) return value.toArray();
    const auto text = records::textForm(value);
    if (!text || text->trimmed().isEmpty()) return {};
    return docdb::Array{docdb::Value(text->trimmed())};
}

bool Produit::barcodesContain(const docdb::Array& list, const QString& code) {
    // Two codes match when they share at least one equivalence key, so their texts need not be
    // equal. A code without keys matches nothing, and list elements that have no text form are
    // passed over.
    const QStringList wanted = BarcodeIntegrity::keys(code);
    if (wanted.isEmpty()) return false;
    for (const docdb::Value& element : list) {
        const auto text = records::textForm(element);
        if (!text) continue;
        for (const QString& k : BarcodeIntegrity::keys(*text))
            if (wanted.contains(k)) return true;
    }
    return false;
}

std::optional<QDateTime> Produit::parsePromoFin(const docdb::Value& value) {
    if (value.isNull()) return std::nullopt;
    if (value.isTimestamp()) return value.toDateTime().toLocalTime();
    const auto text = readings::trimmedOrNone(value);
    if (!text) return std::nullopt;
    // A text ending in Z is read as UTC and one without an offset as local time; both are then
    // returned in local time, as timestamps are.
    const QDateTime dt = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!dt.isValid()) return std::nullopt;
    return dt.toLocalTime();
}

std::optional<QString> Produit::serializePromoFin(const std::optional<QDateTime>& at) {
    if (!at || !at->isValid()) return std::nullopt;
    // Written in UTC so that the instant survives a change of device zone: 20:00 at UTC+2 becomes
    // 18:00 with a Z, which parsePromoFin turns back into local time.
    return at->toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QString> Produit::parseRoleCadeau(const docdb::Value& value) {
    const QString t = CadeauRole::parse(value);
    // The role parser reports no role as an empty text; the record holds that as none.
    return t.isEmpty() ? std::nullopt : std::optional(t);
}

std::optional<QString> Produit::parseAcompteType(const docdb::Value& value) {
    const QString t = readings::trimmedText(value);
    // Only these two kinds pass. A new kind must be added here, or fromJson will drop it.
    if (t == QLatin1String("percent") || t == QLatin1String("fixed")) return t;
    return std::nullopt;
}

// fromJson also reads prixPromoVitrine through this, so a change here affects promotional prices
// too.
std::optional<qint64> Produit::parseAcompteValeur(const docdb::Value& value) { return readings::positiveWhole(value); }

// Also used by fromJson for prochainePeremption and promoBadgeVitrine. It does not check that an
// expiry text is a date; the expiry methods find that out when they parse it.
std::optional<QString> Produit::parseDelaiLivraison(const docdb::Value& value) { return readings::trimmedOrNone(value); }

QStringList Produit::parseImagesVitrine(const docdb::Value& value, const QString& mainImage) {
    QStringList out;
    // The marker is looked for anywhere in the address, so a placeholder picture does not count as
    // a storefront one.
    const auto usable = [](const QString& t) { return !t.isEmpty() && !t.contains(ProduitDefaults::placeholderMarker); };
    if (value.isArray()) {
        for (const docdb::Value& e : value.toArray()) {
            if (e.isNull()) continue;
            const QString t = readings::trimmedText(e);
            if (usable(t) && !out.contains(t)) out.append(t);
        }
    }
    // The main picture stands in only when the list gave nothing usable; it is not added to a list
    // that has pictures.
    if (out.isEmpty() && usable(mainImage.trimmed())) out.append(mainImage.trimmed());
    // The cut comes after blanks, placeholders and repeats are gone, so none of them uses up a
    // place.
    if (out.size() > ProduitDefaults::maxImagesVitrine) out = out.mid(0, ProduitDefaults::maxImagesVitrine);
    return out;
}

Produit Produit::fromJson(const QString& id, const docdb::Map& map) {
    Produit p;
    p.id = id;
    p.nom = records::requiredText(map, K::nom);
    p.suivreStock = records::boolOr(map, K::suivreStock, false);
    p.suivrePeremption = records::isExactlyTrue(map, K::suivrePeremption);
    p.sendSms = records::boolOr(map, K::sendSms, true);
    p.includePrice = records::boolOr(map, K::includePrice, true);
    p.prixVente = readings::wholeByTextOr(map.value(K::prixVente), 0);
    if (map.contains(K::prixVenteEnLigne)) p.prixVenteEnLigne = readings::wholeByText(map.value(K::prixVenteEnLigne));
    p.prixAchat = readings::wholeByTextOr(map.value(K::prixAchat), 0);
    p.categorie = records::optionalMap(map, K::categorie).value_or(docdb::Map());
    p.description = records::optionalText(map, K::description);
    p.image = records::textOr(map, K::image, ProduitDefaults::placeholderImage);
    p.conditionnements = arrayOr(map, K::conditionnements);
    p.codeBarres = parseCodeBarres(map.value(K::codeBarres));
    p.searchTerme = arrayOr(map, K::searchTerme);
    p.stock = parseStock(map.value(K::stock));
    p.stockDefaut = parseStock(map.value(K::stockDefaut));
    p.passageCuisine = records::boolOr(map, K::passageCuisine, false);
    p.tva = records::boolOr(map, K::tva, false);
    p.seuilCritique = readings::wholeByText(map.value(K::seuilCritique));
    p.prixGros = readings::wholeByText(map.value(K::prixGros));
    p.seuilGros = readings::wholeByText(map.value(K::seuilGros));
    p.publieEnLigne = records::boolOr(map, K::publieEnLigne, false);
    p.ordreVitrine = readings::wholeByTextOr(map.value(K::ordreVitrine), 0);
    p.tarifAuPoids = records::boolOr(map, K::tarifAuPoids, false);
    p.optionsVitrine = ProduitOptionVitrine::parseList(map.value(K::optionsVitrine));
    p.variantesVitrine = ProduitVarianteVitrine::parseList(map.value(K::variantesVitrine));
    p.suivreStockVariantesVitrine = records::isExactlyTrue(map, K::suivreStockVariantesVitrine);
    // The main picture is taken from the raw map, not from p.image, so a missing one arrives as an
    // empty text instead of the default placeholder.
    p.imagesVitrine = parseImagesVitrine(map.value(K::imagesVitrine), records::textForm(map.value(K::image)).value_or(QString()));
    p.delaiLivraison = parseDelaiLivraison(map.value(K::delaiLivraison));
    p.prochainePeremption = parseDelaiLivraison(map.value(K::prochainePeremption));
    p.paiementTrancheActif = records::isExactlyTrue(map, K::paiementTrancheActif);
    p.acompteType = parseAcompteType(map.value(K::acompteType));
    p.acompteValeur = parseAcompteValeur(map.value(K::acompteValeur));
    p.promoVitrineActif = records::isExactlyTrue(map, K::promoVitrineActif);
    p.prixPromoVitrine = parseAcompteValeur(map.value(K::prixPromoVitrine));
    p.promoBadgeVitrine = parseDelaiLivraison(map.value(K::promoBadgeVitrine));
    p.promoFinVitrine = parsePromoFin(map.value(K::promoFinVitrine));
    p.roleCadeau = parseRoleCadeau(map.value(K::roleCadeau));
    p.typeLivraison = ProduitLivraison::normalizeType(map.value(K::typeLivraison));
    p.modeLivraisonDigital = ProduitLivraison::normalizeMode(map.value(K::modeLivraisonDigital));
    p.assetsDigitaux = ProduitLivraison::parseAssets(map.value(K::assetsDigitaux));
    // A stored 0 becomes 1 and 5000 becomes 100, while an unreadable value takes the default.
    p.digitalMaxDownloads = clampedWhole(map.value(K::digitalMaxDownloads), 1, 100, ProduitDefaults::digitalMaxDownloads);
    p.digitalExpirationJours =
        clampedWhole(map.value(K::digitalExpirationJours), 1, 3650, ProduitDefaults::digitalExpirationJours);
    p.digitalWatermark = records::isExactlyTrue(map, K::digitalWatermark);
    p.formation = ProduitLivraison::parseFormation(map.value(K::formation));
    p.cleConfig = ProduitLivraison::parseCleConfig(map.value(K::cleConfig));
    return p;
}

std::vector<Produit> Produit::fromSnapshot(const docdb::QuerySnapshot& snapshot) {
    std::vector<Produit> out;
    out.reserve(snapshot.docs().size());
    for (const docdb::DocumentSnapshot& doc : snapshot.docs()) {
        try {
            // Only a RecordError skips a document; another exception ends the loop and loses the
            // whole result. The list can therefore be shorter than the snapshot.
            out.push_back(fromJson(doc.id(), doc.data()));
        } catch (const records::RecordError& e) {
            qCWarning(lcProduit) << "skipped unreadable product" << doc.id() << "field" << e.field();
        }
    }
    return out;
}

docdb::Map Produit::toJson() const {
    // An absent number is written as an explicit null, so the three keys using this are present in
    // the map, unlike prixVenteEnLigne, which is left out when absent.
    const auto opt = [](const std::optional<qint64>& v) { return v ? docdb::Value(*v) : docdb::Value(); };
    docdb::Map m;
    m.insert(K::id, id);
    m.insert(K::nom, nom);
    m.insert(K::suivreStock, suivreStock);
    m.insert(K::suivrePeremption, suivrePeremption);
    m.insert(K::sendSms, sendSms);
    m.insert(K::includePrice, includePrice);
    m.insert(K::prixVente, prixVente);
    if (prixVenteEnLigne) m.insert(K::prixVenteEnLigne, *prixVenteEnLigne);
    m.insert(K::prixAchat, prixAchat);
    m.insert(K::categorie, categorie);
    m.insert(K::description, records::nullable(description));
    m.insert(K::image, image);
    m.insert(K::conditionnements, conditionnements);
    m.insert(K::codeBarres, codeBarres);
    m.insert(K::searchTerme, searchTerme);
    m.insert(K::stock, stock);
    m.insert(K::stockDefaut, stockDefaut);
    m.insert(K::passageCuisine, passageCuisine);
    m.insert(K::tva, tva);
    m.insert(K::seuilCritique, opt(seuilCritique));
    m.insert(K::prixGros, opt(prixGros));
    m.insert(K::seuilGros, opt(seuilGros));
    m.insert(K::publieEnLigne, publieEnLigne);
    m.insert(K::ordreVitrine, ordreVitrine);
    m.insert(K::tarifAuPoids, tarifAuPoids);
    // An empty list leaves its key out, so the resulting map does not by itself say that a list
    // was emptied.
    if (!optionsVitrine.empty()) {
        docdb::Array a;
        for (const auto& o : optionsVitrine) a.push_back(docdb::Value(o.toJson()));
        m.insert(K::optionsVitrine, a);
    }
    if (!variantesVitrine.empty()) {
        docdb::Array a;
        for (const auto& v : variantesVitrine) a.push_back(docdb::Value(v.toJson()));
        m.insert(K::variantesVitrine, a);
    }
    m.insert(K::suivreStockVariantesVitrine, suivreStockVariantesVitrine);
    // fromJson fills an empty list from the main picture, so a record with only image "a.jpg"
    // comes back out with "a.jpg" in its storefront list as well.
    if (!imagesVitrine.isEmpty()) {
        docdb::Array a;
        for (const QString& s : imagesVitrine) a.push_back(docdb::Value(s));
        m.insert(K::imagesVitrine, a);
    }
    if (delaiLivraison && !delaiLivraison->trimmed().isEmpty()) m.insert(K::delaiLivraison, delaiLivraison->trimmed());
    if (prochainePeremption && !prochainePeremption->trimmed().isEmpty())
        m.insert(K::prochainePeremption, prochainePeremption->trimmed());
    m.insert(K::paiementTrancheActif, paiementTrancheActif);
    // The switch itself is written in both states, but the deposit's type and value only while it
    // is on. The fields may still hold them when it is off, and they are then lost in the output.
    if (paiementTrancheActif) {
        if (acompteType) m.insert(K::acompteType, *acompteType);
        if (acompteValeur) m.insert(K::acompteValeur, *acompteValeur);
    }
    m.insert(K::promoVitrineActif, promoVitrineActif);
    if (promoVitrineActif) {
        if (prixPromoVitrine) m.insert(K::prixPromoVitrine, *prixPromoVitrine);
        if (promoBadgeVitrine && !promoBadgeVitrine->trimmed().isEmpty())
            m.insert(K::promoBadgeVitrine, promoBadgeVitrine->trimmed());
        // An end date that is unset or invalid yields no text, and the key is left out.
        if (const auto fin = serializePromoFin(promoFinVitrine)) m.insert(K::promoFinVitrine, *fin);
    }
    if (roleCadeau && !roleCadeau->isEmpty()) m.insert(K::roleCadeau, *roleCadeau);
    m.insert(K::typeLivraison, typeLivraison);
    // The delivery type decides: for a product that is not digital, the settings below are dropped
    // even if the fields hold values.
    if (isDigital()) {
        if (modeLivraisonDigital) m.insert(K::modeLivraisonDigital, *modeLivraisonDigital);
        if (!assetsDigitaux.empty()) {
            docdb::Array a;
            for (const auto& asset : assetsDigitaux) a.push_back(docdb::Value(asset));
            m.insert(K::assetsDigitaux, a);
        }
        m.insert(K::digitalMaxDownloads, digitalMaxDownloads);
        m.insert(K::digitalExpirationJours, digitalExpirationJours);
        m.insert(K::digitalWatermark, digitalWatermark);
        if (formation) m.insert(K::formation, *formation);
        if (cleConfig) m.insert(K::cleConfig, *cleConfig);
    }
    return m;
}

bool Produit::isDigital() const { return ProduitLivraison::isDigital(typeLivraison); }

bool Produit::isPeremptionExpired(const platform::Clock& clock) const {
    if (!suivreStock || !suivrePeremption) return false;
    const auto date = LotProduit::parseDate(prochainePeremption.value_or(QString()));
    // The comparison is strict, so the expiry day itself is not yet expired: on 2026-03-09, a date
    // of 2026-03-08 is expired and 2026-03-09 is not. A missing or unreadable date counts as not
    // expired.
    return date && *date < LotProduit::todayMidnight(clock);
}

bool Produit::isPeremptionExpiringSoon(const platform::Clock& clock) const {
    // Expired products are ruled out first, so a product is never both expired and expiring soon.
    if (!suivreStock || !suivrePeremption || isPeremptionExpired(clock)) return false;
    const auto date = LotProduit::parseDate(prochainePeremption.value_or(QString()));
    // The limit day is included, and today counts too. addDays moves by calendar days, so a clock
    // change does not shift the limit.
    return date && *date <= LotProduit::todayMidnight(clock).addDays(ProduitDefaults::peremptionAlertDays);
}

std::optional<qint64> Produit::daysUntilPeremption(const platform::Clock& clock) const {
    // The tracking switches are not consulted here, so a product can have a day count while both
    // tests above answer false.
    const auto date = LotProduit::parseDate(prochainePeremption.value_or(QString()));
    if (!date) return std::nullopt;
    // 86400000 is a day in milliseconds. From 2026-03-09, the date 2026-03-12 gives 3, 2026-03-07
    // gives -2 and the day itself gives 0; a remaining part of a day is dropped toward zero.
    return (localWallMs(*date) - localWallMs(LotProduit::todayMidnight(clock))) / 86400000;
}
