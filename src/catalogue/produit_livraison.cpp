/*
 * Turns loosely typed stored values into a product's delivery type, mode, files, course settings
 * and key settings. The parsers build new maps from the keys they know, so other keys are dropped
 * and the input stays untouched. Bad input does not throw here by design of the checks: it becomes
 * a default, an absent key, a skipped file or none.
 */
#include "catalogue/produit_livraison.h"

#include "catalogue/cle_config_keys.h"
#include "catalogue/formation_keys.h"
#include "catalogue/asset_digital_keys.h"
#include "catalogue/produit_keys.h"
#include "catalogue/readings.h"
#include "foundation/record_fields.h"

namespace ProduitLivraison {

namespace {
// A blank text leaves the key out, so readers need only test whether it is present.
void putTrimmed(docdb::Map& out, const docdb::Map& in, const QString& key) {
    const QString t = readings::trimmedText(in.value(key));
    if (!t.isEmpty()) out.insert(key, t);
}
void putPositive(docdb::Map& out, const docdb::Map& in, const QString& key) {
    if (const auto n = readings::positiveWhole(in.value(key))) out.insert(key, *n);
}
// Only a real boolean counts: the text "true" or the number 1 gives false.
bool exactlyTrue(const docdb::Map& m, const QString& key) {
    const docdb::Value v = m.value(key);
    return v.isBool() && v.toBool();
}
}  // namespace

bool isDigital(const QString& type) { return type == LivraisonTypes::digital; }

// The comparison is case-sensitive, so "Digital" becomes "physique".
QString normalizeType(const docdb::Value& value) {
    const QString t = readings::trimmedText(value);
    if (t == LivraisonTypes::digital || t == LivraisonTypes::service) return t;
    return LivraisonTypes::physique;
}

// Unlike the type, an unknown mode has no fallback, and the caller decides what none means.
std::optional<QString> normalizeMode(const docdb::Value& value) {
    const QString t = readings::trimmedText(value);
    if (t == QLatin1String("fichier") || t == QLatin1String("formation") || t == QLatin1String("cle")) return t;
    return std::nullopt;
}

std::vector<docdb::Map> parseAssets(const docdb::Value& value) {
    std::vector<docdb::Map> out;
    if (!value.isArray()) return out;
    for (const docdb::Value& e : value.toArray()) {
        if (!e.isMap()) continue;
        const docdb::Map& m = e.toMap();
        const QString id = readings::trimmedText(m.value(AssetDigitalKeys::id));
        const QString nom = readings::trimmedText(m.value(AssetDigitalKeys::nom));
        const QString path = readings::trimmedText(m.value(AssetDigitalKeys::storagePath));
        // A file needs all three texts. Of three entries whose second lacks a path, the first and
        // third are returned in their order.
        if (id.isEmpty() || nom.isEmpty() || path.isEmpty()) continue;
        docdb::Map a{{AssetDigitalKeys::id, id}, {AssetDigitalKeys::nom, nom}, {AssetDigitalKeys::storagePath, path}};
        // Optional keys are copied only if present, so an absent size stays absent, while a
        // present but unreadable one becomes 0.
        if (m.contains(AssetDigitalKeys::mime))
            a.insert(AssetDigitalKeys::mime, records::textForm(m.value(AssetDigitalKeys::mime)).value_or(QString()));
        if (m.contains(AssetDigitalKeys::tailleOctets))
            a.insert(AssetDigitalKeys::tailleOctets, readings::wholeByTextOr(m.value(AssetDigitalKeys::tailleOctets), 0));
        if (m.contains(AssetDigitalKeys::urlExterne)) putTrimmed(a, m, AssetDigitalKeys::urlExterne);
        if (m.contains(AssetDigitalKeys::ordre))
            a.insert(AssetDigitalKeys::ordre, readings::wholeByTextOr(m.value(AssetDigitalKeys::ordre), 0));
        out.push_back(std::move(a));
    }
    return out;
}

std::optional<docdb::Map> parseFormation(const docdb::Value& value) {
    if (!value.isMap()) return std::nullopt;
    const docdb::Map& m = value.toMap();
    docdb::Map out;
    const QString& typeKey = FormationKeys::typeAcces;
    // The default applies only when the key is absent; a present text is kept trimmed, without a
    // check against known kinds.
    out.insert(typeKey, m.contains(typeKey) ? readings::trimmedText(m.value(typeKey)) : FormationKeys::lienFixe);
    putTrimmed(out, m, FormationKeys::urlAcces);
    putTrimmed(out, m, FormationKeys::instructions);
    putTrimmed(out, m, FormationKeys::calendrierUrl);
    putPositive(out, m, FormationKeys::dureeAccesJours);
    putPositive(out, m, FormationKeys::placesMax);
    // Written even when false, so an empty map still yields two entries, the access type and this
    // flag. None is left to mean that no map was stored.
    out.insert(FormationKeys::emailNotificationBoutique, exactlyTrue(m, FormationKeys::emailNotificationBoutique));
    return out;
}

std::optional<docdb::Map> parseCleConfig(const docdb::Value& value) {
    if (!value.isMap()) return std::nullopt;
    const docdb::Map& m = value.toMap();
    docdb::Map out;
    putTrimmed(out, m, CleConfigKeys::formatAffichage);
    putTrimmed(out, m, CleConfigKeys::instructions);
    putTrimmed(out, m, CleConfigKeys::urlActivation);
    // As for the course, an empty map gives a result, here with this flag alone set to false.
    out.insert(CleConfigKeys::stockCles, exactlyTrue(m, CleConfigKeys::stockCles));
    return out;
}

}  // namespace ProduitLivraison
