#include "backend/access_rights.h"

#include "docdb/doc_path.h"
#include "docdb/local_client.h"
#include "foundation/collections.h"
#include "cash/currency_archive_keys.h"
#include "orders/boutique_livreur.h"
#include "orders/client_keys.h"
#include "session/boutique_keys.h"
#include "session/utilisateur.h"

#include <QHash>

#include <functional>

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
// The shop's storefront: its settings page and the shop editors, whose saves republish it.
const Actions kEditsStorefront = [] {
    Actions a = kEditsShop;
    a.push_back(A::gererSiteVitrine);
    return a;
}();
// What the enterprise's own screens ask to change it.
const Actions kEditsEntreprise = {A::ajouterModifierEntreprises, A::configurerLesParametres};
// A kitchen ticket printed: after a sale or an order's edit, or again from the order's sheet.
const Actions kPrintsKitchen = [] {
    Actions a = kWritesOrders;
    a.push_back(A::imprimerTicketCuisine);
    return a;
}();
// The till's screen mirrored on a customer display: the cart, and the display's settings card.
const Actions kShowsCustomerDisplay = {A::vendreDesProduits, A::accederAuPanier, A::configurerLesParametres};

QString sub(const QString& parent, const QString& child) { return parent + QStringLiteral("/*/") + child; }

// A product's stock as sales and movements write it.
const QStringList kStockFields = {QStringLiteral("stock"), QStringLiteral("prochaine_peremption"), QStringLiteral("updated_at")};

[[noreturn]] void denied(const QString& what) { throw docdb::Error(docdb::Code::PermissionDenied, what); }

bool mayAny(const Rights& rights, const Who& who) { return who.device && rights.mayAny(who.actions); }

QString parentOf(const QString& collectionPath) { return collectionPath.section(QLatin1Char('/'), 0, -2); }

// The collections judged by rules of their own, each called with the write's document path.
using OwnRule = std::function<void(const Rights&, const docdb::Write&, const docdb::paths::DocumentPath&,
                                   const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after,
                                   const Reader& read)>;
const QHash<QString, OwnRule>& ownRules() {
    static const QHash<QString, OwnRule> rules = {
        {UtilisateurKeys::collection, [](const Rights& r, const auto&, const docdb::paths::DocumentPath& p, const auto& b,
                                         const auto& a, const Reader&) { checkUserRecord(r, p.id, b, a); }},
        {Collections::roles,
         [](const Rights& r, const auto&, const auto&, const auto& b, const auto& a, const Reader&) { checkRole(r, b, a); }},
        {Collections::caisses,
         [](const Rights& r, const auto&, const auto&, const auto& b, const auto& a, const Reader&) { checkCashSession(r, b, a); }},
        {sub(Collections::caisses, Collections::transactions),
         [](const Rights& r, const auto&, const docdb::paths::DocumentPath& p, const auto& b, const auto& a, const Reader& read) {
             checkCashTransaction(r, read ? read(parentOf(p.collection)) : std::nullopt, b, a);
         }},
        {Collections::depenses,
         [](const Rights& r, const docdb::Write& w, const auto&, const auto& b, const auto& a, const Reader&) {
             checkDepense(r, w, b, a, r.at);
         }},
        {Collections::mouvementsCompteClient, [](const Rights& r, const auto&, const auto&, const auto& b, const auto& a,
                                                 const Reader&) { checkMouvementCompteClient(r, b, a); }},
    };
    return rules;
}

}  // namespace

bool Rights::mayAny(const std::vector<UserAction>& actions) const {
    return actions.empty() || std::any_of(actions.begin(), actions.end(), [&](UserAction a) { return may(a); });
}

QCoro::Task<std::shared_ptr<const Rights>> rightsOf(std::shared_ptr<docdb::LocalClient> db, QString uid, QString entrepriseId,
                                                    QDateTime at, std::optional<docdb::Map> record) {
    auto rights = std::make_shared<Rights>();
    rights->uid = uid;
    rights->entrepriseId = entrepriseId;
    rights->at = at;
    rights->record = record ? std::move(*record) : db->readNow(UtilisateurKeys::collection + QLatin1Char('/') + uid).value_or(docdb::Map());
    // Another user's role may be asked of too (a role given, a record edited): all the roles.
    auto task = db->getQuery(EnterpriseRoles::query(entrepriseId), docdb::Source::Server);
    const docdb::QuerySnapshot roles = co_await task;
    rights->roles = EnterpriseRoles(roles.docs());
    co_return rights;
}

const std::vector<WriteRight>& writeRights() {
    const Who none = Who::noDevice();
    static const std::vector<WriteRight> rights = {
        // Catalogue: the product and category editors' rights; a sale moves a product's stock.
        // Removing a category removes its products.
        {Collections::produits, {A::ajouterModifierDesProduits}, {A::ajouterModifierDesProduits},
         {A::supprimerDesProduits, A::supprimerCategorie}, {{kStockFields, kMovesStock}}},
        // The storefront's copy follows its product and category.
        {Collections::produitsVitrine, kFollowsProducts, kFollowsProducts,
         {A::supprimerDesProduits, A::supprimerCategorie, A::ajouterModifierDesProduits, A::gererSiteVitrine}, {}},
        // A digital product's keys: imported by the editor, handed out by a sale.
        {sub(Collections::produits, Collections::clesDigitales), {A::ajouterModifierDesProduits},
         {A::ajouterModifierDesProduits, A::vendreDesProduits}, {A::ajouterModifierDesProduits}, {}},
        {Collections::categories, {A::ajouterModifierCategorie}, {A::ajouterModifierCategorie}, {A::supprimerCategorie}, {}},
        // The product assistant's jobs: the back end creates them, their own user (the rule's
        // scope) marks one applied and deletes it.
        {Collections::productAiJobs, none, {}, {}, {}},
        // Saved cart lines: no screen writes them any more; a product's removal takes its own.
        {Collections::paniers, none, none, {A::supprimerDesProduits, A::supprimerCategorie}, {}},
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
        // What the kitchen got of each order line: recorded once per print, never changed.
        {Collections::lignesCuisineImprimees, kPrintsKitchen, none, none, {}},
        {Collections::commandesBrouillon, {A::vendreDesProduits}, {A::vendreDesProduits}, {A::vendreDesProduits}, {}},
        // A customer's balances move with the movement or the order that explains them
        // (checkCustomerBalances); the selling right alone edits the delivery recipient.
        {Collections::clients, {A::ajouterModifierClients, A::vendreDesProduits},
         {A::ajouterModifierClients, A::vendreDesProduits, A::effectuerDesPaiements}, {A::supprimerClient},
         {{{ClientKeys::soldeCompte}, {A::ajouterModifierClients, A::creerRetourDefectueux}},
          {{ClientKeys::carteReduction}, kWritesOrders}}},
        // A shop's coupons: the social networks' screen; a sale counts a use.
        {sub(Collections::boutiques, Collections::promotionsSociales), {A::gererReseaux}, {A::gererReseaux}, {A::gererReseaux},
         {{{QStringLiteral("utilisations"), QStringLiteral("updated_at")}, [] {
               Actions a = kWritesOrders;
               a.push_back(A::gererReseaux);
               return a;
           }()}}},
        // Remote customer displays: each till publishes its session, code and screen; the back
        // end alone revokes and removes them.
        {Collections::customerDisplaySessions, kShowsCustomerDisplay, kShowsCustomerDisplay, none, {}},
        {Collections::customerDisplayCodes, kShowsCustomerDisplay, kShowsCustomerDisplay, none, {}},
        // An online order's delivery: offered and assigned from the order's sheet; expired
        // offers stay.
        {QStringLiteral("livraison_offres"), {A::modifierCommande}, {A::modifierCommande}, none, {}},
        // The restaurant floor and its bookings: the floor plan's right, for every change.
        {Collections::sections, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {}},
        {Collections::tables, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {}},
        {Collections::reservations, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {A::ajouterModifierClients}, {}},
        // Expense types: the screen's rights; any till adds the shop's default one.
        {Collections::typeMouvementCash, {}, {A::ajouterModifierTypeMouvementCash}, {A::supprimerTypeMouvementCash}, {}},
        // A currency change: archived by the shop's editor as he changes the currency; an
        // archived credit is still paid. Archives are never deleted.
        {CurrencyArchiveKeys::collection, {A::ajouterModifierPointDeVente}, {A::ajouterModifierPointDeVente}, none, {}},
        {sub(CurrencyArchiveKeys::collection, CurrencyArchiveKeys::ventesCredit), {A::ajouterModifierPointDeVente},
         {A::ajouterModifierPointDeVente, A::effectuerDesPaiements}, none, {}},
        {sub(CurrencyArchiveKeys::collection, CurrencyArchiveKeys::clientsCredit), {A::ajouterModifierPointDeVente},
         {A::ajouterModifierPointDeVente}, none, {}},
        // Settings. A shop's own copies that any till keeps current: exchange rates met while
        // entering prices, the orders migration's mark; the enterprise's copy only as the
        // enterprise document holds it, save for those who edit the enterprise.
        {Collections::boutiques, {A::ajouterModifierPointDeVente}, kEditsShop, {A::supprimerPointDeVente},
         {{{BoutiqueKeys::tauxDevises, BoutiqueKeys::commandeStatsDenormMigration, BoutiqueKeys::commandeStatsDenormMigrationAt}, {}},
          {{BoutiqueKeys::entreprise}, kEditsEntreprise, followsEntreprise}}},
        // The shop's public storefront copy, republished with the shop.
        {Collections::boutiquesPublic, kEditsStorefront, kEditsStorefront,
         [] {
             Actions a = kEditsStorefront;
             a.push_back(A::supprimerPointDeVente);
             return a;
         }(),
         {}},
        // The shop's delivery people: its storefront settings.
        {BoutiqueLivreur::collection, kEditsStorefront, kEditsStorefront, kEditsStorefront, {}},
        {Collections::entreprises, {A::ajouterModifierEntreprises}, kEditsEntreprise, {A::supprimerEntreprises}, {}},
        // An enterprise's numbering series: any till takes its next number (the rule lets a
        // counter only count up by one).
        {sub(Collections::entreprises, Collections::compteurs), {}, {}, none, {}},
        // Notifications: written by the back end; each user marks those he read. Push tokens:
        // each signed-in device registers and forgets its own.
        {Collections::boutiqueNotifications, none, none, none, {{{QStringLiteral("read_user_ids")}, {}}}},
        {Collections::boutiqueFcmTokens, {}, {}, {}, {}},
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

const WriteRight* writeRightOf(const QString& path) {
    static const QHash<QString, const WriteRight*> byPath = [] {
        QHash<QString, const WriteRight*> h;
        for (const auto& r : writeRights()) h.insert(r.path, &r);
        return h;
    }();
    return byPath.value(path, nullptr);
}

const QStringList& ownRulePaths() {
    static const QStringList paths = ownRules().keys();
    return paths;
}

void checkRights(const Rights& rights, const docdb::Write& write, const std::optional<docdb::Map>& before,
                 const std::optional<docdb::Map>& after, const Reader& read) {
    if (!before && !after) return;
    const auto p = docdb::paths::parseDocument(write.path);
    // By the whole path, as the access rules go: an archive's "caisses" is no cash session.
    const CollectionRule* known = ruleOf(p.collection);
    const QString path = known ? known->path : QString();
    if (const auto own = ownRules().constFind(path); own != ownRules().constEnd())
        return (*own)(rights, write, p, before, after, read);
    if (path == Collections::commandes) checkOrderPayment(rights, before, after);
    const WriteRight* rule = writeRightOf(path);
    if (!rule) denied(QStringLiteral("No device writes %1").arg(write.path));
    const auto refuse = [&] { denied(QStringLiteral("Your role does not allow this write: %1").arg(write.path)); };
    if (!before) {
        if (!mayAny(rights, rule->create)) refuse();
        return;
    }
    if (!after) {
        if (!mayAny(rights, rule->remove)) refuse();
        return;
    }
    for (const QString& field : changedFields(&*before, &*after)) {
        const auto own = std::find_if(rule->fields.begin(), rule->fields.end(),
                                      [&](const FieldRight& f) { return f.fields.contains(field); });
        if (own == rule->fields.end()) {
            if (!mayAny(rights, rule->update)) refuse();
        } else if (!rights.mayAny(own->actions) && !(own->keptEqual && read && own->keptEqual(rights, *after, read))) {
            refuse();
        }
    }
}

}  // namespace backend::access
