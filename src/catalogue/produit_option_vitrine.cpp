/*
 * Reads, writes and combines a product's storefront options and the variants that hold stock for
 * one choice of values each. Stored lists are read leniently: parseList passes each map through
 * fromJson and drops what is unusable. generateCombinations multiplies the options' values, and
 * mergeWithCombinations pairs each combination with an existing variant. The pairing compares
 * signatures, so it relies on normalizeSelected cleaning both sides alike.
 */
#include "catalogue/produit_option_vitrine.h"

#include "catalogue/produit.h"
#include "catalogue/produit_option_vitrine_keys.h"
#include "catalogue/produit_variante_vitrine_keys.h"
#include "catalogue/readings.h"
#include "foundation/record_fields.h"

#include <QHash>
#include <QUuid>

#include <algorithm>

ProduitOptionVitrine ProduitOptionVitrine::fromJson(const docdb::Map& map) {
    ProduitOptionVitrine o;
    const docdb::Value values = map.value(ProduitOptionVitrineKeys::valeurs);
    if (values.isArray()) {
        for (const docdb::Value& v : values.toArray()) {
            const QString t = readings::trimmedText(v);
            // Duplicates are judged after trimming and with case: "S", " S " and "s" leave "S" and
            // "s".
            if (!t.isEmpty() && !o.valeurs.contains(t)) o.valeurs.append(t);
        }
    }
    const QString id = readings::trimmedText(map.value(ProduitOptionVitrineKeys::id));
    // An option stored without an id gets a new random one at each read, so the id stays the same
    // only once toJson's map has been stored.
    o.id = id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id;
    o.nom = readings::trimmedText(map.value(ProduitOptionVitrineKeys::nom));
    const docdb::Value ob = map.value(ProduitOptionVitrineKeys::obligatoire);
    // Only a stored boolean false makes the option optional; a missing value or the text "false"
    // leaves it required.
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
        // Without this an unfilled choice would count in the signature and keep the selection from
        // matching.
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
    // Sorting makes the signature independent of the map's order: Taille=M with Couleur=Rouge
    // gives "Couleur=Rouge|Taille=M" either way round.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    QStringList parts;
    for (const auto& [k, v] : entries) parts.append(k + QLatin1Char('=') + v);
    return parts.join(QLatin1Char('|'));
}

std::vector<docdb::Map> ProduitOptionVitrine::generateCombinations(const std::vector<ProduitOptionVitrine>& options) {
    if (options.empty()) return {};
    // Starts from one empty selection, since each option multiplies what is there and none would
    // stay none. Sizes S, M and then colours Rouge, Bleu take it from 1 to 2 to 4: S/Rouge,
    // S/Bleu, M/Rouge, M/Bleu.
    std::vector<docdb::Map> current(1);
    for (const ProduitOptionVitrine& option : options) {
        const QString name = option.nom.trimmed();
        if (name.isEmpty() || option.valeurs.isEmpty()) continue;
        std::vector<docdb::Map> next;
        next.reserve(current.size() * size_t(option.valeurs.size()));
        for (const docdb::Map& selection : current)
            for (const QString& value : option.valeurs) {
                docdb::Map copy = selection;
                copy.insert(name, docdb::Value(value));
                next.push_back(std::move(copy));
            }
        current = std::move(next);
    }
    std::vector<docdb::Map> out;
    out.reserve(current.size());
    // When every option was skipped, the empty starting selection is still there; it is dropped
    // here, so the result is empty.
    for (const docdb::Map& selection : current)
        if (docdb::Map n = normalizeSelected(selection); !n.isEmpty()) out.push_back(std::move(n));
    return out;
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
        // A selection that was no map or had only blank entries has an empty signature and can't
        // be matched to a combination.
        if (!variant.signature().isEmpty()) out.push_back(std::move(variant));
    }
    return out;
}

qint64 ProduitVarianteVitrine::totalStock(const std::vector<ProduitVarianteVitrine>& variants) {
    qint64 total = 0;
    for (const ProduitVarianteVitrine& v : variants) total += v.stock;
    return total;
}

std::vector<ProduitVarianteVitrine> ProduitVarianteVitrine::mergeWithCombinations(const std::vector<ProduitVarianteVitrine>& existing,
                                                                                  const std::vector<ProduitOptionVitrine>& options) {
    // The hash holds pointers into existing, not copies, so that vector must stay unchanged until
    // the loop below ends.
    QHash<QString, const ProduitVarianteVitrine*> bySignature;
    for (const ProduitVarianteVitrine& v : existing)
        if (const QString sig = v.signature(); !sig.isEmpty()) bySignature.insert(sig, &v);
    std::vector<docdb::Map> combinations = ProduitOptionVitrine::generateCombinations(options);
    std::vector<ProduitVarianteVitrine> out;
    out.reserve(combinations.size());
    // Only the current combinations are walked: an existing variant that fits none of them is left
    // out, and its stock with it. The signature is taken before the combination is moved into a
    // new variant.
    for (docdb::Map& combination : combinations) {
        if (const ProduitVarianteVitrine* kept = bySignature.value(ProduitOptionVitrine::selectionSignature(combination))) {
            out.push_back(*kept);
        } else {
            ProduitVarianteVitrine fresh;
            fresh.selection = std::move(combination);
            out.push_back(std::move(fresh));
        }
    }
    return out;
}
