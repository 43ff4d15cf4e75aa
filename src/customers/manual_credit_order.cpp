/*
 * Turns a typed amount into a one-line sale left on credit. create() checks the user's right, then
 * the text, then the amount, and refuses before the writer is asked for anything; after that it
 * takes an order number, builds the draft and commits it, and an exception from those steps
 * becomes a refusal too. draft() reads no clock and writes nothing: number, date and line time are
 * handed to it.
 */
#include "customers/manual_credit_order.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "roles/user_action.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCreditOrder, "dorvik.customers.creditOrder")

namespace P = ProduitKeys;
using docdb::Map;

ManualCreditOrder::Outcome creditRefusal(const QString& message) { return {false, message, T("error"), {}}; }

// The application's own errors carry a translation key; another exception shows its what() text as
// it stands, untranslated.
QString creditFailureText(const std::exception& e) {
    if (const auto* err = dynamic_cast<const dorvik::Error*>(&e)) return AppTranslations::tr(err->translationKey());
    return QString::fromUtf8(e.what());
}
}  // namespace

// The writer is held by reference, so it must outlive this object and any create() still
// suspended.
ManualCreditOrder::ManualCreditOrder(const SaleWrite& writer) : writer_(writer) {}

SaleDraft ManualCreditOrder::draft(const Boutique& shop, const Customer& client, qint64 amount, const QString& numero,
                                   const QDateTime& at, qint64 lineMs) {
    const QString undefined = T("undefined");
    // A lineMs of 1700000000000 gives the id "non_defini_1700000000000".
    const QString produitId = QStringLiteral("non_defini_") + QString::number(lineMs);
    const Map produit{{P::id, produitId},
                      {P::nom, undefined},
                      {P::prixVente, amount},
                      {P::image, ProduitDefaults::placeholderImage},
                      {P::prixAchat, qint64(0)},
                      {P::suivreStock, false},
                      {P::categorie, Map{{P::nom, undefined}}}};
    SaleDraft d;
    d.kind = SaleDraft::Kind::ManualCredit;
    d.shop = shop;
    d.numero = numero;
    d.date = at;
    d.customer = client;
    d.items.push_back(SaleDraft::Line{QString(), produit, 1, {}, 1, {}});
    // Filled by position, so reordering the fields of this struct would silently move the debt: it
    // goes in the first, second and fourth places, zero in the others.
    d.amounts = {amount, amount, 0, amount, 0};
    d.credit.amount = amount;
    d.unmoved = SaleDraft::Unmoved::NotTracked;
    d.batchTag = batchTag;
    d.commitRefusedKey = QStringLiteral("order_creation_error");
    return d;
}

QCoro::Task<ManualCreditOrder::Outcome> ManualCreditOrder::create(Boutique shop, Customer client, QString typed) const {
    const std::optional<Utilisateur> user = writer_.session().user();
    if (!user || !user->can(UserAction::ajouterModifierClients, writer_.session().roles())) co_return creditRefusal(T("action_not_permitted"));
    // Tested before parsing so that a blank field gets its own message instead of the invalid
    // amount one.
    if (typed.trimmed().isEmpty()) co_return creditRefusal(T("balance_required"));
    const std::optional<qint64> amount = MoneyField::parse(typed, shop.devise);
    if (!amount) co_return creditRefusal(T("creation_error") + QStringLiteral(": ") + T("invalid_amount"));
    if (*amount <= 0) co_return creditRefusal(T("balance_must_be_greater_than_zero"));
    try {
        // The number first, then one time for the order's date and day, then the line's.
        QCoro::Task<QString> numbering = writer_.nextOrderNumber(shop);
        const QString numero = co_await numbering;
        const QDateTime at = writer_.clock().now();
        SaleWrite::Questions none;
        QCoro::Task<std::optional<SaleWrite::Saved>> commit =
            writer_.commit(draft(shop, client, *amount, numero, at, writer_.clock().nowMs()), none);
        const std::optional<SaleWrite::Saved> saved = co_await commit;
        // An empty result without an exception is a refusal as well, but brings no reason to
        // append to the message.
        if (!saved) co_return creditRefusal(T("creation_error"));
        co_return Outcome{true, T("order_created_successfully"), T("success"), saved->orderId};
    } catch (const std::exception& e) {
        qCWarning(lcCreditOrder) << "credit order not created" << e.what();
        co_return creditRefusal(T("creation_error") + QStringLiteral(": ") + creditFailureText(e));
    }
}
