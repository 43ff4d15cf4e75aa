#include "customers/manual_credit_order.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money_field.h"
#include "foundation/order_numbers.h"
#include "orders/commande.h"
#include "orders/commande_keys.h"
#include "roles/user_action.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCreditOrder, "dorvik.customers.creditOrder")

namespace K = CommandeKeys;
namespace P = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

QString T(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

ManualCreditOrder::Outcome refusal(const QString& message) { return {false, message, T("error"), {}}; }

QString failureText(const std::exception& e) {
    if (const auto* err = dynamic_cast<const dorvik::Error*>(&e)) return AppTranslations::tr(err->translationKey());
    return QString::fromUtf8(e.what());
}
}  // namespace

ManualCreditOrder::ManualCreditOrder(docdb::Database db, platform::KeyValueStore& store, platform::Clock& clock,
                                     const SessionUserSource& session)
    : db_(std::move(db)), store_(store), clock_(clock), session_(session) {}

Map ManualCreditOrder::document(const Boutique& shop, const Customer& client, qint64 amount, const QString& numero,
                                const Map& caissier, const QDateTime& at, qint64 lineMs) {
    const QString undefined = T("undefined");
    const QString produitId = QStringLiteral("non_defini_") + QString::number(lineMs);
    const Map produit{{P::id, produitId},
                      {P::nom, undefined},
                      {P::prixVente, amount},
                      {P::image, ProduitDefaults::placeholderImage},
                      {P::prixAchat, qint64(0)},
                      {P::suivreStock, false},
                      {P::categorie, Map{{P::nom, undefined}}}};
    const Map ligne{{K::quantite, qint64(1)}, {K::produit, produit}};
    return Map{{K::ordre, qint64(0)},
               {K::proFormat, false},
               {K::montantTotal, amount},
               {K::montantPayer, qint64(0)},
               {K::dateCommande, Value(at)},
               {K::dateOnly, qint64(Dates::dayKey(at.date()))},
               {K::lignes, Array{ligne}},
               {K::produits, Array{produitId}},
               {K::client, client.toJson()},
               {K::numeroCommande, numero},
               {K::caissier, caissier},
               {K::boutique, shop.toJson()},
               {K::reduction, qint64(0)},
               {K::credit, amount},
               {K::restaurant, false},
               {K::affecterStock, false},
               {K::paiements, Array{}},
               {K::methodes, Array{}},
               {K::montantTva, qint64(0)},
               {K::montantTtc, amount},
               {K::montantHt, amount},
               {K::rappel, true},
               {K::freeForm, true},
               {K::status, false},
               {K::commandeEnGros, false}};
}

QCoro::Task<ManualCreditOrder::Outcome> ManualCreditOrder::create(Boutique shop, Customer client, QString typed) const {
    const std::optional<Utilisateur> user = session_.user();
    if (!user || !user->can(UserAction::ajouterModifierClients)) co_return refusal(T("action_not_permitted"));
    if (typed.trimmed().isEmpty()) co_return refusal(T("balance_required"));
    const std::optional<qint64> amount = MoneyField::parse(typed, shop.devise);
    if (!amount) co_return refusal(T("creation_error") + QStringLiteral(": ") + T("invalid_amount"));
    if (*amount <= 0) co_return refusal(T("balance_must_be_greater_than_zero"));
    try {
        // The number first, then one time for the order's date and day, then the line's.
        QCoro::Task<QString> numbering =
            OrderNumbers::nextOrderNumber(db_, store_, shop.entreprise.value(K::id).toString(), shop.id);
        const QString numero = co_await numbering;
        const QDateTime at = clock_.now();
        const Map doc = document(shop, client, *amount, numero, user->toJson(), at, clock_.nowMs());
        const docdb::DocumentReference added = Commande::create(doc);
        co_return Outcome{true, T("order_created_successfully"), T("success"), added.id()};
    } catch (const std::exception& e) {
        qCWarning(lcCreditOrder) << "credit order not created" << e.what();
        co_return refusal(T("creation_error") + QStringLiteral(": ") + failureText(e));
    }
}
