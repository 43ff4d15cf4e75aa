/*
 * Saves the invoice held by the editor's state as an order and reports the result as an Outcome.
 * save checks rights and lines, lets ask put the questions, then settles the number, rereads an
 * edited order, checks the payment, has SaleWrite commit the draft and last of all tries the SMS.
 * A question answered with no ends in an empty Outcome, while a refusal or an exception gives an
 * error message. Amounts are integers throughout, and the total in the check, the draft and the
 * report comes from the same totalsOf.
 */
#include "documents/free_invoice_save.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "documents/free_invoice_state.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/boutique_cargo.h"
#include "orders/commande_keys.h"
#include "orders/editing_commande_session.h"
#include "orders/paiement_keys.h"
#include "orders/panier_keys.h"
#include "sale/payment_helpers.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>
#include <QPointer>

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace FreeInvoiceSave {

namespace {
Q_LOGGING_CATEGORY(lcFree, "dorvik.documents.free_invoice")

Outcome toast(const QString& message, const QString& title, bool error = true) {
    return Outcome{.title = title, .message = message, .error = error};
}

QString amount(qint64 stored, const QString& devise) {
    return devise + QLatin1Char(' ') + MoneyField::textOfStored(stored, MoneyField::decimalsOf(devise));
}

// A free line as the order keeps it: its own product, never stock-tracked.
SaleDraft::Line savedLine(const FreeInvoiceLine& l) {
    // The comment is stored twice, in the product's map and on the line itself.
    Map produit{{K::id, l.id},
                {K::nom, l.nom},
                {ProduitKeys::prixVente, l.prixVente},
                {K::prixAchat, l.prixAchat},
                {ProduitKeys::image, l.image},
                {ProduitKeys::suivreStock, false},
                {ProduitKeys::tva, l.tva},
                {PanierKeys::note, l.commentaire}};
    return SaleDraft::Line{l.id, produit, l.quantite, {}, 1, l.commentaire};
}

// The method an edit's difference is paid with when none is chosen: the stored one.
std::optional<QString> storedMethod(const Map& stored) {
    for (const Value& m : stored.value(K::methodes).toArray())
        if (m.isString() && !m.toString().trimmed().isEmpty()) return m.toString().trimmed();
    // Reached only when the methods list names none. The first entry that is not blank wins,
    // trimmed: methods of "" and " cash " already give "cash" above.
    for (const Value& p : stored.value(K::paiements).toArray()) {
        const Value m = p.toMap().value(PaiementKeys::methode);
        if (m.isString() && !m.toString().trimmed().isEmpty()) return m.toString().trimmed();
    }
    return std::nullopt;
}
}  // namespace

QString report(bool opened, const QString& numero, qint64 ttc, qint64 paid, const QString& devise,
               std::optional<bool> smsSent) {
    QStringList lines;
    lines << QStringLiteral("Facture libre %1 avec succès").arg(opened ? QStringLiteral("modifiée") : QStringLiteral("enregistrée"));
    lines << QStringLiteral("Numéro: ") + numero;
    lines << QStringLiteral("Montant total: ") + amount(ttc, devise);
    // With a total of 5000 and 2000 paid, the credit is 3000 and the last amount line shows what
    // remains; with 5000 paid it is 0 and the invoice reads as fully paid.
    const qint64 credit = ttc - paid;
    if (paid < 1) {
        lines << QStringLiteral("Facture en crédit");
    } else {
        lines << QStringLiteral("Montant payé: ") + amount(paid, devise);
        lines << (credit < 1 ? QStringLiteral("Facture entièrement payée") : QStringLiteral("Reste à payer: ") + amount(credit, devise));
    }
    // Three outcomes: sent, failed, or not tried at all, in which case the report says nothing
    // about an SMS.
    if (smsSent) lines << tr(*smsSent ? QStringLiteral("sms_sent") : QStringLiteral("error_sending_sms"));
    return lines.join(QLatin1Char('\n'));
}

namespace {

// What the questions decided before anything is read.
struct Asked {
    bool opened = false;     // an order opened in the editor
    bool createNew = false;  // saved as a new order of its own
    // False for a new invoice and also for an opened order that is saved as a new one; both then
    // take the path of a fresh document.
    bool update() const { return opened && !createNew; }
};

// The confirmation, a changed customer's question and the cash checkpoint; none: stopped.
QCoro::Task<std::optional<Asked>> ask(FreeInvoiceState& state, Questions& q, const QPointer<FreeInvoiceState>& shown) {
    // The arguments are copied before the first wait, so the order and the shop stay readable here
    // even if the editor closes meanwhile.
    const FreeInvoiceArgs a = state.args();
    Asked asked{a.commande.has_value()};
    QCoro::Task<bool> confirm = q.confirmSave(asked.opened);
    const bool go = co_await confirm;
    // The editor may be destroyed while a question is open, so shown is tested after each wait and
    // before state is read again.
    if (!go || !shown) co_return std::nullopt;
    if (asked.opened) {
        const std::optional<QString> chosen = state.client() ? std::optional<QString>(state.client()->id) : std::nullopt;
        QCoro::Task<bool> question = SaleWrite::savesAsNewOrder(q, *a.commande, chosen, a.proFormat);
        asked.createNew = co_await question;
        if (!shown) co_return std::nullopt;
    }
    // A pro-format invoice posts nothing to the cash register, so the checkpoint is skipped for
    // it.
    if (!a.proFormat) {
        QCoro::Task<bool> guard = q.guardSale(a.boutique);
        const bool ok = co_await guard;
        if (!ok || !shown) co_return std::nullopt;
    }
    co_return asked;
}

// A document made anew from an edited order gets its own number: receipts, reprints and the
// kitchen ledger find orders by number.
QCoro::Task<QString> numberOf(const FreeInvoiceState& state, const Asked& asked, const SaleWrite& writer) {
    const FreeInvoiceArgs a = state.args();
    // An update keeps its number. A typed reference counts only for an invoice begun in the
    // editor; an opened order saved as new ignores it and takes the next number.
    if (asked.update()) co_return a.commande->numeroCommande;
    if (!asked.opened && state.reference() && !state.reference()->trimmed().isEmpty()) co_return state.reference()->trimmed();
    QCoro::Task<QString> numbering = writer.nextOrderNumber(a.boutique);
    co_return co_await numbering;
}

// The totals, each line's VAT rounded on its own.
SaleDraft::Amounts totalsOf(const FreeInvoiceState& state, double rate) {
    // Two lines of 50 at 5 % give 2.5 each, rounded to 3, so the VAT is 6 and not the 5 that 100
    // at 5 % would give: ht 100, ttc 106. The rate argument is only passed along; the sum uses
    // each line's own tva.
    qint64 ht = 0, tva = 0;
    for (const FreeInvoiceLine& l : state.lignes()) {
        const qint64 pq = l.prixVente * l.quantite;
        if (l.tva > 0) tva += Money::roundHalfAwayFromZero(static_cast<double>(pq) * l.tva / 100.0);
        ht += pq;
    }
    return {ht + tva, ht, tva, ht + tva, rate};
}

// New: the one payment. Edited: the stored entries stay (their dates, methods and receipts'
// positions) and a changed amount adds one entry for the difference.
SaleDraft::Payments paymentsOf(const FreeInvoiceState& state, const std::optional<Map>& stored, qint64 paid, qint64 alreadyPaid,
                               const QDateTime& now) {
    SaleDraft::Payments out;
    const std::optional<QString> noCheque =
        state.chequeNumber().trimmed().isEmpty() ? std::nullopt : std::optional<QString>(state.chequeNumber());
    // paid is the new total, not an addition. With 2000 stored, a total of 5000 adds an entry of
    // 3000, and a total of 1500 adds one of -500; an unchanged total adds none. A method chosen in
    // the editor goes before the stored one.
    if (stored) {
        out.entries = stored->value(K::paiements).toArray();
        out.methods = stored->value(K::methodes).toArray();
        const std::optional<QString> method = state.paymentMethod() ? state.paymentMethod() : storedMethod(*stored);
        if (paid != alreadyPaid && method) {
            out.entries.push_back(PaymentHelpers::buildPaiementEntry(*method, paid - alreadyPaid, now, noCheque));
            // The methods list names a method once, so it is extended only when this one is not in
            // it yet.
            bool known = false;
            for (const Value& m : out.methods) known = known || m.toString() == *method;
            if (!known) out.methods.push_back(*method);
        }
    } else if (paid > 0 && state.paymentMethod()) {
        out.entries.push_back(PaymentHelpers::buildPaiementEntry(*state.paymentMethod(), paid, now, noCheque));
        out.methods.push_back(*state.paymentMethod());
    }
    return out;
}

// The invoice as the editor leaves it, for the sale core's writer; stored is the edited order
// as stored now.
SaleDraft draftOf(const FreeInvoiceState& state, const QString& numero, const std::optional<Map>& stored, qint64 paid,
                  const QDateTime& now) {
    const FreeInvoiceArgs a = state.args();
    SaleDraft d;
    d.kind = SaleDraft::Kind::FreeInvoice;
    d.shop = a.boutique;
    d.numero = numero;
    d.date = state.dateCommande();
    d.proFormat = a.proFormat;
    d.customer = state.client();
    for (const FreeInvoiceLine& l : state.lignes()) d.items.push_back(savedLine(l));
    d.amounts = totalsOf(state, d.shop.tva);
    // The amount already paid comes from the order as just read, not from the copy the editor was
    // opened with; otherwise a payment taken in between would be counted again in the difference.
    const qint64 alreadyPaid = stored ? Commande::parseMoneyField(stored->value(K::montantPayer)) : 0;
    d.payments = paymentsOf(state, stored, paid, alreadyPaid, now);
    d.paid = paid;
    // Not negative when the payment is above zero, because save has already refused one that
    // exceeds the total.
    d.credit.amount = d.amounts.ttc - paid;
    const QString suivi = state.referenceSuivi().value_or(QString()).trimmed();
    d.shipment.from = state.paysProvenance();
    d.shipment.reference = suivi.isEmpty() ? std::nullopt : std::optional<QString>(suivi);
    if (stored) {
        // The editor does not set the shipment's status, so the stored one is carried over;
        // without one the draft keeps its default.
        const Value s = stored->value(K::statutExpedition);
        if (s.isString() && !s.toString().isEmpty()) d.shipment.status = s.toString();
        // The draft gets both versions of an edited order: edit as the editor opened it, stored as
        // it was just read.
        d.edit = *a.commande;
        d.stored = *stored;
        d.paidBefore = alreadyPaid;
    }
    d.editWrite = SaleDraft::EditWrite::Update;
    d.unmoved = SaleDraft::Unmoved::NotTracked;
    d.cash.posts = !a.proFormat && d.shop.caisse;
    d.cash.ids = SaleDraft::Cash::Ids::FreeInvoice;
    d.cash.at = now;
    QStringList names;
    for (const FreeInvoiceLine& l : state.lignes()) names << l.nom;
    const QString description = tr(QStringLiteral("free_invoice_caisse")) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    // The text is captured by value because the function outlives this call inside the draft. The
    // amount it receives does not change the text.
    d.cash.description = [description](qint64) { return description; };
    d.batchTag = batchTag;
    // Awaited like every sale: a refusal within the bound keeps the editor as typed; a commit
    // still pending then counts as saved and the offline layer follows it.
    d.commitRefusedKey = QStringLiteral("free_invoice_commit_refused");
    return d;
}

// The purchase SMS, when asked for and possible; none when not sent at all.
QCoro::Task<std::optional<bool>> sendPurchaseSms(const QPointer<FreeInvoiceState>& shown, const Boutique& shop, bool proFormat,
                                                 SaleWrite::Saved saved, SmsSender sendSms, const SaleWrite& writer) {
    const platform::Clock& clock = writer.clock();
    // None means that no SMS was due, and the report stays silent; false from here on means that
    // one was due and failed, which the report mentions.
    if (proFormat || !shown || !shown->sendSms() || !shown->client() || !shown->smsConfigured()) co_return std::nullopt;
    const Commande order = Commande::fromJson(saved.orderId, saved.order, clock);
    // A sender passed in takes precedence; otherwise one is built on the session's services,
    // without which the SMS counts as failed.
    if (!sendSms) {
        const SessionServices* session = writer.session().services();
        if (!session) co_return false;
        sendSms = [session](Boutique s, Commande c) { return BoutiqueCargo::sendOrderSmsToClient(*session, std::move(s), std::move(c)); };
    }
    // The order is already committed at this point. An exception from the sender is turned into
    // false, because in save it would be reported as an invoice that was not saved.
    try {
        QCoro::Task<bool> sms = sendSms(shop, order);
        co_return co_await sms;
    } catch (const std::exception& e) {
        qCWarning(lcFree) << "purchase SMS not sent:" << e.what();
        co_return false;
    }
}

}  // namespace

QCoro::Task<Outcome> save(FreeInvoiceState& state, Questions& q, const SaleWrite& writer, SmsSender sendSms) {
    QPointer<FreeInvoiceState> shown(&state);
    const FreeInvoiceArgs a = state.args();
    // Selling is required in each case; an opened order needs the right to modify orders as well,
    // even if it ends up saved as a new one.
    if (!writer.session().can(UserAction::vendreDesProduits) || (a.commande && !writer.session().can(UserAction::modifierCommande)))
        co_return toast(tr(QStringLiteral("access_denied")), tr(QStringLiteral("error")));
    if (state.lignes().isEmpty())
        co_return toast(QStringLiteral("Veuillez ajouter au moins une ligne à la facture"), QStringLiteral("Erreur"));

    QCoro::Task<std::optional<Asked>> asking = ask(state, q, shown);
    const std::optional<Asked> asked = co_await asking;
    if (!asked) co_return Outcome{};
    const Boutique shop = a.boutique;

    q.setWaiting(true);
    // The destructor ends the waiting state on every way out below, whether an early co_return,
    // success or an exception. It starts after the first questions, so those are not asked behind
    // it.
    struct WaitEnd {
        Questions& q;
        ~WaitEnd() { q.setWaiting(false); }
    } waitEnd{q};

    // An opened order without an id cannot be reread. It keeps its number through numberOf, but
    // stored stays empty and the draft carries no edit.
    const bool update = asked->update() && !a.commande->id.isEmpty();
    try {
        QCoro::Task<QString> numbering = numberOf(state, *asked, writer);
        const QString numero = co_await numbering;

        // The edited order as stored now: another till may have taken a payment meanwhile.
        std::optional<Map> stored;
        if (update) {
            QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(writer.guard(), writer.db().collection(K::collection).doc(a.commande->id));
            const docdb::DocumentSnapshot snap = co_await read;
            // If the document is gone, the copy the editor was opened with stands in for it, so
            // the earlier payments are still known.
            stored = snap.exists() ? snap.data() : a.commande->toJson();
            // If the editor closed during the read, the save ends here, before anything is
            // committed.
            if (!shown) co_return Outcome{};
        }

        qint64 paid = 0;
        const qint64 ttc = totalsOf(state, shop.tva).ttc;
        // An amount left in the field counts only while the invoice is marked as paid; otherwise
        // paid stays 0. Paying exactly the total is allowed: 5000 of 5000 passes, 5001 is refused.
        if (state.isPaid() && state.montantPaye() > 0) {
            if (state.montantPaye() > ttc)
                co_return toast(QStringLiteral("Le montant payé (%1) ne peut pas être supérieur au montant total (%2)")
                                    .arg(amount(state.montantPaye(), shop.devise), amount(ttc, shop.devise)),
                                QStringLiteral("Erreur de montant"));
            paid = state.montantPaye();
        }

        QCoro::Task<std::optional<SaleWrite::Saved>> commit =
            writer.commit(draftOf(state, numero, stored, paid, writer.clock().now()), q);
        const std::optional<SaleWrite::Saved> saved = co_await commit;
        // The commit can end without a saved order and without an exception; then no SMS goes out
        // and the editor is not cleared.
        if (!saved) co_return Outcome{};

        QCoro::Task<std::optional<bool>> sms = sendPurchaseSms(shown, shop, a.proFormat, *saved, sendSms, writer);
        const std::optional<bool> smsSent = co_await sms;

        Outcome done;
        done.saved = true;
        // An opened order closes its editor, whereas a new invoice leaves it open and empties it
        // below.
        done.closeEditor = asked->opened;
        done.title = QStringLiteral("Succès");
        done.message = report(asked->opened, numero, ttc, paid, shop.devise, smsSent);
        done.orderId = saved->orderId;
        done.commande = saved->order;
        // Clearing comes last because sendPurchaseSms still reads the customer and the SMS choice
        // from the state. The editor may also be gone by now, hence the test.
        if (!asked->opened && shown) shown->clear();
        co_return done;
    } catch (const std::exception& e) {
        qCWarning(lcFree) << "free invoice not saved:" << e.what();
        // An error that carries a translation key is shown in the user's language; any other
        // exception shows its own text.
        const auto* err = dynamic_cast<const dorvik::Error*>(&e);
        const QString text = err && !err->translationKey().isEmpty() ? tr(err->translationKey()) : QString::fromUtf8(e.what());
        co_return toast(QStringLiteral("Une erreur est survenue lors de l'enregistrement de la facture: ") + text, QStringLiteral("Erreur"));
    }
}

}  // namespace FreeInvoiceSave
