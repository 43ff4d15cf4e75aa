/*
 * Takes a checkout page from the save action to a stored sale, or passes a sales representative's
 * page to the draft save. The sale save first applies the refusals that need no question, then
 * runs its steps in a fixed order: pending payments, moments, identity, rank and credit. What they
 * settle is gathered in a Decided and a delivery moment, and a step that returns an Outcome ends
 * the save. Then a SaleDraft is built from the page and committed through SaleWrite, and the cart
 * is emptied after that. The page can be destroyed during a wait, so the steps share a QPointer
 * and test it before going on.
 */
#include "checkout/checkout_save.h"

#include "foundation/order_numbers.h"

#include "catalogue/boutique_queries.h"
#include "checkout/checkout_credit.h"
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
    // The two typed refusals are tested before the text below; otherwise a refusal whose text
    // happens to contain "stock" would lose its own message.
    if (const auto* r = dynamic_cast<const Refusal*>(&e)) return toast(r->translationKey(), trKey("save_error"));
    if (const auto* r = dynamic_cast<const SaleWrite::Refused*>(&e)) return toast(r->translationKey(), trKey("save_error"));
    const QString text = QString::fromUtf8(e.what());
    // Tested before the order and cash words, so a text naming both "stock" and "commande" is
    // reported as a stock failure.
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

QString itemsOf(const SaleDraft& draft) {
    QStringList names;
    for (const SaleDraft::Line& l : draft.items) names << l.produit.value(K::nom).toString();
    return names.join(QStringLiteral(", "));
}

QString editDescription(qint64 amount, const QString& numero) {
    // The sign picks the wording: an amount of -500 reads as a refund of the order, 500 as a
    // credit on it.
    return trParams(amount < 1 ? trKey("refund_order") : trKey("credit_on_order"), {{QStringLiteral("number"), numero}});
}

// The resumed draft as its record writes it; a draft that no longer reads as one, as stored.
Map draftJson(const Map& stored, const platform::Clock& clock) {
    try {
        // Passing through the record normalises the stored map; a throw while reading it falls
        // back to the map itself, so a damaged draft does not spoil the result of a sale that is
        // already stored.
        return CommandeBrouillon::fromJson(stored.value(K::id).toString(), stored, clock).toJson();
    } catch (const std::exception&) {
        return stored;
    }
}

// A page closed while a question was open stops the save, as the page's own questions do.
struct ShownQuestions : SaleWrite::Questions {
    // Holds references only, so both the questions and the QPointer must outlive the commit that
    // uses this object; saveCommande keeps it in the block that awaits that commit.
    ShownQuestions(Questions& q, QPointer<PaiementPageState>& shown) : q(q), shown(shown) {}
    QCoro::Task<std::optional<QDate>> askCashDay(qint64 originalPaid, qint64 newPaid) override {
        QCoro::Task<std::optional<QDate>> ask = q.askCashDay(originalPaid, newPaid);
        const std::optional<QDate> day = co_await ask;
        // A day chosen after the page has gone is dropped, and the missing answer makes the writer
        // give up the save.
        if (!shown) co_return std::nullopt;
        co_return day;
    }
    Questions& q;
    QPointer<PaiementPageState>& shown;
};

bool isDelivery(const Boutique& shop) { return shop.boutiqueType() == BoutiqueType::entrepriseLivraison; }
}  // namespace

QCoro::Task<qint64> nextOrdre(docdb::Database db, WriteGuardService& guard, QString boutiqueId) {
    docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, BoutiqueQueries::getCommandes(db, boutiqueId, false).limit(1));
    // A shop without orders starts at 1; otherwise the single order fetched gives the base, so a
    // newest rank of 41 yields 42.
    if (snap.empty()) co_return 1;
    const Value ordre = snap.docs().front().data().value(K::ordre);
    co_return StockWrite::parseQty(ordre) + 1;
}

QCoro::Task<Outcome> save(PaiementPageState& page, Questions& questions, const SaleWrite& writer) {
    const auto user = writer.session().user();
    // With nobody signed in the call falls through to the sale save, whose own rights check then
    // decides.
    if (user && user->isCommerciale()) {
        QCoro::Task<Outcome> draft = saveCommandeBrouillon(page, writer.db(), writer.guard(), writer.session());
        Outcome o = co_await draft;
        co_return o;
    }
    QCoro::Task<Outcome> sale = saveCommande(page, questions, writer);
    Outcome o = co_await sale;
    co_return o;
}

namespace {

// What the questions decided: the order's number, day, rank and credit.
struct Decided {
    bool edit = false;  // the edited order itself, not a new order made of it
    QString numero;
    QDateTime date;
    qint64 ordre = 0;
    qint64 paid = 0;  // the payments' sum once every question was answered
    SaleDraft::Credit credit;
};

Outcome exceeds(const PaiementPageState& page, qint64 paid) {
    const QString devise = page.devise();
    return toast(trParams(trKey("payment_exceeds_ttc"), {{QStringLiteral("total_payments"), Money::moneyFormat(Value(paid), devise)},
                                                        {QStringLiteral("ttc"), Money::moneyFormat(Value(page.montantTtc()), devise)}}),
                 trKey("excessive_amount"));
}

// The refusals before any question: rights, an empty cart, amounts.
std::optional<Outcome> refusal(const PaiementPageState& page, const SessionUserSource& session) {
    const CheckoutArgs& a = page.args();
    // An order passed in with an empty id does not count as an edit, so it needs the right to sell
    // but not the right to modify orders.
    const bool editing = a.historique && !a.historique->id.isEmpty();
    if (!session.can(UserAction::vendreDesProduits) || (editing && !session.can(UserAction::modifierCommande)))
        return toast(trKey("access_denied"), trKey("error"));
    // A cart that failed to load is treated like an empty one, so a sale is never built from a
    // partial list.
    if (page.loadError() || page.panier().isEmpty()) return toast(trKey("empty_cart_message"), trKey("empty_cart"));
    if (page.montantTtc() <= 0) return toast(trKey("total_amount_must_positive"), trKey("invalid_amount"));
    // Each payment must be at least 1 before the sum is compared. This also keeps a negative entry
    // from offsetting a payment that is too large.
    for (const Value& p : page.paiements())
        if (montantOf(p) < 1) return toast(trKey("invalid_payment_amount"), trKey("invalid_payment"));
    if (paidSum(page) > page.montantTtc()) return exceeds(page, paidSum(page));
    return std::nullopt;
}

// Each step answers the outcome that stops the save, or none to go on; a page closed meanwhile
// stops it silently.

// A payment that may have been completed after its wait ended is asked about first.
QCoro::Task<std::optional<Outcome>> confirmPendingMobileMoney(PaiementPageState& page, Questions& q,
                                                              const QPointer<PaiementPageState>& shown) {
    if (page.pendingMobileMoney().empty()) co_return std::nullopt;
    QCoro::Task<int> recheck = page.recheckPendingMobileMoney();
    // The number of payments still without an answer after the recheck; at 0 no question is asked.
    const int still = co_await recheck;
    // An empty outcome carries no title or message, so the save ends without showing anything.
    if (!shown) co_return Outcome{};
    if (still > 0) {
        QCoro::Task<bool> ask = q.confirmWithoutPendingMobileMoney(still);
        const bool go = co_await ask;
        if (!shown || !go) co_return Outcome{};
    }
    // Summed again because the payments may have changed during the wait: with 1000 due and 1000
    // already paid, a 300 payment added meanwhile makes 1300 and stops the save here.
    if (paidSum(page) > page.montantTtc()) co_return exceeds(page, paidSum(page));
    co_return std::nullopt;
}

// A delivery shop's moment, a pressing shop's pickup and its customer's phone.
QCoro::Task<std::optional<Outcome>> askMoments(PaiementPageState& page, Questions& q, const QPointer<PaiementPageState>& shown,
                                               std::optional<QDateTime>& delivery) {
    const Boutique& shop = page.currentBoutique();
    if (isDelivery(shop)) {
        QCoro::Task<std::optional<QDateTime>> ask = q.askDeliveryMoment();
        delivery = co_await ask;
        if (!shown) co_return Outcome{};
        // A missing moment opens an information dialog rather than an error toast, and the save
        // can be started again.
        if (!delivery) co_return infoDialog(trKey("missing_delivery_date"), trKey("select_delivery_date_required"));
    }
    const bool pressing = BoutiquePressing::isPressingBoutique(shop);
    if (pressing && !page.dateRecuperationPrevue()) {
        QCoro::Task<std::optional<QDateTime>> ask = q.askPickupMoment();
        const std::optional<QDateTime> pickup = co_await ask;
        if (!shown) co_return Outcome{};
        if (!pickup) co_return infoDialog(trKey("pressing_pickup_date_required"), trKey("pressing_pickup_date_required_message"));
        // Kept on the page rather than in a local: draftOf reads it from there, and a new attempt
        // after a later stop does not ask again.
        page.setDateRecuperationPrevue(pickup);
    }
    // Comes after the pickup question, so a page without a customer keeps the pickup just chosen.
    // A phone made only of spaces counts as missing.
    if (pressing && (!page.client() || page.client()->telephone.value_or(QString()).trimmed().isEmpty()))
        co_return toast(trKey("send_sms_select_client_phone"), trKey("error"));
    co_return std::nullopt;
}

// Whether the sale goes unpaid, whether an edit stays the order it was, and its number and day.
QCoro::Task<std::optional<Outcome>> decideIdentity(PaiementPageState& page, Questions& q, const SaleWrite& writer,
                                                   const QPointer<PaiementPageState>& shown,
                                                   const std::optional<QDateTime>& delivery, Decided& out) {
    const CheckoutArgs& a = page.args();
    // A pro-forma is expected to have no payment, so it skips this question and the one about the
    // missing customer further down.
    if (page.paiements().empty() && !a.proformat) {
        QCoro::Task<bool> ask = q.confirmUnpaid();
        const bool go = co_await ask;
        if (!shown || !go) co_return Outcome{};
    }
    bool createAsNew = false;
    // Without an existing order both flags stay false and the sale is simply new. With one, a yes
    // to saving as new leaves out.edit false, so the order gets a fresh number and day below while
    // the page still refers to the old one.
    if (a.historique && !a.historique->id.isEmpty()) {
        const std::optional<QString> chosen = page.client() ? std::optional<QString>(page.client()->id) : std::nullopt;
        QCoro::Task<bool> ask = SaleWrite::savesAsNewOrder(q, *a.historique, chosen, a.proformat);
        createAsNew = co_await ask;
        if (!shown) co_return Outcome{};
        out.edit = !createAsNew;
    }
    // The delivery moment wins over the page's date, and that over the present time. An edit then
    // replaces whichever was taken with the order's original date, so editing never moves an order
    // to another day.
    out.date = delivery ? *delivery : page.dateCommande().value_or(writer.clock().now());
    if (out.edit) {
        out.numero = a.historique->numeroCommande;
        out.date = a.historique->dateCommande;
    } else {
        // Asked for only once the order is known to be new, since an edit keeps the number it has.
        QCoro::Task<QString> numbering = writer.nextOrderNumber(page.currentBoutique());
        out.numero = co_await numbering;
        if (!shown) co_return Outcome{};
    }
    // With no payment and no customer there is nobody to hold the debt, so this asks for a second
    // agreement after the one on the unpaid order.
    if (page.paiements().empty() && !page.client() && !a.proformat) {
        QCoro::Task<bool> ask = q.confirmWithoutPaymentNorClient();
        const bool go = co_await ask;
        if (!shown || !go) co_return Outcome{};
    }
    if (page.lignes().empty()) co_return toast(QStringLiteral("Aucune ligne de commande à enregistrer"), trKey("save_error"));
    if (out.numero.isEmpty()) co_return toast(QStringLiteral("Impossible de générer un numéro de commande"), trKey("save_error"));
    // Taken after this step's last question; the credit rest and the draft's paid amount both use
    // this one reading, so they cannot disagree.
    out.paid = paidSum(page);
    co_return std::nullopt;
}

// The order's rank: 0 for a pro-forma, an edit's own, else drawn with its number (unique across
// the shop's tills); the shop's last plus one for a number of another form.
QCoro::Task<std::optional<Outcome>> decideRank(const PaiementPageState& page, const SaleWrite& writer,
                                               const QPointer<PaiementPageState>& shown, Decided& out) {
    const CheckoutArgs& a = page.args();
    try {
        // The pro-forma test comes first, so an edited pro-forma gets 0 too, whatever rank its
        // order held. Only when the number yields no rank is the database queried.
        if (a.proformat) out.ordre = 0;
        else if (out.edit) out.ordre = a.historique->ordre;
        else if (const std::optional<qint64> drawn = OrderNumbers::rankOf(out.numero)) out.ordre = *drawn;
        else {
            QCoro::Task<qint64> rank = nextOrdre(writer.db(), writer.guard(), page.currentBoutique().id);
            out.ordre = co_await rank;
        }
    } catch (const std::exception& e) {
        qCWarning(lcSave) << "rank not read:" << e.what();
        // The error becomes a toast instead of leaving the coroutine, so saveCommande can lower
        // the saving flag through its usual stop.
        co_return failure(e);
    }
    if (!shown) co_return Outcome{};
    co_return std::nullopt;
}

// A rest left on credit asks for its reminder day, where the shop has reminders.
QCoro::Task<std::optional<Outcome>> decideCredit(const PaiementPageState& page, Questions& q, const SaleWrite& writer,
                                                 const QPointer<PaiementPageState>& shown, Decided& out) {
    // The credit stays at its defaults: a pro-forma leaves no debt.
    if (page.args().proformat) co_return std::nullopt;
    const Boutique& shop = page.currentBoutique();
    // For example, 10000 due with 7500 paid leaves 2500, and the reminder day is asked for in a
    // shop that has reminders; when fully paid the rest is 0 and nothing is asked.
    const qint64 r = CheckoutCredit::rest(page.montantTtc(), out.paid);
    std::optional<QDate> reminder;
    if (r >= 1 && CheckoutCredit::asksReminder(shop)) {
        const QDate today = writer.clock().now().date();
        QCoro::Task<std::optional<QDate>> ask = q.askReminderDate(today, today.addDays(356));
        reminder = co_await ask;
        if (!shown) co_return Outcome{};
        // No day is not yet a refusal: a yes to the next question goes on with an empty reminder,
        // a no ends the save without a message.
        if (!reminder) {
            QCoro::Task<bool> confirm = q.confirmNoReminderDate();
            const bool go = co_await confirm;
            if (!shown || !go) co_return Outcome{};
        }
    }
    // Also reached by shops without reminders, whose rest is still recorded as credit, only
    // without the reminder fields.
    out.credit = CheckoutCredit::creditFor(shop, r, reminder);
    co_return std::nullopt;
}

QList<SaleDraft::Line> linesOf(const PaiementPageState& page) {
    QList<SaleDraft::Line> lines;
    for (const Value& v : page.lignes()) {
        const Map l = v.toMap();
        lines.push_back(SaleDraft::Line{l.value(K::id).toString(), l.value(K::produit).toMap(), l.value(K::quantite).toInt(),
                                        l.value(K::conditionnement).toMap(), int(l.value(QStringLiteral("course")).toInt()), {}});
    }
    return lines;
}

// The sale as the page leaves it, for the sale core's writer.
SaleDraft draftOf(const PaiementPageState& page, const Decided& in) {
    const CheckoutArgs& a = page.args();
    SaleDraft d;
    d.kind = SaleDraft::Kind::Checkout;
    d.shop = page.currentBoutique();
    d.numero = in.numero;
    d.ordre = in.ordre;
    d.date = in.date;
    d.proFormat = a.proformat;
    d.customer = page.client();
    d.items = linesOf(page);
    // Grouped afresh at every attempt, so a retry applies the same base units.
    d.lines = Panier::groupQuantiteByProduit(page.panier());
    d.amounts = {page.montantTotal(), page.montantHt(), page.montantTva(), page.montantTtc(), page.tauxTva()};
    d.payments.entries = page.paiements();
    for (const Value& p : page.paiements()) d.payments.methods.push_back(p.toMap().value(PaiementKeys::methode));
    d.paid = in.paid;
    d.discount = {page.reduction(), page.reductionSource()};
    // Records the coupon whenever the page has one; whether it counts as used is decided
    // separately further down.
    if (page.couponId()) d.coupon = SaleDraft::Coupon{*page.couponId(), page.couponCode().value_or(QString())};
    d.credit = in.credit;
    // Either the page was opened for a wholesale order or the calculator finds the cart to be one.
    d.wholesale = a.commandeEnGros || page.calculator().estCommandeEnGros(page.panier());
    d.wholesaleSaving = page.calculator().calculerEconomieGros(page.panier());
    d.affectsStock = page.affecterStock();
    const std::optional<QString>& reference = page.referenceSuivi();
    // A blank tracking reference is stored as none. The shipping status is carried over only for a
    // true edit, so an order saved as new starts without the old one's progress.
    d.shipment = {page.paysProvenance(), reference && !reference->trimmed().isEmpty() ? reference : std::nullopt,
                  in.edit ? a.historique->statutExpedition : std::nullopt};
    SaleDraft::Pressing pressing;
    // The page's pickup wins, then the original order's, even when that order is being saved as a
    // new one. The pressing status, in contrast, follows only a true edit.
    if (page.dateRecuperationPrevue()) pressing.pickup = Value(*page.dateRecuperationPrevue());
    else if (a.historique) pressing.pickup = a.historique->dateRecuperationPrevue;
    if (in.edit) pressing.status = a.historique->statutPressing;
    d.pressing = pressing;
    if (in.edit) d.edit = *a.historique;

    // One condition governs both the stock movement and the cash entry. With stock enabled on a
    // pro-forma, affectsStock still records the page's choice as true, while movesStock and
    // cash.posts are false.
    const bool moves = page.affecterStock() && !a.proformat;
    d.movesStock = moves;
    d.unmoved = SaleDraft::Unmoved::GivesBack;
    // Vouchers move with the sale, never before it: an abandoned page or a draft takes nothing.
    if (!a.proformat) d.voucherMoves = page.voucherMoves(in.edit);
    // Set only for a new sale whose reduction comes from the coupon, so editing an order does not
    // count its coupon a second time.
    if (!a.historique && !a.proformat && page.reductionSource() == QStringLiteral("coupon") && page.couponId())
        d.couponUsed = *page.couponId();
    d.cash.posts = moves;
    // Cash follows the order's date, which for an edit is its original day; when that is earlier,
    // the writer can ask which day's session takes the difference, through the questions passed to
    // the commit.
    d.cash.at = in.date;
    d.cash.asksDayWhenEarlier = true;
    // The captures are copies because the writer calls this after draftOf has returned. The item
    // names are joined when the lambda is made, so d.items must already be filled at this point.
    d.cash.description = [edit = in.edit, numero = in.numero, items = itemsOf(d)](qint64 amount) {
        return edit ? editDescription(amount, numero) : trParams(trKey("sale_description"), {{QStringLiteral("items"), items}});
    };
    d.batchTag = batchTag;
    return d;
}

CheckoutResult resultOf(const PaiementPageState* shown, const CheckoutArgs& a, const QString& numero, Map commande,
                        const platform::Clock& clock) {
    CheckoutResult result;
    result.insert(CheckoutResultKeys::number, numero);
    // The page may have closed by now, and its SMS choice with it; the result then says false.
    result.insert(CheckoutResultKeys::sms, shown ? shown->sms() : false);
    result.insert(CheckoutResultKeys::commande, std::move(commande));
    // Both draft keys are always present, with null values when no draft was resumed, so the
    // reader need not test for the keys.
    result.insert(CheckoutResultKeys::brouillon, a.brouillon ? Value(draftJson(*a.brouillon, clock)) : Value());
    result.insert(CheckoutResultKeys::brouillonId, a.brouillon ? a.brouillon->value(K::id) : Value());
    return result;
}

}  // namespace

QCoro::Task<Outcome> saveCommande(PaiementPageState& page, Questions& q, const SaleWrite& writer) {
    // Leaves the flag alone, since it belongs to the save that is already running.
    if (page.isSaving()) co_return Outcome{};
    // Comes before the flag is raised, so a refusal here has nothing to undo.
    if (std::optional<Outcome> refused = refusal(page, writer.session())) co_return *refused;

    QPointer<PaiementPageState> shown(&page);
    platform::KeyValueStore& store = page.store();  // outlives the page
    // A copy, because the result is built from it after the commit, when the page may no longer
    // exist.
    const CheckoutArgs a = page.args();
    page.setSaving(true);
    // Each exit after the flag is raised, other than a saved sale, goes through here; forgetting
    // it would leave the page refusing further saves.
    auto stop = [&](Outcome o) {
        if (shown) shown->setSaving(false);
        return o;
    };

    std::optional<QDateTime> delivery;
    Decided decided;
    // The order of the steps matters: identity needs the delivery moment, rank needs the number
    // and the edit flag, and credit needs the paid sum. A payment recheck must also come before
    // that sum is taken.
    if (auto o = co_await confirmPendingMobileMoney(page, q, shown)) co_return stop(*o);
    if (auto o = co_await askMoments(page, q, shown, delivery)) co_return stop(*o);
    if (auto o = co_await decideIdentity(page, q, writer, shown, delivery, decided)) co_return stop(*o);
    if (auto o = co_await decideRank(page, writer, shown, decided)) co_return stop(*o);
    if (auto o = co_await decideCredit(page, q, writer, shown, decided)) co_return stop(*o);

    try {
        ShownQuestions asked(q, shown);
        // The last step has just found the page alive and nothing is awaited in between, so
        // draftOf can read it directly; the commit then works from the draft.
        QCoro::Task<std::optional<SaleWrite::Saved>> commit = writer.commit(draftOf(page, decided), asked);
        std::optional<SaleWrite::Saved> saved = co_await commit;
        // No saved order and no exception means the writer gave up, for instance on an unanswered
        // cash day; the cart is kept and nothing is shown.
        if (!saved) co_return stop(Outcome{});
        try {
            // Has its own try because the sale is already stored: passed to the outer handler, a
            // failure here would be shown as an unsaved sale and invite a second one.
            QCoro::Task<void> empty = Panier::empty(store);
            co_await empty;
        } catch (const std::exception& e) {
            qCWarning(lcSave) << "cart not emptied:" << e.what();
        }
        // Returned without stop, so the flag stays raised and the same page cannot save the sale
        // twice.
        Outcome done;
        done.result = resultOf(shown.data(), a, decided.numero, std::move(saved->order), writer.clock());
        co_return done;
    } catch (const std::exception& e) {
        qCWarning(lcSave) << "sale not saved:" << e.what();
        co_return stop(failure(e));
    }
}

}  // namespace CheckoutSave
