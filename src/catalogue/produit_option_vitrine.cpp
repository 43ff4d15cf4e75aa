#include "catalogue/produit_option_vitrine.h"

#include "catalogue/produit.h"
#include "catalogue/produit_option_vitrine_keys.h"
#include "catalogue/produit_variante_vitrine_keys.h"
#include "catalogue/readings.h"
#include "foundation/record_fields.h"

#include <QUuid>

#include <algorithm>

ProduitOptionVitrine ProduitOptionVitrine::fromJson(const docdb::Map& map) {
    ProduitOptionVitrine o;
    const docdb::Value values = map.value(ProduitOptionVitrineKeys::valeurs);
    if (values.isArray()) {
        for (const docdb::Value& v : values.toArray()) {
            const QString t = readings::trimmedText(v);
            if (!t.isEmpty() && !o.valeurs.contains(t)) o.valeurs.append(t);
        }
    }
    const QString id = readings::trimmedText(map.value(ProduitOptionVitrineKeys::id));
    o.id = id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id;
    o.nom = readings::trimmedText(map.value(ProduitOptionVitrineKeys::nom));
    const docdb::Value ob = map.value(ProduitOptionVitrineKeys::obligatoire);
    o.obligatoire = !(ob.isBool() && !ob.toBool());
    return o;
}

docdb::Map ProduitOptionVitrine::toJson() const {
    docdb::Array values;
    for (const QString& v : valeurs) values.push_back(docdb::Value(v));
    return docdb::Map{{ProduitOptionVitrineKeys::id, id}, {ProduitOptionVitrineKeys::nom, nom.trimmed()}, {ProduitOptionVitrineKeys::valeurs, values}, {ProduitOptionVitrineKeys::obligatoire, obligatoire}};
}

bool ProduitOptionVitrine::isValid() const {
    if (nom.trimmed().isEmpty()) return false;
    return std::any_of(valeurs.begin(), valeurs.end(), [](const QString& v) { return !v.trimmed().isEmpty(); });
}

std::vector<ProduitOptionVitrine> ProduitOptionVitrine::parseList(const docdb::Value& raw) {
    std::vector<ProduitOptionVitrine> out;
    if (!raw.isArray()) return out;
    for (const docdb::Value& v : raw.toArray()) {
        if (!v.isMap()) continue;
        ProduitOptionVitrine o = fromJson(v.toMap());
        if (o.isValid()) out.push_back(std::move(o));
    }
    return out;
}

docdb::Map ProduitOptionVitrine::normalizeSelected(const docdb::Map& selection) {
    docdb::Map out;
    for (const auto& [key, value] : selection) {
        const QString k = key.trimmed();
        const QString v = readings::trimmedText(value);
        if (k.isEmpty() || v.isEmpty()) continue;
        out.insert(k, docdb::Value(v));  // a repeated key keeps its first position
    }
    return out;
}

QString ProduitOptionVitrine::selectionSignature(const docdb::Map& selection) {
    const docdb::Map n = normalizeSelected(selection);
    if (n.isEmpty()) return {};
    std::vector<std::pair<QString, QString>> entries;
    for (const auto& [k, v] : n) entries.emplace_back(k, v.toString());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    QStringList parts;
    for (const auto& [k, v] : entries) parts.append(k + QLatin1Char('=') + v);
    return parts.join(QLatin1Char('|'));
}

ProduitVarianteVitrine ProduitVarianteVitrine::fromJson(const docdb::Map& map) {
    ProduitVarianteVitrine v;
    const docdb::Value sel = map.value(ProduitVarianteVitrineKeys::selection);
    if (sel.isMap()) v.selection = ProduitOptionVitrine::normalizeSelected(sel.toMap());
    v.stock = Produit::parseStock(map.value(ProduitVarianteVitrineKeys::stock));
    return v;
}

docdb::Map ProduitVarianteVitrine::toJson() const { return docdb::Map{{ProduitVarianteVitrineKeys::selection, selection}, {ProduitVarianteVitrineKeys::stock, stock}}; }

std::vector<ProduitVarianteVitrine> ProduitVarianteVitrine::parseList(const docdb::Value& raw) {
    std::vector<ProduitVarianteVitrine> out;
    if (!raw.isArray()) return out;
    for (const docdb::Value& v : raw.toArray()) {
        if (!v.isMap()) continue;
        ProduitVarianteVitrine variant = fromJson(v.toMap());
        if (!variant.signature().isEmpty()) out.push_back(std::move(variant));
    }
    return out;
}
