/*
 * Keeps the data of a checkout page and recomputes its amounts when the discount or the VAT switch
 * changes. loadData comes first: it reads the shop, then the cart, settles the discount, the
 * customer and any earlier payments, and ends in loadMontant, which rebuilds the lines and totals.
 * Payment lines and totals share one calculator, so adding or removing a payment passes that
 * calculator along and then shows the new rest to pay. Changes other than typed text are announced
 * through changed(). A coroutine that uses members after a wait first checks its own copy of the
 * alive flag.
 */
#include "checkout/paiement_page_state.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "orders/local_panier.h"
#include "orders/panier_keys.h"
#include "sale/paiement_page_rules.h"
#include "sale/payment_helpers.h"
#include "sale/payment_method_keys.h"
#include "sale/pos_payment_methods.h"
#include "session/session_user_source.h"

#include <QHash>
#include <QLoggingCategory>
#include <QUuid>

using docdb::Map;
using docdb::Value;

namespace {
Q_LOGGING_CATEGORY(lcPage, "dorvik.checkout.page")

const QString kInvalidAmount = trKey("invalid_amount");
const QString kErrorTitle = trKey("error");

// A value of any other type, such as a missing field, gives no date rather than an invalid one.
std::optional<QDateTime> dateOf(const Value& v) {
    if (v.isTimestamp()) return v.toDateTime();
    return std::nullopt;
}

// Errors of other types carry no translation key, so they share the unknown-error key and the page
// still has something to show.
QString keyOf(const std::exception& e) {
    if (const auto* err = dynamic_cast<const dorvik::Error*>(&e)) return err->translationKey();
    return dorvik::kUnknownErrorKey;
}

// The cart keeps a copy of each product from when it was scanned: a product flagged for VAT (or
// unflagged) since then takes its flag as it is now. A product not read keeps the flag it came with.
QCoro::Task<QList<Panier>> withCurrentVatFlags(WriteGuardService& guard, docdb::Database db, QList<Panier> cart) {
    // Only successful reads are stored, so a product on two cart lines is read once, and an id
    // absent from this table means "keep the flag the line came with".
    QHash<QString, bool> flags;
    for (const Panier& line : cart) {
        const QString id = line.produit.value(ProduitKeys::id).toString();
        if (id.isEmpty() || flags.contains(id)) continue;
        try {
            const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(guard, db.collection(ProduitKeys::collection).doc(id));
            if (!snap.exists()) continue;
            const Value tva = snap.data().value(ProduitKeys::tva);
            // A flag that is missing or not a boolean counts as not taxed, so it can switch off a
            // true flag kept in the cart.
            flags.insert(id, tva.isBool() && tva.toBool());
        } catch (const std::exception& e) {
            // The failure stops here: one unreadable product must not make the whole cart fail to
            // load.
            qCWarning(lcPage) << "product" << id << "not read for its VAT flag:" << e.what();
        }
    }
    for (Panier& line : cart) {
        const auto found = flags.constFind(line.produit.value(ProduitKeys::id).toString());
        const Value had = line.produit.value(ProduitKeys::tva);
        // Both sides are reduced to a boolean before comparing. A line with no flag whose product
        // is now untaxed is left untouched; the same line gets true once the product is taxed.
        if (found != flags.cend() && *found != (had.isBool() && had.toBool())) line.produit.insert(ProduitKeys::tva, *found);
    }
    co_return cart;
}
}  // namespace

// The shop passed in the arguments stands in until loadData reads it again, so the currency is
// available at once; the VAT rate is 0 until then. args_ is declared before currentBoutique_ and
// calculator_, which are built from it. The clock, store, guard and session are not owned and must
// outlive the page.
PaiementPageState::PaiementPageState(platform::Clock& clock, platform::KeyValueStore& store, docdb::Database db,
                                     WriteGuardService& guard, const SessionUserSource* session, CheckoutArgs args,
                                     std::shared_ptr<Prompts> prompts, std::shared_ptr<MobileMoneyPayments> mobileMoney,
                                     QObject* parent)
    : QObject(parent), clock_(clock), store_(store), db_(std::move(db)), guard_(guard), session_(session), args_(std::move(args)), prompts_(std::move(prompts)), mobileMoney_(std::move(mobileMoney)),
      currentBoutique_(args_.boutique),
      calculator_(0, args_.commandeEnGros) {}

// Suspended coroutines hold their own reference to this flag, so they can still read it after the
// members are gone.
PaiementPageState::~PaiementPageState() { *alive_ = false; }

QDateTime PaiementPageState::now() const { return clock_.now(); }

QCoro::Task<void> PaiementPageState::loadData() {
    const auto alive = alive_;
    try {
        docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(guard_, Boutique::find(db_, args_.boutique.id));
        if (!*alive) co_return;
        // Thrown inside the try so that a missing shop ends the load the same way as a failed
        // read.
        if (!snap.exists()) throw dorvik::Error(dorvik::Code::NotFound, trKey("boutique_not_found"));
        currentBoutique_ = Boutique::fromJson(snap.id(), snap.data());
    } catch (const std::exception& e) {
        // The wait can also end in an exception after the page was destroyed, so the flag is
        // checked before loadError_ is written.
        if (!*alive) co_return;
        qCWarning(lcPage) << "shop not read at load:" << e.what();
        loadError_ = keyOf(e);
        emit changed();
        co_return;
    }
    tauxTva_ = currentBoutique_.tva;
    // The calculator made by the constructor had a rate of 0; it is replaced before the cart's
    // price changes are worked out with it.
    calculator_ = PaiementCalculator(tauxTva_, args_.commandeEnGros);

    if (session_) session_->followUpdates(&currentBoutique_);

    sms_ = args_.boutique.autoSms && !args_.proformat;

    try {
        QList<Panier> cart = co_await LocalPanier::recupererPanier(store_);
        if (!*alive) co_return;
        // An order being edited keeps the VAT it was sold with.
        if (!args_.historique) cart = co_await withCurrentVatFlags(guard_, db_, std::move(cart));
        if (!*alive) co_return;
        // The cart is installed only once its VAT flags are settled, so no handler sees it half
        // updated.
        panier_ = std::move(cart);
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        qCWarning(lcPage) << "cart not read at load:" << e.what();
        loadError_ = trKey("empty_cart_message");
        emit changed();
        co_return;
    }

    if (!args_.historique) {
        // Either argument alone is enough to take this branch: a source without an amount gives 0,
        // and the cart's changed prices are then not looked at.
        if (args_.reduction || args_.reductionSource) {
            reduction_ = args_.reduction.value_or(0);
            reductionSource_ = args_.reductionSource.value_or(QString());
            if (args_.affecterStock) affecterStock_ = *args_.affecterStock;
            voucherPercentText_ = QStringLiteral("0");
        } else {
            const auto r = PaiementPageRules::reductionPrixModifie(calculator_, panier_);
            reduction_ = r.montant;
            reductionSource_ = r.source;
        }
    } else {
        const Commande& h = *args_.historique;
        // Values passed in the arguments win over those stored on the order. With no argument, an
        // order saved with a reduction of 500 opens with 500 and its own source.
        reduction_ = args_.reduction.value_or(h.reduction);
        reductionSource_ = args_.reductionSource.value_or(h.reductionSource.value_or(QString()));
        affecterStock_ = args_.affecterStock.value_or(h.affecterStock);
        voucherPercentText_ = QStringLiteral("0");
        docdb::Array copies;
        for (const Value& p : h.paiements) copies.push_back(p);
        // The order's earlier payments become ordinary payment lines, which loadMontant then
        // counts as already paid.
        lines_.setPaiements(std::move(copies));
    }

    // This emits changed() while loaded_ is still false and the totals are not yet computed, so
    // listeners must cope with that.
    setClient();

    const bool cargo = BoutiqueCargo::isCargoBoutique(args_.boutique);
    if (cargo && args_.historique) {
        paysProvenance_ = args_.historique->paysProvenance;
        referenceSuivi_ = args_.historique->referenceSuivi;
    }
    // Runs after the discount block because a new pressing order leaves stock alone even when the
    // arguments asked otherwise.
    if (BoutiquePressing::isPressingBoutique(args_.boutique)) {
        if (args_.historique)
            dateRecuperationPrevue_ = dateOf(args_.historique->dateRecuperationPrevue);
        else
            affecterStock_ = false;
    }
    // Set before the last computation so that the changed() it emits finds the page loaded.
    loaded_ = true;
    loadMontant();
}

void PaiementPageState::setClient() {
    // Sets the customer and the displayed name together, so that the two agree. The id comes from
    // the map itself.
    auto take = [this](const Map& m) {
        client_ = Customer::fromJson(m.value(ClientKeys::id).toString(), m);
        clientNameText_ = client_->nom;
    };
    if (args_.historique && args_.historique->client) take(*args_.historique->client);
    if (args_.brouillon) {
        const Value c = args_.brouillon->value(CommandeKeys::client);
        if (c.isMap()) take(c.toMap());
    }
    emit changed();
}

void PaiementPageState::chooseClient(std::optional<Customer> client) {
    // Worked out before client_ is overwritten. True when customer A is removed or replaced by B;
    // false for a first choice, or when A is chosen again with fresher fields, which keeps the
    // voucher discount and the allocation.
    const bool other = client_ && (!client || client->id != client_->id);
    client_ = std::move(client);
    clientNameText_ = client_ ? client_->nom : QString();
    if (other) {
        pendingAllocation_ = 0;
        if (reductionSource_ == CommandeKeys::sourceBonAchat) {
            setReduction(0, QString());  // recomputes and emits
            return;
        }
    }
    emit changed();
}

void PaiementPageState::loadMontant(bool reset) {
    // The argument matters only for an empty cart, which returns just below; any other cart is
    // cleared and reset in both cases.
    if (reset) {
        lignes_.clear();
        calculator_.reset();
    }
    if (panier_.isEmpty()) {
        emit changed();
        return;
    }
    lignes_.clear();
    for (const Panier& p : panier_) {
        lignes_.push_back(Map{{PanierKeys::id, p.id},
                              {PanierKeys::produit, p.produit},
                              {PanierKeys::quantite, p.quantite},
                              {PanierKeys::conditionnement, p.conditionnement},
                              {PanierKeys::course, p.course}});
    }
    // A full computation from zero, whatever the caller asked: adding to earlier sums would
    // count the cart twice.
    calculator_.reset();
    // Set after the reset and before the computation, so the rest to pay allows for payments
    // already entered. This is how they survive a change of discount.
    calculator_.montantPaye = lines_.total();
    calculator_.calculerMontants(appliquerTva_, panier_, reduction_, reductionSource_);
    montantTotal_ = calculator_.montantTotal;
    montantHt_ = calculator_.montantHt;
    montantTva_ = calculator_.montantTva;
    montantTtc_ = calculator_.montantTtc;
    showRest();
    emit changed();
}

// Overwrites the amount field with the rest to pay, without the currency symbol, ready for
// amountForMethodSheet to read back.
void PaiementPageState::showRest() {
    amountText_ = Money::moneyFormat(Value(calculator_.resteAPayer), devise(), false);
}

void PaiementPageState::setReduction(qint64 montant, const QString& source) {
    // Amount and source stand or fall together: 500 with an empty source is stored as 0 with no
    // source.
    if (montant <= 0 || source.isEmpty()) {
        reduction_ = 0;
        reductionSource_.clear();
    } else {
        reduction_ = montant;
        reductionSource_ = source;
    }
    // A coupon's id and code go as soon as the discount has another source or none. They stay when
    // the source is a coupon, so a new coupon must also go through setCoupon.
    if (reductionSource_ != QStringLiteral("coupon")) {
        couponId_.reset();
        couponCode_.reset();
    }
    loadMontant(true);
}

// Records only which coupon it is; the amount goes through setReduction, and nothing is recomputed
// here.
void PaiementPageState::setCoupon(std::optional<QString> id, std::optional<QString> code) {
    couponId_ = std::move(id);
    couponCode_ = std::move(code);
    emit changed();
}

void PaiementPageState::setAppliquerTva(bool on) {
    // Without this test, setting the switch to the value it already has would drop the payment
    // lines.
    if (appliquerTva_ == on) return;
    appliquerTva_ = on;
    lines_.clear(calculator_);
    calculator_.reset();
    loadMontant(false);
}

void PaiementPageState::setSms(bool on) {
    sms_ = on;
    emit changed();
}
void PaiementPageState::setDateCommande(std::optional<QDateTime> date) {
    dateCommande_ = std::move(date);
    emit changed();
}
void PaiementPageState::setPaysProvenance(std::optional<QString> pays) {
    paysProvenance_ = std::move(pays);
    emit changed();
}
void PaiementPageState::setReferenceSuivi(std::optional<QString> reference) {
    referenceSuivi_ = std::move(reference);
    emit changed();
}
void PaiementPageState::setDateRecuperationPrevue(std::optional<QDateTime> date) {
    dateRecuperationPrevue_ = std::move(date);
    emit changed();
}
// Typed text is stored without changed(), here and in the next setter.
void PaiementPageState::setAmountText(const QString& text) { amountText_ = text; }
void PaiementPageState::setVoucherPercentText(const QString& text) { voucherPercentText_ = text; }
void PaiementPageState::setSaving(bool on) {
    isSaving_ = on;
    emit changed();
}

docdb::Array PaiementPageState::methodesPaiement() const { return PosPaymentMethods::buildPosPaymentMethods(currentBoutique_); }

bool PaiementPageState::showsMobileMoneyBadge() const {
    return currentBoutique_.djomyActif && currentBoutique_.djomyCredentialsReady();
}

std::optional<qint64> PaiementPageState::amountForMethodSheet() {
    // Text that does not read as money becomes 0 and goes through the same check as any other
    // amount.
    const qint64 montant = MoneyField::parse(amountText_, devise()).value_or(0);
    const PaymentLines::Refusal r = PaymentLines::check(calculator_, montant);
    if (r != PaymentLines::Refusal::None) {
        emit notice(true, PaymentLines::refusalText(r), kInvalidAmount);
        return std::nullopt;
    }
    return montant;
}

// Makes no check of its own, so callers must have checked the amount. The append updates the
// calculator, and showRest has to follow it to show the new rest.
void PaiementPageState::addLine(const QString& methode, qint64 montant, const std::optional<QString>& noCheque) {
    lines_.append(calculator_, PaymentHelpers::buildPaiementEntry(methode, montant, now(), noCheque), montant);
    showRest();
    emit changed();
}

QCoro::Task<void> PaiementPageState::choosePaymentMethod(Map method, qint64 montant) {
    // The provider's step takes over completely. No member is used after the wait, so the alive
    // flag is not needed here.
    if (PosPaymentMethods::isDjomyPaymentMethod(method)) {
        QCoro::Task<void> step = handleMobileMoney(std::move(method), montant);
        co_await step;
        co_return;
    }
    const auto alive = alive_;
    const QString nom = method.value(PaymentMethodKeys::nom).toString();
    std::optional<QString> noCheque;
    // Without a prompts object, a cheque is entered with no number instead of being blocked.
    if (PaymentHelpers::isChequePaymentMethod(nom) && prompts_) {
        QCoro::Task<QString> ask = prompts_->promptOptionalChequeNumber();
        QString answer = co_await ask;
        if (!*alive) co_return;
        noCheque = answer;
    }
    // The amount was checked before the sheet opened; nothing else adds a line meanwhile.
    if (PaymentLines::check(calculator_, montant) != PaymentLines::Refusal::None) {
        // A refusal leaves the method sheet open, as the closing signal is sent only after the
        // line is added.
        emit notice(true, PaymentLines::refusalText(PaymentLines::check(calculator_, montant)), kInvalidAmount);
        co_return;
    }
    addLine(nom, montant, noCheque);
    emit closeMethodSheet();
}

bool PaiementPageState::removePaiement(qsizetype index) {
    // When removeAt refuses, the amount field keeps its text and nothing is emitted.
    if (!lines_.removeAt(calculator_, index)) return false;
    showRest();
    emit changed();
    return true;
}
