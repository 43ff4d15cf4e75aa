// The mobile-money step of the checkout page and its payments still waiting for an answer.
#include "checkout/paiement_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "sale/payment_helpers.h"
#include "sale/payment_method_keys.h"
#include "sale/pos_payment_methods.h"
#include "session/entreprise_keys.h"

#include <QUuid>

using docdb::Map;

namespace {
const QString kError = trKey("error");
const QString kFailed = trKey("djomy_payment_failed");

// Text made of blanks counts as missing, so it cannot end up as an empty notice.
bool usable(const std::optional<QString>& t) { return t && !t->trimmed().isEmpty(); }

// Built from the kept payment, so the first entry and the later status updates carry the same
// reference, amount and number.
MobileMoneyPayments::LedgerEntry ledgerEntry(const Boutique& shop, const PaiementPageState::PendingMobileMoney& p,
                                              const QString& status, bool isNew) {
    MobileMoneyPayments::LedgerEntry e;
    e.amount = p.montant;
    e.boutiqueId = shop.id;
    e.boutiqueNom = shop.nom;
    e.credentialsSource = p.credentialsSource;
    e.devise = shop.devise;
    e.entrepriseId = shop.entreprise.value(EntrepriseKeys::id).toString();
    e.methodCode = p.methodCode;
    e.payerNumber = p.payerNumber;
    e.reference = p.reference;
    e.status = status;
    e.isNew = isNew;
    return e;
}

// The specific error comes before the general message, and the fixed key is used when both are
// blank.
QString failureText(const MobileMoneyCreateReply& r) {
    if (usable(r.errorMessage)) return *r.errorMessage;
    if (usable(r.message)) return *r.message;
    return kFailed;
}
}  // namespace

// Takes one payment from the payer's number to its outcome: ask, create, record, wait. A payment
// line is added only once the provider has validated it. The page can be closed during any
// co_await, so alive is tested after each one before the page's members are used again.
QCoro::Task<void> PaiementPageState::handleMobileMoney(Map method, qint64 montant) {
    const auto alive = alive_;
    if (guard_.isOffline()) {
        emit notice(true, trKey("djomy_offline_blocked"), trKey("offline_writes_disabled"));
        co_return;
    }
    // A local share keeps the service alive while this coroutine is suspended, even if the page
    // goes away.
    const std::shared_ptr<MobileMoneyPayments> service = mobileMoney_;
    if (!service) {
        emit notice(true, trKey("djomy_global_not_configured"), kError);
        co_return;
    }
    MobileMoneyPayments::Method m{method.value(PaymentMethodKeys::nom).toString(),
                                  method.value(PaymentMethodKeys::image).toString(),
                                  PosPaymentMethods::djomyMethodId(method).value_or(QString())};
    QCoro::Task<std::optional<QString>> ask = service->askPayerNumber(montant, devise(), m);
    const std::optional<QString> number = co_await ask;
    if (!*alive) co_return;
    // Closing the sheet without a number is a choice, not an error, so it ends quietly.
    if (!number || number->trimmed().isEmpty()) co_return;
    if (m.code.isEmpty()) co_return;

    MobileMoneyPayments::CreateRequest request;
    request.boutiqueId = currentBoutique_.id;
    request.amount = montant;
    request.devise = devise();
    request.description = QStringLiteral("Vente ") + currentBoutique_.nom;
    request.methodCode = m.code;
    request.payerNumber = number->trimmed();
    // A new reference for each attempt, so a retry of the same sale is a separate payment and
    // cannot be mistaken for the earlier one.
    request.merchantReference = QUuid::createUuid().toString(QUuid::WithoutBraces);

    emit busy(true);
    MobileMoneyPayments::CreateAnswer answer;
    try {
        QCoro::Task<MobileMoneyPayments::CreateAnswer> create = service->create(request);
        answer = co_await create;
    } catch (const std::exception&) {
        answer = {};  // an unreachable service is a refused payment
    }
    if (!*alive) co_return;
    // Ends the busy state for refused and accepted payments alike, before either shows anything.
    emit busy(false);

    // From here on outcome.reference names the payment: the ledger, the wait and a later recheck
    // use it, not the reference put in the request.
    const MobileMoneyReply::Outcome outcome = MobileMoneyReply::interpret(answer.reply, request.merchantReference);
    if (outcome.error) {
        emit notice(true, *outcome.error, kError);
        co_return;
    }

    // Fixed before the wait, so a line added much later still has the method and amount the payer
    // was asked for.
    const PendingMobileMoney payment{outcome.reference, m.nom, m.code, request.payerNumber, answer.credentialsSource,
                                     montant};
    // Recorded before waiting, so the payment is announced to the ledger even if the page closes
    // meanwhile. Later calls for this reference pass false for isNew.
    service->record(ledgerEntry(currentBoutique_, payment, outcome.status, true));

    emit closeMethodSheet();
    QCoro::Task<MobileMoneyPayments::WaitResult> wait = service->waitForOutcome(request, m, outcome.reference);
    const MobileMoneyPayments::WaitResult result = co_await wait;
    if (!*alive) co_return;

    using O = MobileMoneyPayments::Outcome;
    switch (result.outcome) {
    case O::validated:
        service->record(ledgerEntry(currentBoutique_, payment, QStringLiteral("SUCCESS"), false));
        addLine(m.nom, montant);
        emit notice(false, trKey("djomy_payment_confirmed"), trKey("payment_initiated_success"));
        break;
    case O::failed:
        // A clear failure is final: it is not put in pending_ and will not be asked about again.
        service->record(ledgerEntry(currentBoutique_, payment, QStringLiteral("FAILED"), false));
        emit notice(true, failureText(result.last), kError);
        break;
    case O::timedOut:
    case O::cancelled:
        // The provider may still complete it: kept, asked again before any save.
        pending_.push_back(payment);
        emit notice(true, result.outcome == O::timedOut ? trKey("djomy_payment_timeout")
                                                        : trKey("djomy_payment_cancelled"),
                    kError);
        emit changed();
        break;
    }
}

// Asks once about each payment left open and answers how many remain so. With three open, of which
// one succeeded, one failed and one cannot be reached, one line is added and the answer is 1.
QCoro::Task<int> PaiementPageState::recheckPendingMobileMoney() {
    const auto alive = alive_;
    const std::shared_ptr<MobileMoneyPayments> service = mobileMoney_;
    // Without a service nothing can be asked, so the open payments still count and are not taken
    // for settled.
    if (!service || pending_.empty()) co_return static_cast<int>(pending_.size());
    const std::vector<PendingMobileMoney> asked = pending_;
    std::vector<PendingMobileMoney> still;
    for (const PendingMobileMoney& p : asked) {
        MobileMoneyPayments::Status status = MobileMoneyPayments::Status::pending;
        try {
            QCoro::Task<MobileMoneyPayments::Status> ask = service->status(currentBoutique_.id, p.reference);
            status = co_await ask;
        } catch (const std::exception&) {
            status = MobileMoneyPayments::Status::pending;  // unknown is still pending
        }
        // With the page gone its members must not be touched, and the count no longer matters to
        // it.
        if (!*alive) co_return 0;
        if (status == MobileMoneyPayments::Status::pending) {
            still.push_back(p);
            continue;
        }
        const bool ok = status == MobileMoneyPayments::Status::success;
        // Both final answers go to the ledger, and by not joining still the payment leaves the
        // open list.
        service->record(ledgerEntry(currentBoutique_, p, ok ? QStringLiteral("SUCCESS") : QStringLiteral("FAILED"), false));
        // Uses the name and amount kept with the payment, not whatever the page has selected now.
        if (ok) addLine(p.methode, p.montant);
    }
    pending_ = std::move(still);
    emit changed();
    co_return static_cast<int>(pending_.size());
}
