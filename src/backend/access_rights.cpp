#include "backend/access_rights.h"

#include "clock/clock.h"
#include "docdb/doc_path.h"
#include "docdb/local_client.h"
#include "foundation/collections.h"
#include "session/boutique_keys.h"
#include "session/utilisateur.h"

#include <QHash>

#include <algorithm>

namespace backend::access {

namespace {

using A = UserAction;
using Actions = std::vector<UserAction>;

// Every screen that moves stock: a sale, an order edit or its cancel, a return, a movement,
// an inventory, a purchase order, a warehouse transfer, a product edit.
const Actions kMovesStock = {A::vendreDesProduits,    A::modifierCommande,    A::annulerCommande,  A::creerRetourDefectueux,
                             A::ajouterModifierMouvements, A::gererLInventaire, A::modifierInventaire, A::creerInventaire,
                             A::creerBonCommande,     A::modifierBonCommande, A::gererEntrepot,    A::transfererEntrepot,
                             A::ajouterModifierDesProduits};
// Every screen that writes an order: the sale, its edit, payments, cancel, the kitchen's
// ticket states, a credit paid from the users page.
const Actions kWritesOrders = {A::vendreDesProduits, A::modifierCommande,    A::annulerCommande,    A::effectuerDesPaiements,
                               A::creerRetourDefectueux, A::gererTicketsCuisine, A::accederEcranCuisine, A::gererLesUtilisateurs};
const Actions kWritesOrdersOrDebts = [] {
    Actions a = kWritesOrders;
    a.push_back(A::ajouterModifierClients);
    return a;
}();
const Actions kFollowsProducts = [] {
    Actions a = kMovesStock;
    a.insert(a.end(), {A::ajouterModifierCategorie, A::gererSiteVitrine});
    return a;
}();
const Actions kEditsShop = {A::ajouterModifierPointDeVente, A::configurerLesParametres};

// A product's stock as sales and movements write it.
const QStringList kStockFields = {QStringLiteral("stock"), QStringLiteral("prochaine_peremption"), QStringLiteral("updated_at")};

[[noreturn]] void denied(const QString& what) { throw docdb::Error(docdb::Code::PermissionDenied, what); }

const WriteRight* writeRightOf(const QString& collectionId) {
    static const QHash<QString, const WriteRight*> byId = [] {
        QHash<QString, const WriteRight*> h;
        for (const auto& r : writeRights()) h.insert(r.collectionId, &r);
        return h;
    }();
    return byId.value(collectionId, nullptr);
}

}  // namespace

bool Rights::mayAny(const std::vector<UserAction>& actions) const {
    return actions.empty() || std::any_of(actions.begin(), actions.end(), [&](UserAction a) { return may(a); });
}

QCoro::Task<std::shared_ptr<const Rights>> rightsOf(std::shared_ptr<docdb::LocalClient> db, QString uid, QString entrepriseId,
                                                    std::optional<docdb::Map> record) {
    auto rights = std::make_shared<Rights>();
    rights->uid = uid;
    rights->record = record ? std::move(*record) : db->readNow(UtilisateurKeys::collection + QLatin1Char('/') + uid).value_or(docdb::Map());
    // Another user's role may be asked of too (a role given, a record edited): all the roles.
    auto task = db->getQuery(EnterpriseRoles::query(entrepriseId), docdb::Source::Server);
    const docdb::QuerySnapshot roles = co_await task;
    rights->roles = EnterpriseRoles(roles.docs());
    co_return rights;
}

const std::vector<WriteRight>& writeRights() {
    static const std::vector<WriteRight> rights = {
        // Catalogue: the product and category editors' rights; a sale moves a product's stock.
        // Removing a category removes its products.
        {Collections::produits, {A::ajouterModifierDesProduits}, {A::ajouterModifierDesProduits},
         {A::supprimerDesProduits, A::supprimerCategorie}, {{kStockFields, kMovesStock}}},
        // The storefront's copy follows its product and category.
        {Collections::produitsVitrine, kFollowsProducts, kFollowsProducts,
         {A::supprimerDesProduits, A::supprimerCategorie, A::ajouterModifierDesProduits, A::gererSiteVitrine}, {}},
        // A digital product's keys: imported by the editor, handed out by a sale.
        {Collections::clesDigitales, {A::ajouterModifierDesProduits}, {A::ajouterModifierDesProduits, A::vendreDesProduits},
         {A::ajouterModifierDesProduits}, {}},
        {Collections::categories, {A::ajouterModifierCategorie}, {A::ajouterModifierCategorie}, {A::supprimerCategorie}, {}},
        // Stock.
        {Collections::mouvements, kMovesStock, {A::ajouterModifierMouvements}, {A::ajouterModifierMouvements}, {}},
        {Collections::lotsProduits, kMovesStock, kMovesStock, kMovesStock, {}},
        {Collections::entrepots, {A::gererEntrepot}, {A::gererEntrepot, A::transfererEntrepot}, {A::gererEntrepot}, {}},
        {Collections::stockEmplacements, kMovesStock, kMovesStock, {A::gererEntrepot}, {}},
        {Collections::transfertsEmplacements, {A::gererEntrepot, A::transfererEntrepot},
         {A::gererEntrepot, A::transfererEntrepot}, {A::gererEntrepot}, {}},
        {Collections::inventaires, {A::creerInventaire, A::gererLInventaire}, {A::modifierInventaire, A::gererLInventaire},
         {A::supprimerInventaire, A::gererLInventaire}, {}},
        // Selling.
        // A customer's debt is recorded as an unpaid order, and its reminder moved, by whoever
        // keeps the customers, as the customer list offers it.
        {Collections::commandes, kWritesOrdersOrDebts, kWritesOrders, {A::annulerCommande}, {{{QStringLiteral("date_rappel")}, kWritesOrdersOrDebts}}},
        // An order's kitchen tickets: made, replaced and removed by whoever writes the order (a
        // sale, its edit, the kitchen screen). A till's push carries the status it last read, so
        // the status is not the kitchen's right alone.
        {Collections::kitchenTickets, kWritesOrders, kWritesOrders, kWritesOrders, {}},
        {Collections::commandesBrouillon, {A::vendreDesProduits}, {A::vendreDesProduits}, {A::vendreDesProduits}, {}},
        {Collections::clients, {A::ajouterModifierClients, A::vendreDesProduits},
         {A::ajouterModifierClients, A::vendreDesProduits, A::effectuerDesPaiements}, {A::supprimerClient}, {}},
        // The restaurant floor and its bookings: the floor plan's right, for every change.
        {Collections::sections, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {}},
        {Collections::tables, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {}},
        {Collections::reservations, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {}},
        // Expense types: the screen's rights; any till adds the shop's default one.
        {Collections::typeMouvementCash, {}, {A::ajouterModifierTypeMouvementCash}, {A::supprimerTypeMouvementCash}, {}},
        // Settings. A shop's own copies that any till keeps current: the enterprise's copy,
        // exchange rates met while entering prices, the orders migration's mark.
        {Collections::boutiques, {A::ajouterModifierPointDeVente}, kEditsShop, {A::supprimerPointDeVente},
         {{{BoutiqueKeys::entreprise, BoutiqueKeys::tauxDevises, BoutiqueKeys::commandeStatsDenormMigration,
            BoutiqueKeys::commandeStatsDenormMigrationAt},
           {}}}},
        {Collections::entreprises, {A::ajouterModifierEntreprises},
         {A::ajouterModifierEntreprises, A::configurerLesParametres}, {A::supprimerEntreprises}, {}},
    };
    return rights;
}

QStringList changedFields(const docdb::Map* before, const docdb::Map* after) {
    QStringList out;
    static const docdb::Map none;
    const docdb::Map& b = before ? *before : none;
    const docdb::Map& a = after ? *after : none;
    for (const auto& [key, value] : a) {
        const docdb::Value* old = b.find(key);
        if (!old || old->type() != value.type() || !(*old == value)) out << key;
    }
    for (const auto& [key, value] : b)
        if (!a.find(key)) out << key;
    return out;
}

void checkRights(const Rights& rights, const docdb::Write& write, const std::optional<docdb::Map>& before,
                 const std::optional<docdb::Map>& after) {
    if (!before && !after) return;
    const auto p = docdb::paths::parseDocument(write.path);
    const QString collection = docdb::paths::collectionId(p.collection);
    if (collection == UtilisateurKeys::collection) return checkUserRecord(rights, p.id, before, after);
    if (collection == QLatin1String("roles")) return checkRole(rights, before, after);
    if (collection == QLatin1String("caisses")) return checkCashSession(rights, before, after);
    if (collection == Collections::depenses) return checkDepense(rights, write, before, after, platform::clock().now());
    if (collection == Collections::mouvementsCompteClient) return checkMouvementCompteClient(rights, before, after);
    const WriteRight* rule = writeRightOf(collection);
    if (!rule) return;
    const auto refuse = [&] { denied(QStringLiteral("Your role does not allow this write: %1").arg(write.path)); };
    if (!before) {
        if (!rights.mayAny(rule->create)) refuse();
        return;
    }
    if (!after) {
        if (!rights.mayAny(rule->remove)) refuse();
        return;
    }
    for (const QString& field : changedFields(&*before, &*after)) {
        const auto own = std::find_if(rule->fields.begin(), rule->fields.end(),
                                      [&](const FieldRight& f) { return f.fields.contains(field); });
        if (!rights.mayAny(own != rule->fields.end() ? own->actions : rule->update)) refuse();
    }
}

}  // namespace backend::access
