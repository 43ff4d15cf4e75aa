/*
 * Feeds the order filter's three pickers, clients, cashiers and products, with suggestions for the
 * typed text. ensureLoaded starts a kind's read, listLoaded tells when its list is there, and
 * suggestions then searches it in memory. Clients are delegated to clients_, while cashiers and
 * products are read here by background coroutines. Those may outlast the object, so they share the
 * alive_ flag with it and test it before they touch a member again.
 */
#include "order_management/order_filter_pickers.h"

#include "catalogue/boutique_queries.h"
#include "catalogue/categorie_keys.h"
#include "catalogue/produit.h"
#include "catalogue/produit_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "session/utilisateur_keys.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

// A product as its suggestion shows it: the name and its category's name.
docdb::Map suggestionFields(const docdb::Map& stored) {
    // Keeps the two fields a suggestion needs, so the list does not hold whole product records. A
    // category that is not a map is left out.
    docdb::Map out{{ProduitKeys::nom, stored.value(ProduitKeys::nom)}};
    const docdb::Value categorie = stored.value(ProduitKeys::categorie);
    if (categorie.isMap()) out.insert(ProduitKeys::categorie, docdb::Map{{CategorieKeys::nom, categorie.toMap().value(CategorieKeys::nom)}});
    return out;
}

ProduitSearchList packProduits(const std::vector<std::pair<QString, docdb::Map>>& docs) {
    std::vector<Produit> produits;
    produits.reserve(docs.size());
    for (const auto& [id, map] : docs) {
        try {
            produits.push_back(Produit::fromJson(id, suggestionFields(map)));
        } catch (const std::exception&) {
            // A product that cannot be read is no choice.
        }
    }
    ProduitSearchList list;
    list.assign(produits);
    return list;
}

// Outside the coroutine: a lambda capture built inside a co_await expression is destroyed twice
// by this compiler.
QFuture<ProduitSearchList> packOnWorker(std::vector<std::pair<QString, docdb::Map>> docs) {
    // The documents move into the task, so the worker thread touches nothing of the picker, which
    // may be gone before packing ends.
    return QtConcurrent::run([docs = std::move(docs)] { return packProduits(docs); });
}

// Without a phone the brackets stay, empty, after the name.
QString withPhone(const QString& nom, const std::optional<QString>& telephone) {
    return nom + QStringLiteral(" (") + telephone.value_or(QString()) + QStringLiteral(")");
}

}  // namespace

// db is copied into db_ before clients_ takes it by move; the members must keep that order of
// initialization. Without a session clients_ is given nobody_ instead.
OrderFilterPickers::OrderFilterPickers(Boutique shop, docdb::Database db, WriteGuardService& guard,
                                       std::function<std::optional<Utilisateur>()> user, const SessionUserSource* session,
                                       QObject* parent)
    : QObject(parent), shop_(std::move(shop)), db_(db), guard_(guard), user_(std::move(user)),
      clients_(session ? *session : nobody_, shop_, std::move(db), guard, false) {
    connect(&clients_, &UserSearchFieldState::suggestionsChanged, this, [this] {
        // Changes that come before the list is loaded are held back. Later ones pass, so
        // listLoaded can be emitted more than once for clients.
        if (clients_.loaded()) emit listLoaded(Kind::client);
    });
}

// The coroutines hold their own share of the flag, so it can still be read after this object is
// gone.
OrderFilterPickers::~OrderFilterPickers() { *alive_ = false; }

bool OrderFilterPickers::loaded(Kind kind) const {
    switch (kind) {
    case Kind::client: return clients_.loaded();
    case Kind::caissier: return caissiersLoaded_;
    case Kind::produit: return produitsLoaded_;
    }
    return false;
}

void OrderFilterPickers::ensureLoaded(Kind kind) {
    int& reads = reads_[int(kind)];
    // One read per kind for the life of the object: a read that fails or finds nothing is not
    // tried again. An empty shop id returns before counting.
    if (reads > 0 || shop_.id.isEmpty()) return;
    ++reads;
    switch (kind) {
    case Kind::client: clients_.start(); break;
    case Kind::caissier: runInBackground(loadCaissiers(), logBackgroundFailure(QStringLiteral("orders.cashiers"))); break;
    case Kind::produit: runInBackground(loadProduits(), logBackgroundFailure(QStringLiteral("orders.products"))); break;
    }
}

QCoro::Task<void> OrderFilterPickers::loadProduits() {
    // Copied into the coroutine's frame before the first suspension; reading alive_ through this
    // afterwards would itself need a living object.
    const std::shared_ptr<bool> alive = alive_;
    docdb::QuerySnapshot snap;
    try {
        snap = co_await getQueryOfflineSafe(guard_, Produit::getByBoutique(db_, shop_.id));
    } catch (const std::exception&) {
        // The picker stays empty; nothing is reported.
        co_return;
    }
    // No products leaves the kind unloaded, and no signal is sent.
    if (!*alive || snap.empty()) co_return;
    std::vector<std::pair<QString, docdb::Map>> docs;
    docs.reserve(snap.size());
    for (const docdb::DocumentSnapshot& d : snap.docs()) docs.emplace_back(d.id(), d.data());
    QFuture<ProduitSearchList> packing = packOnWorker(std::move(docs));
    ProduitSearchList packed = co_await packing;
    // Tested a second time because the object may have been destroyed while the worker was
    // packing.
    if (!*alive) co_return;
    produits_ = std::move(packed);
    produitsLoaded_ = true;
    emit listLoaded(Kind::produit);
}

QCoro::Task<void> OrderFilterPickers::loadCaissiers() {
    const std::shared_ptr<bool> alive = alive_;
    std::vector<Utilisateur> users;
    try {
        const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard_, BoutiqueQueries::getUtilisateurs(db_, shop_.id));
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            try {
                users.push_back(Utilisateur::fromJson(d.id(), d.data()));
            } catch (const std::exception&) {
                // An unreadable user is no choice.
            }
        }
    } catch (const std::exception&) {
        co_return;
    }
    // Tested before the signed-in user is added, so a shop with no readable user stays unloaded.
    if (!*alive || users.empty()) co_return;
    // A user bound to no shop sells in every one: he is a cashier of this one too.
    if (const std::optional<Utilisateur> me = user_ ? user_() : std::nullopt; me && me->boutique.isEmpty()) users.push_back(*me);
    caissiers_.clear();
    // The lowered name is stored beside the label, so a search need not convert each name again at
    // every keystroke.
    for (const Utilisateur& u : users)
        caissiers_.push_back(Caissier{Choice{u.id, withPhone(u.nom, u.telephone)}, u.nom.toLower()});
    caissiersLoaded_ = true;
    emit listLoaded(Kind::caissier);
}

std::vector<OrderFilterPickers::Choice> OrderFilterPickers::suggestions(Kind kind, const QString& text) {
    std::vector<Choice> out;
    const QString lowered = text.toLower();
    switch (kind) {
    case Kind::client:
        // The text must be set first, as the suggestions read next are those for the text clients_
        // holds. This is why the method cannot be const.
        clients_.setText(text);
        for (const Customer& c : clients_.suggestions()) out.push_back(Choice{c.id, c.searchText()});
        break;
    case Kind::caissier:
        for (const Caissier& c : caissiers_) {
            if (out.size() == size_t(kMaxSuggestions)) break;
            // Matches anywhere in the name, but not in the phone shown beside it. An empty text
            // matches all names, so the first kMaxSuggestions cashiers are offered.
            if (c.nom.contains(lowered)) out.push_back(c.choice);
        }
        break;
    case Kind::produit:
        // The search yields positions in the packed list, valid for at() as long as produits_ is
        // not replaced.
        for (const int i : produits_.search(lowered, kMaxSuggestions)) {
            const Produit p = produits_.at(i);
            out.push_back(Choice{p.id, p.nom + QStringLiteral(" (") + p.categorie.value(CategorieKeys::nom).toString() +
                                           QStringLiteral(")")});
        }
        break;
    }
    return out;
}

void OrderFilterPickers::setText(Kind kind, const QString& text) {
    // An unchanged text emits nothing, so a field that writes back what it was just told does not
    // set off a loop.
    if (texts_[int(kind)] == text) return;
    texts_[int(kind)] = text;
    emit textChanged(kind);
}

void OrderFilterPickers::clearTexts() {
    // Goes through setText, so only the kinds that held a text signal a change.
    for (const Kind k : {Kind::client, Kind::caissier, Kind::produit}) setText(k, QString());
}
