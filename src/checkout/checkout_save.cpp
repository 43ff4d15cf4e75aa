#include "checkout/checkout_save.h"

#include "cash/caisse.h"
#include "catalogue/boutique_queries.h"
#include "catalogue/catalogue_rights.h"
#include "catalogue/produit.h"
#include "checkout/sale_document.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/order_numbers.h"
#include "foundation/search_terms.h"
#include "foundation/social_promotion_service.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_brouillon.h"
#include "orders/commande_keys.h"
#include "orders/customer.h"
#include "orders/editing_commande_session.h"
#include "platform/key_value_store.h"
#include "session/utilisateur.h"
#include "stock/sale_stock.h"
#include "stock/stock_write.h"

#include <QLoggingCategory>
#include <QPointer>

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace CheckoutSave {

namespace {
Q_LOGGING_CATEGORY(lcSave, "dorvik.checkout.save")

const QString kStockApplied = QStringLiteral("stock_applied");
const QString kStockAppliedQtys = QStringLiteral("stock_applied_qtys");
const QString kStockAppliedAt = QStringLiteral("stock_applied_at");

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
    const QString text = QString::fromUtf8(e.what());
    if (text.contains(QStringLiteral("stock"), Qt::CaseInsensitive)) return toast(trKey("stock_update_error"), trKey("save_error"));
    if (text.contains(QStringLiteral("commande"), Qt::CaseInsensitive) || text.contains(QStringLiteral("caisse"), Qt::CaseInsensitive))
        return toast(trKey("order_creation_error"), trKey("save_error"));
    return toast(trKey("order_save_error"), trKey("save_error"));
}

qint64 montantOf(const Value& line) { return Commande::parseMoneyField(line.toMap().value(QStringLiteral("montant"))); }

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

bool suivreStock(const Panier& line) {
    try {
        return Produit::fromJson(line.produit.value(K::id).toString(), line.produit).suivreStock;
    } catch (const std::exception&) {
        return false;
    }
}

// The resumed draft as its record writes it; a draft that no longer reads as one, as stored.
Map draftJson(const Map& stored) {
    try {
        return CommandeBrouillon::fromJson(stored.value(K::id).toString(), stored).toJson();
    } catch (const std::exception&) {
        return stored;
    }
}

bool isDelivery(const Boutique& shop) { return shop.boutiqueType() == BoutiqueType::entrepriseLivraison; }
}  // namespace

QCoro::Task<qint64> nextOrdre(QString boutiqueId) {
    docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(BoutiqueQueries::getCommandes(boutiqueId, false).limit(1));
    if (snap.empty()) co_return 1;
    const Value ordre = snap.docs().front().data().value(K::ordre);
    co_return StockWrite::parseQty(ordre) + 1;
}

QCoro::Task<Outcome> save(PaiementPageState& page, Questions& questions) {
    const auto user = Utilisateur::auth();
    if (user && user->isCommerciale()) {
        QCoro::Task<Outcome> draft = saveCommandeBrouillon(page);
        Outcome o = co_await draft;
        co_return o;
    }
    QCoro::Task<Outcome> sale = saveCommande(page, questions);
    Outcome o = co_await sale;
    co_return o;
}

QCoro::Task<Outcome> saveCommande(PaiementPageState& page, Questions& q) {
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
        if (CommandeEditGuard::isCommandeClientChanged(chosen, a.historique->client)) {
            QCoro::Task<bool> ask = q.confirmClientChangedCreateNew(a.historique->numeroCommande, a.proformat || a.historique->proFormat);
            createAsNew = co_await ask;
            if (!shown) co_return Outcome{};
        }
    }
    const bool edit = editing && !createAsNew;
    const QDateTime now = platform::clock().now();
    QDateTime dateCommande = delivery ? *delivery : page.dateCommande().value_or(now);
    if (edit) {
        numero = a.historique->numeroCommande;
        dateCommande = a.historique->dateCommande;
    } else {
        auto numbering = OrderNumbers::nextOrderNumber(docdb::Database::instance(), platform::KeyValueStore::instance(),
                                                       shop.entreprise.value(QStringLiteral("id")).toString(), shop.id);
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
    Map map = SaleDocument::build(page, in);

    const bool moves = page.affecterStock() && !a.proformat;
    const bool earlierDay = edit && moves && a.historique->dateOnly != Dates::dateTimeToInt(now);
    std::optional<QDate> cashDay;
    if (earlierDay && a.historique->montantPayer != paye) {
        QCoro::Task<std::optional<QDate>> ask = q.askCashDay(a.historique->montantPayer, paye);
        cashDay = co_await ask;
        if (!shown) co_return Outcome{};
        if (!cashDay) co_return stop();
    }

    // Vouchers move with the sale, never before it: an abandoned page or a draft takes nothing.
    const QList<QPair<QString, qint64>> voucherMoves = a.proformat ? QList<QPair<QString, qint64>>() : page.voucherMoves(edit);

    try {
        docdb::Database db = docdb::Database::instance();
        docdb::WriteBatch batch = db.batch();
        std::optional<QString> daySession;
        if (cashDay) {
            QCoro::Task<std::optional<QString>> resolve = Caisse::resolveCaisseIdForDate(shop.id, *cashDay);
            daySession = co_await resolve;
        }
        const docdb::DocumentReference ref =
            edit ? db.collection(K::collection).doc(a.historique->id) : db.collection(K::collection).doc();

        QuantiteMap previous;
        qint64 previouslyPaid = 0;
        if (edit) {
            QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(ref);
            const docdb::DocumentSnapshot stored = co_await read;
            if (stored.exists() && !stored.data().isEmpty()) {
                previous = StockWrite::soldQtysFromCommandeData(stored.data());
                previouslyPaid = StockWrite::parseQty(stored.data().value(K::montantPayer));
                Commande::preserveStorefrontFields(stored.data(), map);
            } else {
                previous = StockWrite::soldQtysFromLignes(a.historique->lignes);
                previouslyPaid = a.historique->montantPayer;
                Commande::preserveStorefrontFields(a.historique->toJson(), map);
            }
            map.insert(K::ordre, a.historique->ordre);
        }
        if (const auto user = Utilisateur::auth()) map.insert(K::utilisateur, user->toJson());
        Array terms;
        for (const QString& t : SearchTerms::setSearchParam(numero, true)) terms.push_back(t);
        map.insert(K::searchTerme, terms);
        if (!map.contains(K::trashed)) map.insert(K::trashed, false);

        // Grouped afresh at every attempt, so a retry applies the same base units.
        const QList<Panier> grouped = Panier::groupQuantiteByProduit(page.panier());
        QuantiteMap applied;
        if (moves)
            for (const Panier& line : grouped)
                if (line.quantite > 0 && suivreStock(line))
                    StockWrite::addQuantite(applied, line.produit.value(K::id).toString(), line.quantite);
        map.insert(kStockApplied, !applied.empty());
        map.insert(kStockAppliedQtys, quantitesToMap(applied));
        map.insert(kStockAppliedAt, docdb::FieldValue::serverTimestamp());
        Commande::enrichDataWithDenormalizedStats(map, &shop);

        if (edit) batch.set(ref, map, docdb::SetOptions{true, std::nullopt});
        else batch.set(ref, map);

        QCoro::Task<void> stock =
            StockWrite::queueSaleStock(batch, shop.id, shop.suivrePeremption, grouped, applied, previous, db);
        co_await stock;

        for (const auto& move : voucherMoves) {
            // A customer deleted meanwhile would refuse the whole batch: the sale goes first.
            QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(Customer::doc(move.first));
            const docdb::DocumentSnapshot customer = co_await read;
            if (!customer.exists()) {
                qCWarning(lcSave) << "voucher not moved, customer gone:" << move.first;
                continue;
            }
            batch.update(Customer::doc(move.first),
                         Map{{QStringLiteral("carte_reduction"), docdb::FieldValue::increment(move.second)}});
        }

        const QString orderId = ref.id();
        if (moves) {
            const qint64 amount = edit ? paye - previouslyPaid : paye;
            if (amount != 0) {
                const QString txId = edit ? QStringLiteral("edit_%1_%2").arg(orderId).arg(paye)
                                          : QStringLiteral("sale_%1_main").arg(orderId);
                const QString description =
                    edit ? editDescription(amount, numero)
                         : trParams(trKey("sale_description"), {{QStringLiteral("items"), itemsOf(map)}});
                // An earlier day's edit goes to the chosen day's session; a day without one
                // sends it to today's, so a changed paid amount never goes without its cash.
                if (earlierDay && daySession) {
                    Caisse::queueTransactionInBatch(amount, batch, txId, description, daySession, dateCommande);
                } else if (!Caisse::assertOpenForSale(shop) ||
                           !Caisse::queueTransactionInBatch(amount, batch, txId, description, {}, earlierDay ? now : dateCommande)) {
                    throw Refusal(trKey("cash_must_open_to_sell"));
                }
            }
        }

        QCoro::Task<bool> commit = commitBatchOfflineSafe(std::move(batch), batchTag);
        const bool committed = co_await commit;
        if (!committed) throw Refusal(trKey("stock_batch_failed"));

        if (!a.historique && !a.proformat && page.reductionSource() == QStringLiteral("coupon") && page.couponId())
            SocialPromotionService::incrementUsage(shop.id, *page.couponId());
        try {
            QCoro::Task<void> empty = Panier::empty();
            co_await empty;
        } catch (const std::exception& e) {
            qCWarning(lcSave) << "cart not emptied:" << e.what();
        }

        map.insert(K::id, orderId);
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
