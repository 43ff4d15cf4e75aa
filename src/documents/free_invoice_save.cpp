#include "documents/free_invoice_save.h"

#include "catalogue/catalogue_rights.h"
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

Map savedLine(const FreeInvoiceLine& l) {
    Map produit{{K::id, l.id},
                {K::nom, l.nom},
                {ProduitKeys::prixVente, l.prixVente},
                {K::prixAchat, l.prixAchat},
                {ProduitKeys::image, l.image},
                {ProduitKeys::suivreStock, false},
                {ProduitKeys::tva, l.tva},
                {PanierKeys::note, l.commentaire}};
    return Map{{K::id, l.id}, {K::produit, produit}, {K::commentaire, l.commentaire}, {K::quantite, l.quantite}};
}

// The method an edit's difference is paid with when none is chosen: the stored one.
std::optional<QString> storedMethod(const Map& stored) {
    for (const Value& m : stored.value(K::methodes).toArray())
        if (m.isString() && !m.toString().trimmed().isEmpty()) return m.toString().trimmed();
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
    const qint64 credit = ttc - paid;
    if (paid < 1) {
        lines << QStringLiteral("Facture en crédit");
    } else {
        lines << QStringLiteral("Montant payé: ") + amount(paid, devise);
        lines << (credit < 1 ? QStringLiteral("Facture entièrement payée") : QStringLiteral("Reste à payer: ") + amount(credit, devise));
    }
    if (smsSent) lines << tr(*smsSent ? QStringLiteral("sms_sent") : QStringLiteral("error_sending_sms"));
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<Outcome> save(FreeInvoiceState& state, Questions& q, const SaleWrite& writer, SmsSender sendSms) {
    QPointer<FreeInvoiceState> shown(&state);
    const FreeInvoiceArgs a = state.args();
    const bool opened = a.commande.has_value();
    if (!CatalogueRights::sessionUserMay(UserAction::vendreDesProduits) ||
        (opened && !CatalogueRights::sessionUserMay(UserAction::modifierCommande)))
        co_return toast(tr(QStringLiteral("access_denied")), tr(QStringLiteral("error")));
    if (state.lignes().isEmpty())
        co_return toast(QStringLiteral("Veuillez ajouter au moins une ligne à la facture"), QStringLiteral("Erreur"));

    QCoro::Task<bool> confirm = q.confirmSave(opened);
    const bool go = co_await confirm;
    if (!go || !shown) co_return Outcome{};

    bool createNew = false;
    if (opened) {
        const std::optional<QString> chosen = state.client() ? std::optional<QString>(state.client()->id) : std::nullopt;
        QCoro::Task<bool> ask = SaleWrite::savesAsNewOrder(q, *a.commande, chosen, a.proFormat);
        createNew = co_await ask;
        if (!shown) co_return Outcome{};
    }
    const Boutique shop = a.boutique;
    if (!a.proFormat) {
        QCoro::Task<bool> guard = q.guardSale(shop);
        const bool ok = co_await guard;
        if (!ok || !shown) co_return Outcome{};
    }

    q.setWaiting(true);
    struct WaitEnd {
        Questions& q;
        ~WaitEnd() { q.setWaiting(false); }
    } waitEnd{q};

    const bool update = opened && !createNew && !a.commande->id.isEmpty();
    try {
        // A document made anew from an edited order gets its own number: receipts, reprints
        // and the kitchen ledger find orders by number.
        QString numero;
        if (opened && !createNew) numero = a.commande->numeroCommande;
        else if (!opened && state.reference() && !state.reference()->trimmed().isEmpty()) numero = state.reference()->trimmed();
        else {
            QCoro::Task<QString> numbering = writer.nextOrderNumber(shop);
            numero = co_await numbering;
        }

        Array lignes, produits;
        qint64 ht = 0, tva = 0;
        QStringList names;
        for (const FreeInvoiceLine& l : state.lignes()) {
            lignes.push_back(savedLine(l));
            const qint64 pq = l.prixVente * l.quantite;
            if (l.tva > 0) tva += Money::roundHalfAwayFromZero(static_cast<double>(pq) * l.tva / 100.0);
            ht += pq;
            produits.push_back(l.id);
            names << l.nom;
        }
        const qint64 ttc = ht + tva;

        // The edited order as stored now: another till may have taken a payment meanwhile.
        Map stored;
        if (update) {
            QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(writer.db().collection(K::collection).doc(a.commande->id));
            const docdb::DocumentSnapshot snap = co_await read;
            stored = snap.exists() ? snap.data() : a.commande->toJson();
            if (!shown) co_return Outcome{};
        }
        const qint64 alreadyPaid = update ? Commande::parseMoneyField(stored.value(K::montantPayer)) : 0;

        const QDateTime now = writer.clock().now();
        qint64 paid = 0;
        Array paiements;
        Array methodes;
        const std::optional<QString> noCheque = state.chequeNumber().trimmed().isEmpty()
                                                    ? std::nullopt
                                                    : std::optional<QString>(state.chequeNumber());
        if (state.isPaid() && state.montantPaye() > 0) {
            if (state.montantPaye() > ttc)
                co_return toast(QStringLiteral("Le montant payé (%1) ne peut pas être supérieur au montant total (%2)")
                                    .arg(amount(state.montantPaye(), shop.devise), amount(ttc, shop.devise)),
                                QStringLiteral("Erreur de montant"));
            paid = state.montantPaye();
        }
        if (update) {
            // The stored entries stay (their dates, methods and receipts' positions); a
            // changed amount adds one entry for the difference.
            paiements = stored.value(K::paiements).toArray();
            methodes = stored.value(K::methodes).toArray();
            const std::optional<QString> method = state.paymentMethod() ? state.paymentMethod() : storedMethod(stored);
            if (paid != alreadyPaid && method) {
                paiements.push_back(PaymentHelpers::buildPaiementEntry(*method, paid - alreadyPaid, now, noCheque));
                bool known = false;
                for (const Value& m : methodes) known = known || m.toString() == *method;
                if (!known) methodes.push_back(*method);
            }
        } else if (paid > 0 && state.paymentMethod()) {
            paiements.push_back(PaymentHelpers::buildPaiementEntry(*state.paymentMethod(), paid, now, noCheque));
            methodes.push_back(*state.paymentMethod());
        }

        const auto user = writer.session().user();
        const Value caissier = user ? Value(user->toJson()) : Value(Map());
        Map map;
        map.insert(K::numeroCommande, numero);
        map.insert(K::dateCommande, state.dateCommande());
        map.insert(K::dateOnly, static_cast<qint64>(Dates::dateTimeToInt(state.dateCommande())));
        map.insert(K::montantHt, ht);
        map.insert(K::montantTva, tva);
        map.insert(K::montantTtc, ttc);
        map.insert(K::montantTotal, ttc);
        map.insert(K::montantPayer, paid);
        map.insert(K::credit, ttc - paid);
        map.insert(K::reduction, qint64(0));
        map.insert(K::reductionSource, Value());
        map.insert(K::lignes, lignes);
        map.insert(K::produits, produits);
        map.insert(K::paiements, paiements);
        map.insert(K::methodes, methodes);
        map.insert(K::client, state.client() ? Value(state.client()->toJson()) : Value());
        map.insert(K::boutique, shop.toJson());
        map.insert(K::caissier, caissier);
        map.insert(K::proFormat, a.proFormat);
        map.insert(K::restaurant, false);
        map.insert(K::freeForm, true);
        map.insert(K::affecterStock, false);
        map.insert(K::rappel, false);
        map.insert(K::dateRappel, Value());
        map.insert(K::paysProvenance, records::nullable(state.paysProvenance()));
        map.insert(K::status, true);
        map.insert(K::tva, shop.tva);
        map.insert(K::ordre, qint64(0));
        if (BoutiqueCargo::isCargoBoutique(shop)) {
            const QString suivi = state.referenceSuivi().value_or(QString()).trimmed();
            std::optional<QString> statut;
            if (update) {
                const Value s = stored.value(K::statutExpedition);
                if (s.isString() && !s.toString().isEmpty()) statut = s.toString();
            }
            const Map cargo = BoutiqueCargo::cargoFieldsForNewCommande(
                state.paysProvenance(), suivi.isEmpty() ? std::nullopt : std::optional<QString>(suivi), statut);
            for (const auto& [k, v] : cargo) map.insert(k, v);
        }

        SaleDraft draft;
        draft.shop = shop;
        draft.order = map;
        if (update) {
            draft.edit = *a.commande;
            draft.stored = stored;
            draft.paidBefore = alreadyPaid;
        }
        draft.editWrite = SaleDraft::EditWrite::Update;
        draft.paid = paid;
        draft.unmoved = SaleDraft::Unmoved::NotTracked;
        draft.cash.posts = !a.proFormat && shop.caisse;
        draft.cash.ids = SaleDraft::Cash::Ids::FreeInvoice;
        draft.cash.at = now;
        const QString description = tr(QStringLiteral("free_invoice_caisse")) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
        draft.cash.description = [description](qint64) { return description; };
        draft.batchTag = batchTag;
        // Awaited like every sale: a refusal within the bound keeps the editor as typed; a
        // commit still pending then counts as saved and the offline layer follows it.
        draft.commitRefusedKey = QStringLiteral("free_invoice_commit_refused");
        QCoro::Task<std::optional<SaleWrite::Saved>> commit = writer.commit(std::move(draft), q);
        const std::optional<SaleWrite::Saved> saved = co_await commit;
        if (!saved) co_return Outcome{};
        map = saved->order;
        const QString orderId = saved->orderId;

        std::optional<bool> smsSent;
        if (!a.proFormat && shown && shown->sendSms() && shown->client() && shown->smsConfigured()) {
            const Commande order = Commande::fromJson(orderId, map);
            if (!sendSms) sendSms = [](Boutique s, Commande c) { return BoutiqueCargo::sendOrderSmsToClient(std::move(s), std::move(c)); };
            try {
                QCoro::Task<bool> sms = sendSms(shop, order);
                smsSent = co_await sms;
            } catch (const std::exception& e) {
                qCWarning(lcFree) << "purchase SMS not sent:" << e.what();
                smsSent = false;
            }
        }

        Outcome done;
        done.saved = true;
        done.closeEditor = opened;
        done.title = QStringLiteral("Succès");
        done.message = report(opened, numero, ttc, paid, shop.devise, smsSent);
        done.orderId = orderId;
        done.commande = map;
        if (!opened && shown) shown->clear();
        co_return done;
    } catch (const std::exception& e) {
        qCWarning(lcFree) << "free invoice not saved:" << e.what();
        const auto* err = dynamic_cast<const dorvik::Error*>(&e);
        const QString text = err && !err->translationKey().isEmpty() ? tr(err->translationKey()) : QString::fromUtf8(e.what());
        co_return toast(QStringLiteral("Une erreur est survenue lors de l'enregistrement de la facture: ") + text, QStringLiteral("Erreur"));
    }
}

}  // namespace FreeInvoiceSave
