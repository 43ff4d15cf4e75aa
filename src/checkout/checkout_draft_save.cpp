// The draft save of the checkout page: what a sales representative keeps instead of a sale.
#include "checkout/checkout_save.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "orders/commande.h"
#include "orders/commande_brouillon.h"
#include "orders/commande_brouillon_keys.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"

#include <QLoggingCategory>
#include <QPointer>

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace CheckoutSave {

namespace {
Q_LOGGING_CATEGORY(lcDraft, "dorvik.checkout.draft")

Map draftDocument(const PaiementPageState& page, const std::optional<Utilisateur>& user) {
    const CheckoutArgs& a = page.args();
    const Boutique& shop = page.currentBoutique();
    qint64 paye = 0;
    Array methodes;
    // One pass sums the amounts and collects the methods, so the methods keep the order and the
    // number of the payments.
    for (const Value& p : page.paiements()) {
        paye += Commande::parseMoneyField(p.toMap().value(PaiementKeys::montant));
        methodes.push_back(p.toMap().value(PaiementKeys::methode));
    }
    Array produits;
    for (const Panier& line : page.panier()) produits.push_back(line.produit.value(K::id).toString());
    // Read once and used for both the stored moment and its integer day, so the two cannot fall on
    // different sides of midnight.
    const QDateTime date = page.dateCommande().value_or(page.clock().now());

    Map m;
    m.insert(K::numeroCommande, CommandeBrouillon::generateNumeroCommande(page.clock()));
    m.insert(K::montantTotal, page.montantTtc());
    m.insert(K::montantPayer, paye);
    m.insert(K::dateCommande, date);
    m.insert(K::dateOnly, Dates::dateTimeToInt(date));
    m.insert(K::lignes, page.lignes());
    m.insert(K::produits, produits);
    m.insert(K::caissier, user ? Value(user->toJson()) : Value(Map()));
    m.insert(K::boutique, shop.toJson());
    m.insert(K::reduction, page.reduction());
    m.insert(K::credit, page.montantTtc() - paye);
    m.insert(K::restaurant, shop.isHospitality());
    m.insert(K::paiements, page.paiements());
    m.insert(K::methodes, methodes);
    m.insert(CommandeKeys::tva, page.tauxTva());
    m.insert(K::montantTtc, page.montantTtc());
    m.insert(K::montantTva, page.montantTva());
    m.insert(K::montantHt, page.montantHt());
    m.insert(CommandeBrouillonKeys::creditCadeauUtilise, 0);
    m.insert(K::reductionSource, page.reductionSource());
    // A coupon held by the page is stored only while the reduction comes from it; with another
    // reduction source both coupon keys stay out of the map.
    if (page.reductionSource() == QStringLiteral("coupon") && page.couponId()) {
        m.insert(CommandeKeys::couponId, *page.couponId());
        m.insert(CommandeKeys::couponCode, page.couponCode().value_or(QString()));
    }
    m.insert(K::commandeEnGros, a.commandeEnGros);
    m.insert(K::economieGros, 0);
    m.insert(K::suivreLivraison, false);
    m.insert(CommandeBrouillonKeys::note, QString());
    m.insert(CommandeBrouillonKeys::keys, produits);
    if (page.client()) m.insert(K::client, page.client()->toJson());
    // The two keys are present with a null value in hospitality shops and absent in the others.
    if (shop.isHospitality()) {
        m.insert(K::table, Value());
        m.insert(K::serveur, Value());
    }
    return m;
}
}  // namespace

QCoro::Task<Outcome> saveCommandeBrouillon(PaiementPageState& page, docdb::Database db, WriteGuardService& guard,
                                           const SessionUserSource& session) {
    Outcome out;
    // A second call during a running save gets an empty outcome, which shows nothing, and leaves
    // the flag to the first call.
    if (page.isSaving()) co_return out;
    if (!session.can(UserAction::vendreDesProduits)) {
        out.message = trKey("access_denied");
        out.title = trKey("error");
        out.error = true;
        co_return out;
    }
    if (page.loadError() || page.panier().isEmpty()) {
        out.message = trKey("empty_cart_draft_message");
        out.title = trKey("empty_cart");
        out.error = true;
        co_return out;
    }
    // Turns null when the page is destroyed, which can happen during the waits below; the page
    // reference itself must not be used after them.
    QPointer<PaiementPageState> shown(&page);
    platform::KeyValueStore& store = page.store();  // outlives the page
    // Raised before the first wait, so another tap returns at the check above. Only the failure
    // path lowers it again; after a saved draft it stays up.
    page.setSaving(true);
    try {
        // The whole document is built before anything is awaited, while the page is certain to be
        // there.
        const Map map = draftDocument(page, session.user());
        const std::optional<docdb::Map>& resumed = page.args().brouillon;
        // A copy of its own, because the success message still needs it after the waits, when the
        // page and its arguments may be gone. A resumed map with an empty id counts as a new
        // draft.
        const QString resumedId = resumed ? resumed->value(K::id).toString() : QString();
        if (resumedId.isEmpty()) {
            CommandeBrouillon::create(db, guard, session, page.clock(), map);
        } else {
            CommandeBrouillon draft;
            draft.id = resumedId;
            QCoro::Task<void> update = draft.update(db, guard, map);
            co_await update;
        }
        // Reached only if the write above did not throw, so a draft that failed to be written
        // leaves the cart as it was.
        QCoro::Task<void> empty = Panier::empty(store);
        co_await empty;
        out.draftSaved = true;
        out.message = resumedId.isEmpty() ? trKey("draft_order_saved_success") : trKey("draft_order_updated_success");
        out.title = trKey("draft_saved");
        co_return out;
    } catch (const std::exception& e) {
        qCWarning(lcDraft) << "draft not saved:" << e.what();
        // The page may have closed during the wait; if it is still there, lowering the flag lets
        // the user try again.
        if (shown) shown->setSaving(false);
        out.message = trKey("draft_save_error");
        out.title = trKey("save_error");
        out.error = true;
        co_return out;
    }
}

}  // namespace CheckoutSave
