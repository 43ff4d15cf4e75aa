/*
 * Holds a list of products packed for searching, and rebuilds a whole Produit only on request.
 * assign writes ids, lower-cased names, barcodes and JSON into shared pools, and each entry keeps
 * offsets into them, so pools and entries are valid only together. Text searches look in the pools
 * and in a table of distinct categories, barcode lookups in a hash of normalized keys. Both work
 * with indexes in assign's order, which idAt and at accept.
 */
#include "catalogue/produit_search_list.h"

#include "catalogue/barcode_integrity.h"
#include "catalogue/categorie_keys.h"
#include "catalogue/conditionnement_keys.h"
#include "docdb/json.h"

#include <limits>

namespace {

QString barcodesOf(const Produit& p) {
    QString h;
    for (const docdb::Value& code : p.codeBarres) {
        if (!h.isEmpty()) h += QLatin1Char('\n');
        h += code.toString().toLower();
    }
    return h;
}

// The line breaks keep a one-line search text from matching across the end of the name and the
// start of the category or a code. An empty text is found in any product.
QString haystackOf(const Produit& p) {
    QString h = p.nom.toLower();
    h += QLatin1Char('\n');
    h += p.categorie.value(CategorieKeys::nom).toString().toLower();
    for (const docdb::Value& code : p.codeBarres) {
        h += QLatin1Char('\n');
        h += code.toString().toLower();
    }
    return h;
}

}  // namespace

bool ProduitSearchList::hasWholesalePrice(const Produit& p) {
    if (p.prixGros.has_value()) return true;
    for (const docdb::Value& c : p.conditionnements)
        if (c.isMap() && c.toMap().contains(ConditionnementKeys::prixGros) && !c.toMap().value(ConditionnementKeys::prixGros).isNull()) return true;
    return false;
}

bool ProduitSearchList::produitMatches(const Produit& produit, const QString& text) {
    return haystackOf(produit).contains(text.toLower());
}

void ProduitSearchList::clear() {
    byKey_ = QHash<QString, int>();  // its keys view keys_: they go first
    keys_ = QString();
    ids_ = QString();
    json_ = QByteArray();
    entries_.clear();
    categories_.clear();
    names_.clear();
    codes_.clear();
    byKey_.clear();
    // Rebuilt products are kept by index, so one left over would be returned for another product
    // after the next assign.
    rebuilt_.clear();
    anyWholesale_ = false;
    codeChars_.reset();
    codesBeyondAscii_ = false;
}

bool ProduitSearchList::codesCanHold(const QString& lowerNeedle) const {
    // A quick refusal: false means no barcode can hold the text, true only that one might. With
    // codes made of digits alone, "12a" fails at "a". Characters beyond ASCII share one flag and
    // are not told apart.
    for (const QChar c : lowerNeedle) {
        if (c.unicode() >= 128) {
            if (!codesBeyondAscii_) return false;
        } else if (!codeChars_.test(c.unicode())) {
            return false;
        }
    }
    return true;
}

void ProduitSearchList::assign(const std::vector<Produit>& produits) {
    clear();
    entries_.reserve(produits.size());
    QHash<QString, int> categoryIndex;
    std::vector<std::pair<QString, int>> keys;
    for (const Produit& p : produits) {
        const int index = int(entries_.size());
        const QString category = p.categorie.value(CategorieKeys::nom).toString().toLower();
        // Each distinct category is stored once and entries hold its index, so a search tests the
        // name once and not for each product.
        auto found = categoryIndex.constFind(category);
        if (found == categoryIndex.constEnd()) {
            found = categoryIndex.insert(category, int(categories_.size()));
            categories_.push_back(category);
        }
        const QString name = p.nom.toLower();
        const QString codes = barcodesOf(p);
        const QByteArray json = docdb::json::write(docdb::Value(p.toJson()));
        // The offsets are the pools' sizes before this product is appended, so this must come
        // before the lines below. For "lait" then "sucre", names start at 0 and 5: four letters
        // and the line break.
        entries_.push_back({ids_.size(), p.id.size(), json_.size(), json.size(), *found, names_.size(), name.size(),
                            codes_.size(), codes.size()});
        ids_ += p.id;
        json_ += json;
        // Each span ends in a line break, which a search text never holds: no match runs from
        // one product into the next.
        names_ += name;
        names_ += QLatin1Char('\n');
        codes_ += codes;
        codes_ += QLatin1Char('\n');
        for (const docdb::Value& code : p.codeBarres)
            for (QString& key : BarcodeIntegrity::keys(code.toString())) keys.emplace_back(std::move(key), index);
        anyWholesale_ = anyWholesale_ || hasWholesalePrice(p);
    }
    names_.squeeze();
    codes_.squeeze();
    for (const QChar c : std::as_const(codes_)) {
        if (c.unicode() < 128) codeChars_.set(c.unicode());
        else codesBeyondAscii_ = true;
    }
    ids_.squeeze();
    json_.squeeze();
    qsizetype total = 0;
    for (const auto& [key, index] : keys) total += key.size();
    keys_.reserve(total);
    for (const auto& [key, index] : keys) keys_ += key;
    // keys_ is complete and never grows again, so views into it stay valid.
    byKey_.reserve(qsizetype(keys.size()));
    qsizetype at = 0;
    for (const auto& [key, index] : keys) {
        // The view copies no text and needs no separator, as each key's length is known: "123" and
        // "4567" start at 0 and 3.
        const QString view = QString::fromRawData(keys_.constData() + at, key.size());
        at += key.size();
        if (!byKey_.contains(view)) byKey_.insert(view, index);  // the first product keeps a shared code
    }
}

QString ProduitSearchList::idAt(int index) const {
    const Entry& e = entries_[size_t(index)];
    return QString(ids_.constData() + e.idAt, e.idLength);
}

Produit ProduitSearchList::at(int index) const {
    Rebuilt* oldest = nullptr;
    // One pass looks for the index and notes the least recently used slot, which is replaced once
    // kKeptRebuilt products are held. Though const, the method changes this store, so calls from
    // several threads must not overlap.
    for (Rebuilt& r : rebuilt_) {
        if (r.index == index) {
            r.used = ++uses_;
            return r.produit;
        }
        if (!oldest || r.used < oldest->used) oldest = &r;
    }
    const Entry& e = entries_[size_t(index)];
    const QByteArray json = QByteArray::fromRawData(json_.constData() + e.jsonAt, e.jsonLength);
    Produit produit = Produit::fromJson(idAt(index), docdb::json::read(json).toMap());
    if (rebuilt_.size() < kKeptRebuilt) {
        if (rebuilt_.empty()) rebuilt_.reserve(kKeptRebuilt);
        rebuilt_.push_back(Rebuilt{index, ++uses_, produit});
    } else {
        *oldest = Rebuilt{index, ++uses_, produit};
    }
    return produit;
}

std::optional<int> ProduitSearchList::indexOfBarcode(const QString& code) const {
    std::optional<int> best;
    for (const QString& key : BarcodeIntegrity::keys(code)) {
        const auto it = byKey_.constFind(key);
        // A code may have several keys that lead to different products; the smallest index wins
        // whatever the keys' order, so hits at 7 and 3 give 3.
        if (it != byKey_.constEnd() && (!best || *it < *best)) best = *it;
    }
    return best;
}

std::optional<Produit> ProduitSearchList::byBarcode(const QString& code) const {
    const auto index = indexOfBarcode(code);
    if (!index) return std::nullopt;
    return at(*index);
}

std::vector<char> ProduitSearchList::categoryMatches(const QString& lowerNeedle) const {
    std::vector<char> out(categories_.size());
    for (size_t i = 0; i < categories_.size(); ++i) out[i] = categories_[i].contains(lowerNeedle);
    return out;
}

// Gives the offset in the name, -1 for a match in category or barcode alone, or none: "vert" in
// "sac vert" gives 4. The name is tried first, so its offset is reported even when the category
// matches too.
std::optional<int> ProduitSearchList::matchPosition(const Entry& e, const QString& lowerNeedle,
                                                    const std::vector<char>& categories) const {
    const qsizetype at = QStringView(names_).mid(e.nameAt, e.nameLength).indexOf(lowerNeedle);
    if (at >= 0) return int(at);
    if (e.category >= 0 && categories[size_t(e.category)]) return -1;
    if (e.codesLength > 0 && QStringView(codes_).mid(e.codesAt, e.codesLength).contains(lowerNeedle)) return -1;
    return std::nullopt;
}

bool ProduitSearchList::matches(int index, const QString& text) const {
    const QString needle = text.toLower();
    return matchPosition(entries_[size_t(index)], needle, categoryMatches(needle)).has_value();
}

std::vector<int> ProduitSearchList::search(const QString& text, int limit) const {
    std::vector<int> out;
    const QString needle = text.toLower();
    const std::vector<char> categories = categoryMatches(needle);
    // A negative limit means no limit; 0 gives an empty result.
    for (int i = 0; i < size() && (limit < 0 || int(out.size()) < limit); ++i)
        if (matchPosition(entries_[size_t(i)], needle, categories)) out.push_back(i);
    return out;
}

std::vector<std::pair<int, int>> ProduitSearchList::matchPositions(const QString& lowerNeedle) const {
    std::vector<std::pair<int, int>> out;
    // These two can't use the scan below: an empty text is found even at the pool's end, so the
    // loop would not stop, and one with a line break could match across two products.
    if (lowerNeedle.isEmpty() || lowerNeedle.contains(QLatin1Char('\n'))) {
        const std::vector<char> categories = categoryMatches(lowerNeedle);
        for (int i = 0; i < size(); ++i)
            if (const std::optional<int> at = matchPosition(entries_[size_t(i)], lowerNeedle, categories)) out.push_back({*at, i});
        return out;
    }
    // One pass over each pool finds the occurrences; each is mapped to its product by its span.
    constexpr int kNone = std::numeric_limits<int>::min();
    std::vector<int> position(entries_.size(), kNone);
    const auto scan = [&](const QString& pool, auto startOf, auto onHit) {
        qsizetype from = 0;
        int entry = 0;
        while (true) {
            // Hits come in rising order, so entry only moves forward. With spans starting at 0, 5
            // and 11, a hit at 7 belongs to entry 1, and the search goes on from 11.
            const qsizetype at = pool.indexOf(lowerNeedle, from);
            if (at < 0) break;
            while (entry + 1 < size() && startOf(entries_[size_t(entry + 1)]) <= at) ++entry;
            onHit(entry, at);
            // The first occurrence in a product is the one that counts: go on with the next.
            from = entry + 1 < size() ? startOf(entries_[size_t(entry + 1)]) : pool.size();
        }
    };
    // Names go first: the category and barcode passes only fill positions still at kNone, so an
    // offset in a name is never replaced by -1.
    scan(names_, [](const Entry& e) { return e.nameAt; },
         [&](int entry, qsizetype at) { position[size_t(entry)] = int(at - entries_[size_t(entry)].nameAt); });
    const std::vector<char> categories = categoryMatches(lowerNeedle);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (position[i] == kNone && entries_[i].category >= 0 && categories[size_t(entries_[i].category)]) position[i] = -1;
    if (codesCanHold(lowerNeedle))
        scan(codes_, [](const Entry& e) { return e.codesAt; }, [&](int entry, qsizetype) {
            if (position[size_t(entry)] == kNone) position[size_t(entry)] = -1;
        });
    for (int i = 0; i < size(); ++i)
        if (position[size_t(i)] != kNone) out.push_back({position[size_t(i)], i});
    return out;
}
