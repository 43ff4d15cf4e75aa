/*
 * Stores or clears a shop's own payment client id and secret in the shop's document and answers
 * {"ok": true}. The checks go from the caller to the shop to the values: the right to edit points
 * of sale, a shop found for the caller's enterprise, a personal code tied to that same shop, and
 * last the pair itself. A check that fails answers at once, so the one update at the end runs only
 * after they have all passed.
 */
#include "backend/storefront_payment_secrets_handlers.h"
#include "backend/djomy_credentials.h"
#include "backend/produit_ai_creation.h"

#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "session/utilisateur_keys.h"
#include "session/storefront_payment_secrets_service.h"

using docdb::Map;
using docdb::Value;

namespace backend {

namespace {
QString textAt(const Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()).trimmed(); }

// A value with no text form counts as blank, just like text made of spaces only.
bool isBlank(const Value& v) { return records::textForm(v).value_or(QString()).trimmed().isEmpty(); }
}  // namespace

QCoro::Task<ApiAnswer> saveStorefrontPaymentSecrets(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    namespace R = StorefrontPaymentSecretsKeys;
    namespace K = BoutiqueKeys;
    QCoro::Task<bool> may = callerMay(ctx, caller.record, caller.entrepriseId, UserAction::ajouterModifierPointDeVente);
    const bool allowed = co_await may;
    if (!allowed) co_return callableError(403, QStringLiteral("permission-denied"), QStringLiteral("The caller may not change the shop's settings."));
    const QString boutiqueId = textAt(request, R::boutiqueId);
    QCoro::Task<std::optional<Map>> readShop = callersShop(ctx, caller.entrepriseId, boutiqueId);
    const std::optional<Map> shop = co_await readShop;
    if (!shop) co_return callableError(403, QStringLiteral("permission-denied"), QStringLiteral("No such shop in the caller's enterprise."));
    // A user bound to a shop by a personal code keeps to that shop.
    const QString code = textAt(caller.record, UtilisateurKeys::code);
    const Value* own = caller.record.findPath(UtilisateurKeys::boutiqueId);
    // A record without a code skips this test. One with a code but no shop id is refused, as it
    // names no shop to keep to.
    if (!code.isEmpty() && (!own || records::textForm(*own).value_or(QString()) != boutiqueId))
        co_return callableError(403, QStringLiteral("permission-denied"), QStringLiteral("The caller works in another shop."));

    const Value clearValue = request.value(R::clear);
    // Only a boolean true clears: the text "true" or the number 1 goes on to the saving branch.
    const bool clear = clearValue.isBool() && clearValue.toBool();
    const QString clientId = textAt(request, R::djomyClientId);
    const QString clientSecret = textAt(request, R::djomyClientSecret);
    Map fields;
    if (clear) {
        // Both fields become null together, and an id or secret sent along with the clear is
        // ignored.
        fields.insert(K::djomyClientId, Value());
        fields.insert(K::djomyClientSecret, Value());
    } else {
        // An id alone keeps the stored secret; a secret never goes without its id.
        if (clientId.isEmpty() || (clientSecret.isEmpty() && isBlank(shop->value(K::djomyClientSecret))))
            co_return callableError(400, QStringLiteral("invalid-argument"), QStringLiteral("Both the client id and the client secret are needed."));
        if (!usableDjomyId(clientId))
            co_return callableError(400, QStringLiteral("invalid-argument"), QStringLiteral("The client id holds characters it cannot have."));
        fields.insert(K::djomyClientId, clientId);
        // With only a new id sent, the update holds that one field, so the stored secret is not
        // overwritten by empty text.
        if (!clientSecret.isEmpty()) fields.insert(K::djomyClientSecret, clientSecret);
    }
    QCoro::Task<void> write = ctx->db().collection(K::collection).doc(boutiqueId).update(fields);
    co_await write;
    co_return callableResult(Map{{QStringLiteral("ok"), true}});
}

}  // namespace backend
