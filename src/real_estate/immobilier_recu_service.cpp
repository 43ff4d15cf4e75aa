/*
 * Gathers what the invoice sheet shows and turns it into a PDF to print or share. options settles
 * the invoice number first, since the message and the file name depend on it, and packs them with
 * the inputs into an ImmobilierRecu. imprimer and telecharger each build the document afresh from
 * that value, so nothing is kept in the service between calls.
 */
#include "real_estate/immobilier_recu_service.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "orders/commande.h"
#include "orders/commande_keys.h"

namespace {

// The linked order's number; none without a link, or when it cannot be read.
QCoro::Task<std::optional<QString>> irsLinkedNumber(ImmoSources s, TransactionImmobiliere t) {
    if (!t.commandeId || t.commandeId->isEmpty()) co_return std::nullopt;
    // A read that throws counts the same as a missing or empty order: the number is only for
    // display, and options has the transaction's own number to fall back on.
    try {
        auto reading = getDocOfflineSafe(s.guard, s.db.doc(CommandeKeys::collection + QLatin1Char('/') + *t.commandeId));
        const docdb::DocumentSnapshot snap = co_await reading;
        if (!snap.exists() || snap.data().isEmpty()) co_return std::nullopt;
        co_return Commande::fromJson(*t.commandeId, snap.data(), s.clock).numeroCommande;
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<ImmobilierRecu> ImmobilierRecuService::options(Boutique boutique, ContratLocation contrat, qint64 montant,
                                                           std::optional<QString> periodeLabel, TransactionImmobiliere transaction,
                                                           std::optional<QString> numeroCommande) const {
    ImmobilierRecu r;
    // A number given by the caller is taken even when empty, and spares the read.
    if (numeroCommande) {
        r.numero = *numeroCommande;
    } else {
        auto reading = irsLinkedNumber(s_, transaction);
        const std::optional<QString> linked = co_await reading;
        r.numero = linked ? *linked : transaction.numeroCommande.value_or(QString());
    }
    // Must run before transaction is moved into the result below. With no number from any source,
    // the bare reference serves as the message and also names the file.
    r.message = r.numero.isEmpty() ? transaction.reference
                                   : AppTranslations::trParams(QStringLiteral("immo_recu_message"),
                                                               {{QStringLiteral("numero"), r.numero}, {QStringLiteral("reference"), transaction.reference}});
    r.fichier = ImmobilierFacturePdfService::fileName(r.numero.isEmpty() ? transaction.reference : r.numero);
    r.boutique = std::move(boutique);
    r.contrat = std::move(contrat);
    r.montant = montant;
    r.periodeLabel = std::move(periodeLabel);
    r.transaction = std::move(transaction);
    co_return r;
}

QCoro::Task<QByteArray> ImmobilierRecuService::build(const ImmobilierRecu& recu) const {
    // An empty number is passed on as no number at all, so the PDF service does not receive an
    // empty string as if it were one.
    const std::optional<QString> numero = recu.numero.isEmpty() ? std::nullopt : std::optional<QString>(recu.numero);
    auto building = factures_.generatePdf(recu.boutique, recu.contrat, recu.montant, numero, recu.periodeLabel, recu.transaction);
    co_return co_await building;
}

QCoro::Task<void> ImmobilierRecuService::imprimer(ImmobilierRecu recu) const {
    // build takes its argument by reference; recu is this coroutine's own copy, so it stays valid
    // while the build is suspended.
    auto building = build(recu);
    QByteArray bytes = co_await building;
    auto printing = ImmobilierFacturePdfService::printPdf(std::move(bytes), ImmobilierFacturePdfService::fileName(recu.numero));
    co_await printing;
}

QCoro::Task<void> ImmobilierRecuService::telecharger(ImmobilierRecu recu) const {
    auto building = build(recu);
    QByteArray bytes = co_await building;
    // Uses the name settled in options, which falls back to the reference when there is no number.
    auto sharing = contrats_.shareOrPrint(recu.fichier, std::move(bytes));
    co_await sharing;
}
