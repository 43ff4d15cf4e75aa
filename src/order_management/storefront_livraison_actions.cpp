/*
 * Gives an online order to one delivery person or offers it to all of them, and words the result
 * for the screen. Both operations check the user's right, run the matching
 * StorefrontLivraisonAdmin call, reload the order and then build the Outcome. Texts are reported
 * apart from the operation itself: one that was not sent adds a line to the message, while the
 * Outcome stays successful.
 */
#include "order_management/storefront_livraison_actions.h"

#include "foundation/app_translations.h"
#include "order_management/commande_after_retour.h"
#include "printing/tickets/storefront_fulfillment.h"

namespace A = StorefrontLivraisonAdmin;

namespace {
// Begins with a line break because it is appended to a success message.
QString line(const char* key) { return QStringLiteral("\n") + T(key); }
}  // namespace

StorefrontLivraisonActions::StorefrontLivraisonActions(CashDevice device, Boutique shop, A::Links links, A::Texter texter)
    : device_(std::move(device)), shop_(std::move(shop)), links_(std::move(links)), texter_(std::move(texter)) {}

bool StorefrontLivraisonActions::mayChange() const {
    // Without a user function or a current user there is no right, so both operations answer with
    // refused().
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    return user && user->can(UserAction::modifierCommande, device_.permissions());
}

bool StorefrontLivraisonActions::managesLivreur(const Commande& order) {
    // A delivery with no status yet counts as not delivered, so its delivery person can still be
    // managed.
    return StorefrontFulfillment::isStorefrontDelivery(order) && order.statutFulfillment.value_or(QString()) != StorefrontFulfillment::livre;
}

StorefrontLivraisonActions::Outcome StorefrontLivraisonActions::refused() const {
    return Outcome{false, std::nullopt, T("error"), T("action_not_permitted")};
}

QCoro::Task<std::optional<std::vector<BoutiqueLivreur>>> StorefrontLivraisonActions::livreurs() const {
    try {
        QCoro::Task<std::vector<BoutiqueLivreur>> reading = BoutiqueLivreur::activeOf(device_.db, shop_.id);
        std::vector<BoutiqueLivreur> people = co_await reading;
        co_return std::optional<std::vector<BoutiqueLivreur>>(std::move(people));
    } catch (const std::exception&) {
        // No value means the read failed, while an empty list means the shop has no active
        // delivery person. Callers should keep the two apart.
        co_return std::nullopt;
    }
}

// The order and the person are taken by value so that they last across the waits. The shop, links
// and texter belong to this object, which must therefore outlive the task.
QCoro::Task<StorefrontLivraisonActions::Outcome> StorefrontLivraisonActions::assign(Commande order, BoutiqueLivreur livreur) const {
    if (!mayChange()) co_return refused();
    try {
        const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
        QCoro::Task<A::AssignResult> assigning =
            A::assign(device_.db, device_.guard.get(), device_.clock, shop_, order, livreur, user, links_, texter_);
        const A::AssignResult r = co_await assigning;
        Outcome out;
        // Read again, not reused from the caller's copy, and done before success is tested, so
        // that an Outcome for a refused assignment carries the reloaded order too.
        out.order = co_await CommandeAfterRetour::reload(device_.db, device_.guard, device_.clock, order.id);
        if (!r.success) {
            out.title = T("error");
            out.message = A::errorMessage(r.error);
            co_return out;
        }
        out.ok = true;
        out.title = T("operation_successful");
        out.message = trParams(QStringLiteral("storefront_livraison_assign_success"), {{QStringLiteral("nom"), livreur.nom}});
        // The assignment stands even when the text did not go out. An "invalid_phone" error adds
        // the line about the person's phone, "sms_api_not_configured" the one about the gateway,
        // and any other error the general failure line.
        if (!r.smsSent)
            out.message += line(r.smsError == QLatin1String("invalid_phone")            ? "storefront_livraison_error_livreur_phone"
                                : r.smsError == QLatin1String("sms_api_not_configured") ? "storefront_livraison_error_sms"
                                                                                       : "storefront_livraison_sms_failed");
        co_return out;
    } catch (const std::exception& e) {
        co_return Outcome{false, std::nullopt, T("error"), QString::fromUtf8(e.what())};
    }
}

QCoro::Task<StorefrontLivraisonActions::Outcome> StorefrontLivraisonActions::dispatchToAll(Commande order) const {
    if (!mayChange()) co_return refused();
    try {
        const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
        QCoro::Task<A::DispatchResult> offering =
            A::dispatchToAll(device_.db, device_.guard.get(), LedgerCommitter(device_.guard.get()), device_.clock, shop_, order, user, links_,
                             texter_);
        const A::DispatchResult r = co_await offering;
        Outcome out;
        // As in assign(), the reload comes before the success test, so a refused offer also
        // returns the reloaded order.
        out.order = co_await CommandeAfterRetour::reload(device_.db, device_.guard, device_.clock, order.id);
        if (!r.success) {
            out.title = T("error");
            out.message = A::errorMessage(r.error);
            co_return out;
        }
        out.ok = true;
        out.title = T("operation_successful");
        // The count is the number of texts sent, not of people the order was offered to.
        out.message = trParams(QStringLiteral("storefront_livraison_dispatch_success"), {{QStringLiteral("count"), QString::number(r.smsSent)}});
        // The gateway is checked first, since without it the other counts explain nothing. With it
        // ready and no text sent, two people without a phone give the phone line, and none without
        // a phone gives the sending failure. With three sent and one person without a phone, no
        // line is added.
        if (!r.smsReady) out.message += line("storefront_livraison_error_sms");
        else if (r.smsSent == 0) out.message += line(r.withoutPhone == 0 ? "storefront_livraison_sms_failed" : "storefront_livraison_error_livreur_phone");
        co_return out;
    } catch (const std::exception& e) {
        co_return Outcome{false, std::nullopt, T("error"), QString::fromUtf8(e.what())};
    }
}
