#include "orders/local_panier.h"

#include "catalogue/produit_keys.h"
#include "foundation/firestore_json.h"
#include "foundation/local_keys.h"
#include "orders/panier_keys.h"
#include "platform/key_value_store.h"
#include "session/utilisateur_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace LocalPanier {

namespace {

UserIdProvider& provider() {
    static UserIdProvider p;
    return p;
}

// The session user is stored as the JSON text of its record (a map is accepted too). The id of
// the last text read is kept: a scan asks for it twice and the text seldom changes.
QString storedSessionUserId(const platform::KeyValueStore& store) {
    const docdb::Value user = store.read(LocalKeys::user);
    if (user.isMap()) return user.toMap().value(UtilisateurKeys::id).toString();
    if (!user.isString()) return QString();
    thread_local QString lastText, lastId;
    const QString text = user.toString();
    if (text != lastText || text.isNull() != lastText.isNull()) {
        lastId = QJsonDocument::fromJson(text.toUtf8()).object().value(UtilisateurKeys::id).toString();
        lastText = text;
    }
    return lastId;
}

// The same stored value: a map or list still the one the store holds (an edit detaches its
// own copy, so an unchanged line keeps the store's), anything else by value.
bool sameStored(const docdb::Value& a, const docdb::Value& b) {
    if (a.isMap() || b.isMap()) return a.isMap() && b.isMap() && &a.toMap() == &b.toMap();
    if (a.isArray() || b.isArray()) return a.isArray() && b.isArray() && &a.toArray() == &b.toArray();
    return a.type() == b.type() && a == b;
}

struct Slot {
    qint64 slot = 0;
    docdb::Value value;
};

std::vector<qint64> slotsOf(const docdb::Value& index) {
    std::vector<qint64> out;
    for (const docdb::Value& v : index.toMap().value(PanierKeys::lignes).toArray())
        if (v.isInt()) out.push_back(v.toInt());
    return out;
}

void writeIndex(platform::KeyValueStore& store, const QString& userId, const std::vector<qint64>& places) {
    docdb::Array order;
    order.reserve(places.size());
    for (qint64 s : places) order.emplace_back(s);
    store.write(LocalKeys::panier(userId), docdb::Value(docdb::Map{{PanierKeys::lignes, docdb::Value(std::move(order))}}));
}

// Line keys of userId no index lists (left by a whole cart written over this form).
void removeStrayLines(platform::KeyValueStore& store, const QString& userId, const std::vector<qint64>& kept) {
    const QString prefix = cleLigne(userId, 0).chopped(1);
    for (const QString& key : store.keys()) {
        if (!key.startsWith(prefix)) continue;
        bool ok = false;
        const qint64 slot = QStringView(key).mid(prefix.size()).toLongLong(&ok);
        if (ok && std::find(kept.begin(), kept.end(), slot) == kept.end()) store.remove(key);
    }
}

// The cart's lines with their places; a whole cart of an earlier version is moved into one key
// per line first, in its order, its elements as they stand.
std::vector<Slot> storedSlots(platform::KeyValueStore& store, const QString& userId) {
    std::vector<Slot> out;
    const docdb::Value index = store.read(LocalKeys::panier(userId));
    if (index.isArray()) {
        const docdb::Array whole = index.toArray();
        std::vector<qint64> places;
        for (size_t i = 0; i < whole.size(); ++i) {
            const qint64 slot = qint64(i);
            store.write(cleLigne(userId, slot), whole[i]);
            places.push_back(slot);
        }
        removeStrayLines(store, userId, places);
        writeIndex(store, userId, places);
        for (qint64 slot : places) out.push_back(Slot{slot, store.read(cleLigne(userId, slot))});
        return out;
    }
    for (qint64 slot : slotsOf(index)) out.push_back(Slot{slot, store.read(cleLigne(userId, slot))});
    return out;
}

Panier decode(const docdb::Value& v) {
    const docdb::Map line = v.isMap() ? v.toMap() : docdb::Map();
    const docdb::Value id = line.value(PanierKeys::id);
    return Panier::fromJson(id.isString() ? std::optional<QString>(id.toString()) : std::nullopt, line);
}

// Applies change to each line map (and its product map) that match accepts, then writes the
// lines changed. Other elements are left exactly as stored.
void patchLines(platform::KeyValueStore& store, const std::function<bool(const docdb::Map& line)>& match,
                const std::function<void(docdb::Map& line)>& change) {
    const QString userId = currentUserId(store);
    if (userId.isEmpty()) return;
    docdb::Array lines = lignes(store, userId);
    for (docdb::Value& v : lines) {
        if (!v.isMap() || !match(v.toMap())) continue;
        change(v.mapRef());
    }
    ecrireLignes(store, userId, lines);
}

bool productIdIs(const docdb::Map& line, const docdb::Value& productId) {
    const docdb::Value produit = line.value(PanierKeys::produit);
    return produit.isMap() && produit.toMap().value(ProduitKeys::id) == productId;
}

}  // namespace

void setUserIdProvider(UserIdProvider p) { provider() = std::move(p); }

QString currentUserId(const platform::KeyValueStore& store) { return provider() ? provider()() : storedSessionUserId(store); }

QString cleLigne(const QString& userId, qint64 slot) {
    // Built in one block: a scan names every line of the cart three times.
    static constexpr QStringView prefix = u"ligne_panier_";
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(slot));
    QString key;
    key.reserve(prefix.size() + userId.size() + 1 + n);
    key.append(prefix).append(userId).append(QLatin1Char('_')).append(QLatin1StringView(digits, n));
    return key;
}

docdb::Array lignes(platform::KeyValueStore& store, const QString& userId) {
    docdb::Array out;
    if (userId.isEmpty()) return out;
    std::vector<Slot> places = storedSlots(store, userId);
    out.reserve(places.size());
    for (Slot& s : places) out.push_back(std::move(s.value));
    return out;
}

void ecrireLignes(platform::KeyValueStore& store, const QString& userId, const docdb::Array& lines) {
    if (userId.isEmpty()) return;
    const bool indexed = store.read(LocalKeys::panier(userId)).isMap();
    const std::vector<Slot> old = storedSlots(store, userId);
    std::vector<bool> taken(old.size(), false);
    std::vector<qint64> places(lines.size(), -1);

    // A line still holding what is stored keeps its slot and is not written.
    const auto holder = [&](size_t i) -> qsizetype {
        if (i < old.size() && !taken[i] && sameStored(old[i].value, lines[i])) return qsizetype(i);
        for (size_t j = 0; j < old.size(); ++j)
            if (!taken[j] && sameStored(old[j].value, lines[i])) return qsizetype(j);
        return -1;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const qsizetype j = holder(i);
        if (j < 0) continue;
        taken[size_t(j)] = true;
        places[i] = old[size_t(j)].slot;
    }
    // A changed line takes the slot of the one it replaces at its place, else a new one.
    qint64 next = 0;
    for (const Slot& s : old) next = std::max(next, s.slot + 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (places[i] >= 0) continue;
        if (i < old.size() && !taken[i]) {
            taken[i] = true;
            places[i] = old[i].slot;
        } else {
            places[i] = next++;
        }
        writeLocalStoreSafe(store, cleLigne(userId, places[i]), lines[i]);
    }
    for (size_t j = 0; j < old.size(); ++j)
        if (!taken[j]) store.remove(cleLigne(userId, old[j].slot));

    std::vector<qint64> before;
    before.reserve(old.size());
    for (const Slot& s : old) before.push_back(s.slot);
    if (!indexed || places != before) writeIndex(store, userId, places);
}

void vider(platform::KeyValueStore& store, const QString& userId) {
    if (userId.isEmpty()) return;
    const QString key = LocalKeys::panier(userId);
    for (qint64 slot : slotsOf(store.read(key))) store.remove(cleLigne(userId, slot));
    store.remove(key);
}

Lecture relire(platform::KeyValueStore& store, const QString& userId, Lecture&& previous) {
    Lecture out;
    out.stored = lignes(store, userId);
    const size_t n = out.stored.size();
    const bool known = previous.stored.size() == size_t(previous.lines.size());
    std::vector<bool> used(known ? previous.stored.size() : 0, false);
    const auto reusable = [&](size_t j, const docdb::Value& v) { return !used[j] && sameStored(previous.stored[j], v); };
    // Everything is decoded before anything is taken from previous, so that a line that does
    // not decode leaves it whole.
    std::vector<qsizetype> from(n, -1);
    std::vector<std::optional<Panier>> decoded(n);
    for (size_t i = 0; i < n; ++i) {
        const docdb::Value& v = out.stored[i];
        if (known && v.isMap()) {
            if (i < previous.stored.size() && reusable(i, v)) from[i] = qsizetype(i);
            for (size_t j = 0; from[i] < 0 && j < previous.stored.size(); ++j)
                if (reusable(j, v)) from[i] = qsizetype(j);
        }
        if (from[i] >= 0) used[size_t(from[i])] = true;
        else decoded[i] = decode(v);
    }
    out.lines.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
        out.lines.append(from[i] >= 0 ? std::move(previous.lines[from[i]]) : std::move(*decoded[i]));  // moved unless shared
    previous = Lecture{};
    return out;
}

QCoro::Task<QList<Panier>> recupererPanier(platform::KeyValueStore& store) {
    co_return co_await recupererPanier(store, currentUserId(store));
}

QCoro::Task<QList<Panier>> recupererPanier(platform::KeyValueStore& store, QString userId) {
    if (userId.isEmpty()) co_return QList<Panier>();
    co_return relire(store, userId, Lecture{}).lines;
}

QCoro::Task<void> updatePanierCourse(platform::KeyValueStore& store, int course, QString lineId) {
    const docdb::Value id(lineId);
    patchLines(store, [&](const docdb::Map& line) { return line.value(PanierKeys::id) == id; },
               [&](docdb::Map& line) { line.insert(PanierKeys::course, course); });
    co_return;
}

QCoro::Task<void> updatePanierNote(platform::KeyValueStore& store, QString note, docdb::Map produit) {
    const docdb::Value productId = produit.value(ProduitKeys::id);
    patchLines(store, [&](const docdb::Map& line) { return productIdIs(line, productId); },
               [&](docdb::Map& line) { line[PanierKeys::produit].mapRef().insert(PanierKeys::note, note); });
    co_return;
}

QCoro::Task<void> updatePanierItem(platform::KeyValueStore& store, qint64 prix, QString productId) {
    const docdb::Value id(productId);
    patchLines(store, [&](const docdb::Map& line) { return productIdIs(line, id); },
               [&](docdb::Map& line) {
                   docdb::Map& p = line[PanierKeys::produit].mapRef();
                   if (!p.has(PanierKeys::prixOriginal)) p.insert(PanierKeys::prixOriginal, p.value(ProduitKeys::prixVente));
                   p.insert(ProduitKeys::prixVente, prix);
               });
    co_return;
}

}  // namespace LocalPanier
