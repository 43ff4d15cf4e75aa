#include "checkout/checkout_save.h"

#include "catalogue/boutique_queries.h"
#include "catalogue/catalogue_rights.h"
#include "checkout/sale_document.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_brouillon.h"
#include "orders/commande_keys.h"
#include "orders/editing_commande_session.h"
#include "orders/paiement_keys.h"
#include "session/session_user_source.h"
#include "ledger/stock_write.h"

#include <QLoggingCategory>
#include <QPointer>

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace CheckoutSave {

namespace {
Q_LOGGING_CATEGORY(lcSave, "dorvik.checkout.save")

// A refusal of the save itself, shown with its own text.
struct Refusal : dorvik::Error {
    explicit Refusal(const QString& key)
        : dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), key, AppTranslations::tr(key)) {}
};

Outcome toast(const QString& message, const QString& title, bool error = true) {
    Outcome o;
    o.message = message;
    o.title = title;
    o.error = error;
    return o;
}
Outcome infoDialog(const QString& title, const QString& message) {
    Outcome o = toast(message, title, false);
    o.info = true;
    return o;
}

// What a failure after the questions shows: the save's own refusals by their key, any other
// failure by what its text is about.
Outcome failure(const std::exception& e) {
    if (const auto* r = dynamic_cast<const Refusal*>(&e)) return toast(r->translationKey(), trKey("save_error"));
    if (const auto* r = dynamic_cast<const SaleWrite::Refused*>(&e)) return toast(r->translationKey(), trKey("save_error"));
    const QString text = QString::fromUtf8(e.what());
    if (text.contains(QStringLiteral("stock"), Qt::CaseInsensitive)) return toast(trKey("stock_update_error"), trKey("save_error"));
    if (text.contains(QStringLiteral("commande"), Qt::CaseInsensitive) || text.contains(QStringLiteral("caisse"), Qt::CaseInsensitive))
        return toast(trKey("order_creation_error"), trKey("save_error"));
    return toast(trKey("order_save_error"), trKey("save_error"));
}

qint64 montantOf(const Value& line) { return Commande::parseMoneyField(line.toMap().value(PaiementKeys::montant)); }

qint64 paidSum(const PaiementPageState& page) {
    qint64 sum = 0;
    for (const Value& p : page.paiements()) sum += montantOf(p);
    return sum;
}

QString itemsOf(const Map& commande) {
    QStringList names;
    for (const Value& v : commande.value(K::lignes).toArray())
        names << v.toMap().value(K::produit).toMap().value(K::nom).toString();
    return names.join(QStringLiteral(", "));
}

QString editDescription(qint64 amount, const QString& numero) {
    return trParams(amount < 1 ? trKey("refund_order") : trKey("credit_on_order"), {{QStringLiteral("number"), numero}});
}

// The resumed draft as its record writes it; a draft that no longer reads as one, as stored.
Map draftJson(const Map& stored) {
    try {
        return CommandeBrouillon::fromJson(stored.value(K::id).toString(), stored).toJson();
    } catch (const std::exception&) {
        return stored;
    }
}

// A page closed while a question was open stops the save, as the page's own questions do.
struct ShownQuestions : SaleWrite::Questions {
    ShownQuestions(Questions& q, QPointer<PaiementPageState>& shown) : q(q), shown(shown) {}
    QCoro::Task<std::optional<QDate>> askCashDay(qint64 originalPaid, qint64 newPaid) override {
        QCoro::Task<std::optional<QDate>> ask = q.askCashDay(originalPaid, newPaid);
        const std::optional<QDate> day = co_await ask;
        if (!shown) co_return std::nullopt;
        co_return day;
    }
    Questions& q;
    QPointer<PaiementPageState>& shown;
};

bool isDelivery(const Boutique& shop) { return shop.boutiqueType() == BoutiqueType::entrepriseLivraison; }
}  // namespace

QCoro::Task<qint64> nextOrdre(QString boutiqueId) {
    docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(BoutiqueQueries::getCommandes(boutiqueId, false).limit(1));
    if (snap.empty()) co_return 1;
    const Value ordre = snap.docs().front().data().value(K::ordre);
    co_return StockWrite::parseQty(ordre) + 1;
}

QCoro::Task<Outcome> save(PaiementPageState& page, Questions& questions, const SaleWrite& writer) {
    const auto user = writer.session().user();
    if (user && user->isCommerciale()) {
        QCoro::Task<Outcome> draft = saveCommandeBrouillon(page, writer.session());
        Outcome o = co_await draft;
        co_return o;
    }
    QCoro::Task<Outcome> sale = saveCommande(page, questions, writer);
    Outcome o = co_await sale;
    co_return o;
}

QCoro::Task<Outcome> saveCommande(PaiementPageState& page, Questions& q, const SaleWrite& writer) {
    if (page.isSaving()) co_return Outcome{};
    const CheckoutArgs& a = page.args();
    const bool editing = a.historique && !a.historique->id.isEmpty();
    if (!CatalogueRights::sessionUserMay(UserAction::vendreDesProduits) ||
        (editing && !CatalogueRights::sessionUserMay(UserAction::modifierCommande)))
        co_return toast(trKey("access_denied"), trKey("error"));
    if (page.loadError() || page.panier().isEmpty()) co_return toast(trKey("empty_cart_message"), trKey("empty_cart"));
    if (page.montantTtc() <= 0) co_return toast(trKey("total_amount_must_positive"), trKey("invalid_amount"));
    for (const Value& p : page.paiements())
        if (montantOf(p) < 1) co_return toast(trKey("invalid_payment_amount"), trKey("invalid_payment"));
    const QString devise = page.devise();
    auto exceeds = [&](qint64 paid) {
        return toast(trParams(trKey("payment_exceeds_ttc"), {{QStringLiteral("total_payments"), Money::moneyFormat(Value(paid), devise)},
                                                            {QStringLiteral("ttc"), Money::moneyFormat(Value(page.montantTtc()), devise)}}),
                     trKey("excessive_amount"));
    };
    if (paidSum(page) > page.montantTtc()) co_return exceeds(paidSum(page));

    QPointer<PaiementPageState> shown(&page);
    platform::KeyValueStore& store = page.store();  // outlives the page
    page.setSaving(true);
    auto stop = [&](Outcome o = {}) {
        if (shown) shown->setSaving(false);
        return o;
    };
    const Boutique shop = page.currentBoutique();

    // A payment that may have been completed after its wait ended is asked about first.
    if (!page.pendingMobileMoney().empty()) {
        QCoro::Task<int> recheck = page.recheckPendingMobileMoney();
        const int still = co_await recheck;
        if (!shown) co_return Outcome{};
        if (still > 0) {
            QCoro::Task<bool> ask = q.confirmWithoutPendingMobileMoney(still);
            const bool go = co_await ask;
            if (!shown || !go) co_return stop();
        }
        if (paidSum(page) > page.montantTtc()) co_return stop(exceeds(paidSum(page)));
    }

    std::optional<QDateTime> delivery;
    if (isDelivery(shop)) {
        QCoro::Task<std::optional<QDateTime>> ask = q.askDeliveryMoment();
        delivery = co_await ask;
        if (!shown) co_return Outcome{};
        if (!delivery) co_return stop(infoDialog(trKey("missing_delivery_date"), trKey("select_delivery_date_required")));
    }
    const bool pressing = BoutiquePressing::isPressingBoutique(shop);
    if (pressing && !page.dateRecuperationPrevue()) {
        QCoro::Task<std::optional<QDateTime>> ask = q.askPickupMoment();
        const std::optional<QDateTime> pickup = co_await ask;
        if (!shown) co_return Outcome{};
        if (!pickup) co_return stop(infoDialog(trKey("pressing_pickup_date_required"), trKey("pressing_pickup_date_required_message")));
        page.setDateRecuperationPrevue(pickup);
    }
    if (pressing && (!page.client() || page.client()->telephone.value_or(QString()).trimmed().isEmpty()))
        co_return stop(toast(trKey("send_sms_select_client_phone"), trKey("error")));
    if (page.paiements().empty() && !a.proformat) {
        QCoro::Task<bool> ask = q.confirmUnpaid();
        const bool go = co_await ask;
        if (!shown) co_return Outcome{};
        if (!go) co_return stop();
    }

    QString numero;
    bool createAsNew = false;
    if (editing) {
        const std::optional<QString> chosen = page.client() ? std::optional<QString>(page.client()->id) : std::nullopt;
        QCoro::Task<bool> ask = SaleWrite::savesAsNewOrder(q, *a.historique, chosen, a.proformat);
        createAsNew = co_await ask;
        if (!shown) co_return Outcome{};
    }
    const bool edit = editing && !createAsNew;
    const QDateTime now = writer.clock().now();
    QDateTime dateCommande = delivery ? *delivery : page.dateCommande().value_or(now);
    if (edit) {
        numero = a.historique->numeroCommande;
        dateCommande = a.historique->dateCommande;
    } else {
        QCoro::Task<QString> numbering = writer.nextOrderNumber(shop);
        numero = co_await numbering;
        if (!shown) co_return Outcome{};
    }
    if (page.paiements().empty() && !page.client() && !a.proformat) {
        QCoro::Task<bool> ask = q.confirmWithoutPaymentNorClient();
        const bool go = co_await ask;
        if (!shown) co_return Outcome{};
        if (!go) co_return stop();
    }
    if (page.lignes().empty()) co_return stop(toast(QStringLiteral("Aucune ligne de commande à enregistrer"), trKey("save_error")));
    if (numero.isEmpty()) co_return stop(toast(QStringLiteral("Impossible de générer un numéro de commande"), trKey("save_error")));

    const qint64 paye = paidSum(page);
    SaleDocument::Inputs in;
    in.numero = numero;
    in.dateCommande = dateCommande;
    in.paye = paye;
    in.createAsNew = createAsNew;
    try {
        if (a.proformat) in.ordre = 0;
        else if (edit) in.ordre = a.historique->ordre;
        else {
            QCoro::Task<qint64> rank = nextOrdre(shop.id);
            in.ordre = co_await rank;
        }
    } catch (const std::exception& e) {
        qCWarning(lcSave) << "rank not read:" << e.what();
        co_return stop(failure(e));
    }
    if (!shown) co_return Outcome{};
    if (!a.proformat) {
        const qint64 r = SaleDocument::rest(page.montantTtc(), paye);
        std::optional<QDate> reminder;
        if (r >= 1 && SaleDocument::asksReminder(shop)) {
            const QDate today = now.date();
            QCoro::Task<std::optional<QDate>> ask = q.askReminderDate(today, today.addDays(356));
            reminder = co_await ask;
            if (!shown) co_return Outcome{};
            if (!reminder) {
                QCoro::Task<bool> confirm = q.confirmNoReminderDate();
                const bool go = co_await confirm;
                if (!shown) co_return Outcome{};
                if (!go) co_return stop();
            }
        }
        in.credit = SaleDocument::creditFor(shop, r, reminder);
    }
    in.dateRecuperationPrevue = page.dateRecuperationPrevue();
    in.caissier = writer.session().user();
    Map map = SaleDocument::build(page, in);

    const bool moves = page.affecterStock() && !a.proformat;
    SaleDraft draft;
    draft.shop = shop;
    draft.order = map;
    // Grouped afresh at every attempt, so a retry applies the same base units.
    draft.lines = Panier::groupQuantiteByProduit(page.panier());
    if (edit) draft.edit = *a.historique;
    draft.paid = paye;
    draft.movesStock = moves;
    draft.unmoved = SaleDraft::Unmoved::GivesBack;
    // Vouchers move with the sale, never before it: an abandoned page or a draft takes nothing.
    if (!a.proformat) draft.voucherMoves = page.voucherMoves(edit);
    if (!a.historique && !a.proformat && page.reductionSource() == QStringLiteral("coupon") && page.couponId())
        draft.couponUsed = *page.couponId();
    draft.cash.posts = moves;
    draft.cash.at = dateCommande;
    draft.cash.asksDayWhenEarlier = true;
    draft.cash.description = [edit, numero, map](qint64 amount) {
        return edit ? editDescription(amount, numero)
                    : trParams(trKey("sale_description"), {{QStringLiteral("items"), itemsOf(map)}});
    };
    draft.batchTag = batchTag;

    try {
        ShownQuestions asked(q, shown);
        QCoro::Task<std::optional<SaleWrite::Saved>> commit = writer.commit(std::move(draft), asked);
        std::optional<SaleWrite::Saved> saved = co_await commit;
        if (!saved) co_return stop();
        map = std::move(saved->order);

        try {
            QCoro::Task<void> empty = Panier::empty(store);
            co_await empty;
        } catch (const std::exception& e) {
            qCWarning(lcSave) << "cart not emptied:" << e.what();
        }

        CheckoutResult result;
        result.insert(CheckoutResultKeys::number, numero);
        result.insert(CheckoutResultKeys::sms, shown ? shown->sms() : false);
        result.insert(CheckoutResultKeys::commande, map);
        result.insert(CheckoutResultKeys::brouillon, a.brouillon ? Value(draftJson(*a.brouillon)) : Value());
        result.insert(CheckoutResultKeys::brouillonId,
                      a.brouillon ? a.brouillon->value(K::id) : Value());
        Outcome done;
        done.result = std::move(result);
        co_return done;
    } catch (const std::exception& e) {
        qCWarning(lcSave) << "sale not saved:" << e.what();
        co_return stop(failure(e));
    }
}

}  // namespace CheckoutSave
