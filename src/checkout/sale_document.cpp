/*
 * Builds the order map for a checkout sale from the page's state and the values settled at save
 * time. rest, asksReminder and creditFor work out the unpaid part and its reminder; build does not
 * call them but copies the Credit it finds in Inputs, so the caller has to run them first. build
 * itself reads the page without changing it, reworks the cart lines, then adds groups of fields
 * that depend on the shop type and on whether an existing order is being edited.
 */
#include "checkout/sale_document.h"

#include "catalogue/produit_keys.h"
#include "foundation/dates.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "session/utilisateur.h"

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace SaleDocument {

namespace {
bool isDelivery(const Boutique& shop) { return shop.boutiqueType() == BoutiqueType::entrepriseLivraison; }
}  // namespace

// Overpaying gives 0 and a negative payment cannot raise the rest above the total: for 1000 due,
// paying 300 leaves 700, paying 1200 leaves 0 and paying -100 leaves 1000. The inner qMax keeps
// the upper bound from falling below the lower one when the total is negative.
qint64 rest(qint64 montantTtc, qint64 paye) { return qBound<qint64>(0, montantTtc - paye, qMax<qint64>(0, montantTtc)); }

bool asksReminder(const Boutique& shop) {
    return !isDelivery(shop) && !BoutiqueCargo::isCargoBoutique(shop) && !BoutiquePressing::isPressingBoutique(shop);
}

Credit creditFor(const Boutique& shop, qint64 r, const std::optional<QDate>& reminder) {
    Credit c;
    // Nothing is owed, so the defaults stand: credit 0, no date, rappel true.
    if (r < 1) return c;
    c.credit = r;
    if (!asksReminder(shop)) return c;
    // Where a reminder is asked for, rappel becomes false whether or not a day was given; the day
    // itself is stored as midnight at its start.
    c.rappel = false;
    if (reminder) c.dateRappel = Value(QDateTime(*reminder, QTime(0, 0)));
    return c;
}

Map build(const PaiementPageState& page, const Inputs& in) {
    const CheckoutArgs& a = page.args();
    const Boutique& shop = page.currentBoutique();
    // An edit needs a previous order with an id and no request to save as new. It decides below
    // whether the history and the earlier statuses are carried over.
    const bool edit = a.historique && !a.historique->id.isEmpty() && !in.createAsNew;
    // A proforma gets no cargo fields, even in a cargo shop.
    const bool cargo = BoutiqueCargo::isCargoBoutique(shop) && !a.proformat;

    Array methodes;
    for (const Value& p : page.paiements()) methodes.push_back(p.toMap().value(PaiementKeys::methode));
    Array lignes;
    Array produits;
    double poidsTotal = 0;
    for (const Value& v : page.lignes()) {
        Map l = v.toMap();
        const Map produit = l.value(K::produit).toMap();
        produits.push_back(produit.value(K::id).toString());
        // For a product priced by weight the quantity is the weight in kilograms. Lines of 3 and 5
        // get 3 and 5 kg and bring the total to 8; other lines add nothing.
        if (cargo && produit.value(ProduitKeys::tarifAuPoids) == Value(true)) {
            const double kg = double(l.value(K::quantite).toInt());
            l.insert(CommandeKeys::poidsKg, kg);
            poidsTotal += kg;
        }
        lignes.push_back(std::move(l));
    }

    Map m;
    m.insert(K::ordre, in.ordre);
    m.insert(K::proFormat, a.proformat);
    m.insert(K::montantTotal, page.montantTotal());
    m.insert(K::montantPayer, in.paye);
    m.insert(K::paiements, page.paiements());
    m.insert(K::methodes, methodes);
    m.insert(K::dateCommande, in.dateCommande);
    m.insert(K::dateOnly, Dates::dateTimeToInt(in.dateCommande));
    m.insert(K::lignes, lignes);
    m.insert(K::produits, produits);
    m.insert(K::client, page.client() ? Value(page.client()->toJson()) : Value());
    m.insert(K::numeroCommande, in.numero);
    m.insert(K::caissier, in.caissier ? Value(in.caissier->toJson()) : Value(Map()));
    m.insert(K::boutique, shop.toJson());
    m.insert(K::reduction, page.reduction());
    // The source is kept only beside a reduction of at least 1; otherwise null is written.
    m.insert(K::reductionSource, page.reduction() >= 1 && !page.reductionSource().isEmpty() ? Value(page.reductionSource()) : Value());
    if (page.reductionSource() == CommandeKeys::sourceCoupon && page.couponId() && page.reduction() >= 1) {
        m.insert(CommandeKeys::couponId, *page.couponId());
        m.insert(CommandeKeys::couponCode, page.couponCode().value_or(QString()));
    }
    m.insert(K::commandeEnGros, a.commandeEnGros || page.calculator().estCommandeEnGros(page.panier()));
    m.insert(K::economieGros, page.calculator().calculerEconomieGros(page.panier()));
    // The replaced order is embedded without its own history, so repeated edits keep one level
    // instead of nesting ever deeper. A former proforma is not kept as history.
    if (edit && !a.historique->proFormat) {
        Map previous = a.historique->toJson();
        previous.remove(K::historique);
        m.insert(K::historique, previous);
    }
    m.insert(CommandeKeys::tva, page.tauxTva());
    m.insert(K::montantTtc, page.montantTtc());
    m.insert(K::montantTva, page.montantTva());
    m.insert(K::montantHt, page.montantHt());
    m.insert(K::dateRappel, in.credit.dateRappel);
    m.insert(K::rappel, in.credit.rappel);
    m.insert(K::affecterStock, page.affecterStock());
    if (cargo) {
        const std::optional<QString> reference =
            page.referenceSuivi() && !page.referenceSuivi()->trimmed().isEmpty() ? page.referenceSuivi() : std::nullopt;
        const std::optional<QString> statut = edit ? a.historique->statutExpedition : std::nullopt;
        // A total weight of 0 is passed as none, meaning no line was priced by weight.
        const Map fields = BoutiqueCargo::cargoFieldsForNewCommande(
            page.paysProvenance(), reference, statut, poidsTotal > 0 ? std::optional<double>(poidsTotal) : std::nullopt);
        for (const auto& [k, v] : fields) m.insert(k, v);
    }
    if (BoutiquePressing::isPressingBoutique(shop)) {
        Value pickup;
        // A newly chosen pickup date wins over the earlier order's. That fallback also applies
        // when saving as new, whereas the status below is carried over only by an edit.
        if (in.dateRecuperationPrevue) pickup = Value(*in.dateRecuperationPrevue);
        else if (a.historique) pickup = a.historique->dateRecuperationPrevue;
        const std::optional<QString> statut = edit ? a.historique->statutPressing : std::nullopt;
        for (const auto& [k, v] : BoutiquePressing::pressingFieldsForNewCommande(pickup, statut)) m.insert(k, v);
    }
    // A proforma has no credit key at all, rather than a credit of 0.
    if (!a.proformat) m.insert(K::credit, in.credit.credit);
    return m;
}

}  // namespace SaleDocument
