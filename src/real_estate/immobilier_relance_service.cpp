/*
 * Turns a late-payment alert into an SMS to the tenant. envoyerRappel checks the right and the
 * shop's switch, replaces the tenant copied in the transaction by the stored record, has message
 * write the text with amountText's amount, then sends it and writes the audit entry. A refused
 * right throws; the other obstacles it checks for yield false.
 */
#include "real_estate/immobilier_relance_service.h"

#include "foundation/money.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immo_fields.h"
#include "real_estate/immobilier_audit_service.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "session/sms_message.h"

#include <QDebug>

namespace {
namespace IrsTK = TransactionImmobiliereKeys;

// A missing or non-text value gives an empty string, so the callers need only an isEmpty test.
QString irsText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isString() ? v.toString() : QString();
}
}  // namespace

// The sign is written apart from the digits: -5 in a currency with cents has magnitude 5, so 0
// units and 05 cents, giving "-0.05 USD"; dividing the signed value would lose the minus. The
// cents are padded to two digits.
QString ImmobilierRelanceService::amountText(qint64 stored, const QString& devise) {
    if (!Money::currencyHasDecimals(devise)) return QString::number(stored) + QLatin1Char(' ') + devise;
    const qint64 magnitude = stored < 0 ? -stored : stored;
    return (stored < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0')) + QLatin1Char(' ') + devise;
}

// Joins only the parts that exist: without a name the greeting is a bare "Bonjour", without a
// property name the text says "votre logement", and a montant that is no number leaves out the
// bracketed amount.
QString ImmobilierRelanceService::message(const docdb::Map& transaction, const docdb::Map& tenant, const Boutique& shop) {
    const QString name = (irsText(tenant, ActeurImmobilierKeys::prenom) + QLatin1Char(' ') + irsText(tenant, ActeurImmobilierKeys::nom)).trimmed();
    const docdb::Value bien = transaction.value(IrsTK::bien);
    QString bienNom = bien.isMap() ? irsText(bien.toMap(), BienImmobilierKeys::nom) : QString();
    if (bienNom.isEmpty()) bienNom = QStringLiteral("votre logement");
    QString text = QStringLiteral("Bonjour");
    if (!name.isEmpty()) text += QLatin1Char(' ') + name;
    text += QStringLiteral(", rappel: paiement en retard pour ") + bienNom;
    const docdb::Value montant = transaction.value(IrsTK::montant);
    if (montant.isInt() || montant.isDouble()) text += QStringLiteral(" (") + amountText(montant.toInt(), shop.devise) + QLatin1Char(')');
    text += QStringLiteral(". Merci de régulariser. — ") + shop.nom;
    return text;
}

QCoro::Task<bool> ImmobilierRelanceService::envoyerRappel(AlerteImmobiliere alerte, Boutique shop) const {
    ImmoErrors::requireAny(s_.session, {UserAction::ajouterPaiementsImmobiliers});
    if (!shop.autoSms) co_return false;
    // Refers into alerte, which the coroutine holds by value, so it stays valid across the awaits
    // below.
    const docdb::Map& data = alerte.data;
    if (data.isEmpty()) co_return false;
    const docdb::Value embedded = data.value(IrsTK::locataire);
    docdb::Map tenant = embedded.isMap() ? embedded.toMap() : docdb::Map{};
    const QString tenantId = ImmoFields::idOf(tenant);
    // A tenant without an id cannot be looked up; the copy in the transaction then serves as it
    // is, as it does when the record no longer exists.
    if (!tenantId.isEmpty()) {
        try {
            auto reading = s_.db.collection(ActeurImmobilierKeys::collection).doc(tenantId).get();
            const docdb::DocumentSnapshot doc = co_await reading;
            // The fresh record, so that a corrected phone number is the one used.
            if (doc.exists()) tenant = ActeurImmobilier::fromJson(doc.id(), doc.data()).toJson();
        } catch (const std::exception& e) {
            qWarning().noquote() << "reminder not sent, tenant unreadable:" << tenantId << e.what();
            co_return false;
        }
    }
    const QString phone = irsText(tenant, ActeurImmobilierKeys::telephone).trimmed();
    if (phone.isEmpty()) co_return false;
    const QString text = message(data, tenant, shop);
    try {
        auto sending = sendMessage(sms_, SmsPurposes::rentReminder, phone, text, shop);
        const bool sent = co_await sending;
        if (!sent) co_return false;
        ImmobilierAuditService(s_).log(QStringLiteral("relance.sms"), shop, irsText(data, IrsTK::id), QStringLiteral("transaction"),
                                       docdb::Map{{"telephone", phone}});
    } catch (const std::exception& e) {
        qWarning().noquote() << "reminder not sent:" << e.what();
        co_return false;
    }
    co_return true;
}
