#include "orders/local_panier.h"

#include "catalogue/produit_keys.h"
#include "foundation/local_keys.h"
#include "orders/panier_keys.h"
#include "platform/key_value_store.h"
#include "session/utilisateur_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace LocalPanier {

namespace {

UserIdProvider& provider() {
    static UserIdProvider p;
    return p;
}

// The session user is stored as the JSON text of its record (a map is accepted too).
QString storedSessionUserId() {
    const docdb::Value user = platform::KeyValueStore::instance().read(LocalKeys::user);
    if (user.isMap()) return user.toMap().value(UtilisateurKeys::id).toString();
    if (!user.isString()) return QString();
    return QJsonDocument::fromJson(user.toString().toUtf8()).object().value(UtilisateurKeys::id).toString();
}

docdb::Array readLines(const QString& key) {
    const docdb::Value stored = platform::KeyValueStore::instance().read(key);
    return stored.isArray() ? stored.toArray() : docdb::Array();
}

// Applies change to each line map (and its product map) that match accepts, then writes the
// list back. Other elements are left exactly as stored.
void patchLines(const std::function<bool(const docdb::Map& line)>& match,
                const std::function<void(docdb::Map& line)>& change) {
    const QString userId = currentUserId();
    if (userId.isEmpty()) return;
    const QString key = LocalKeys::panier(userId);
    docdb::Array lines = readLines(key);
    for (docdb::Value& v : lines) {
        if (!v.isMap() || !match(v.toMap())) continue;
        change(v.mapRef());
    }
    platform::KeyValueStore::instance().write(key, docdb::Value(std::move(lines)));
}

bool productIdIs(const docdb::Map& line, const docdb::Value& productId) {
    const docdb::Value produit = line.value(PanierKeys::produit);
    return produit.isMap() && produit.toMap().value(ProduitKeys::id) == productId;
}

}  // namespace

void setUserIdProvider(UserIdProvider p) { provider() = std::move(p); }

QString currentUserId() { return provider() ? provider()() : storedSessionUserId(); }

QCoro::Task<QList<Panier>> recupererPanier() { co_return co_await recupererPanier(currentUserId()); }

QCoro::Task<QList<Panier>> recupererPanier(QString userId) {
    QList<Panier> panier;
    if (userId.isEmpty()) co_return panier;
    for (const docdb::Value& v : readLines(LocalKeys::panier(userId))) {
        const docdb::Map line = v.isMap() ? v.toMap() : docdb::Map();
        const docdb::Value id = line.value(PanierKeys::id);
        panier.append(Panier::fromJson(id.isString() ? std::optional<QString>(id.toString()) : std::nullopt, line));
    }
    co_return panier;
}

QCoro::Task<void> updatePanierCourse(int course, QString lineId) {
    const docdb::Value id(lineId);
    patchLines([&](const docdb::Map& line) { return line.value(PanierKeys::id) == id; },
               [&](docdb::Map& line) { line.insert(PanierKeys::course, course); });
    co_return;
}

QCoro::Task<void> updatePanierNote(QString note, docdb::Map produit) {
    const docdb::Value productId = produit.value(ProduitKeys::id);
    patchLines([&](const docdb::Map& line) { return productIdIs(line, productId); },
               [&](docdb::Map& line) { line[PanierKeys::produit].mapRef().insert(PanierKeys::note, note); });
    co_return;
}

QCoro::Task<void> updatePanierItem(qint64 prix, QString productId) {
    const docdb::Value id(productId);
    patchLines([&](const docdb::Map& line) { return productIdIs(line, id); },
               [&](docdb::Map& line) {
                   docdb::Map& p = line[PanierKeys::produit].mapRef();
                   if (!p.has(PanierKeys::prixOriginal)) p.insert(PanierKeys::prixOriginal, p.value(ProduitKeys::prixVente));
                   p.insert(ProduitKeys::prixVente, prix);
               });
    co_return;
}

}  // namespace LocalPanier
