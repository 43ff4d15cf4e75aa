#include "catalogue/produit_livraison.h"

#include "catalogue/produit_keys.h"
#include "catalogue/readings.h"
#include "foundation/record_fields.h"

namespace ProduitLivraison {

namespace {
void putTrimmed(docdb::Map& out, const docdb::Map& in, const QString& key) {
    const QString t = readings::trimmedText(in.value(key));
    if (!t.isEmpty()) out.insert(key, t);
}
void putPositive(docdb::Map& out, const docdb::Map& in, const QString& key) {
    if (const auto n = readings::positiveWhole(in.value(key))) out.insert(key, *n);
}
bool exactlyTrue(const docdb::Map& m, const QString& key) {
    const docdb::Value v = m.value(key);
    return v.isBool() && v.toBool();
}
}  // namespace

bool isDigital(const QString& type) { return type == LivraisonTypes::digital; }

QString normalizeType(const docdb::Value& value) {
    const QString t = readings::trimmedText(value);
    if (t == LivraisonTypes::digital || t == LivraisonTypes::service) return t;
    return LivraisonTypes::physique;
}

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
        const QString id = readings::trimmedText(m.value(QStringLiteral("id")));
        const QString nom = readings::trimmedText(m.value(QStringLiteral("nom")));
        const QString path = readings::trimmedText(m.value(QStringLiteral("storage_path")));
        if (id.isEmpty() || nom.isEmpty() || path.isEmpty()) continue;
        docdb::Map a{{QStringLiteral("id"), id}, {QStringLiteral("nom"), nom}, {QStringLiteral("storage_path"), path}};
        if (m.contains(QStringLiteral("mime")))
            a.insert(QStringLiteral("mime"), records::textForm(m.value(QStringLiteral("mime"))).value_or(QString()));
        if (m.contains(QStringLiteral("taille_octets")))
            a.insert(QStringLiteral("taille_octets"), readings::wholeByTextOr(m.value(QStringLiteral("taille_octets")), 0));
        if (m.contains(QStringLiteral("url_externe"))) putTrimmed(a, m, QStringLiteral("url_externe"));
        if (m.contains(QStringLiteral("ordre")))
            a.insert(QStringLiteral("ordre"), readings::wholeByTextOr(m.value(QStringLiteral("ordre")), 0));
        out.push_back(std::move(a));
    }
    return out;
}

std::optional<docdb::Map> parseFormation(const docdb::Value& value) {
    if (!value.isMap()) return std::nullopt;
    const docdb::Map& m = value.toMap();
    docdb::Map out;
    const QString typeKey = QStringLiteral("type_acces");
    out.insert(typeKey, m.contains(typeKey) ? readings::trimmedText(m.value(typeKey)) : QStringLiteral("lien_fixe"));
    putTrimmed(out, m, QStringLiteral("url_acces"));
    putTrimmed(out, m, QStringLiteral("instructions"));
    putTrimmed(out, m, QStringLiteral("calendrier_url"));
    putPositive(out, m, QStringLiteral("duree_acces_jours"));
    putPositive(out, m, QStringLiteral("places_max"));
    out.insert(QStringLiteral("email_notification_boutique"), exactlyTrue(m, QStringLiteral("email_notification_boutique")));
    return out;
}

std::optional<docdb::Map> parseCleConfig(const docdb::Value& value) {
    if (!value.isMap()) return std::nullopt;
    const docdb::Map& m = value.toMap();
    docdb::Map out;
    putTrimmed(out, m, QStringLiteral("format_affichage"));
    putTrimmed(out, m, QStringLiteral("instructions"));
    putTrimmed(out, m, QStringLiteral("url_activation"));
    out.insert(QStringLiteral("stock_cles"), exactlyTrue(m, QStringLiteral("stock_cles")));
    return out;
}

}  // namespace ProduitLivraison
