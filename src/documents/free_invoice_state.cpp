/*
 * Keeps the values behind the free-invoice editor and derives totals, titles and choices from
 * them. The constructor fills them at once, from defaults for a new invoice or from the order
 * being edited; load() follows asynchronously with two settings that need a database read. Later
 * changes go through the setters and line actions, which emit changed() once the new value is in
 * place, while a refused action returns earlier and leaves the state as it was. Amounts are
 * integers in stored units, so 1250 means 12.50 in a currency with cents, and a line's tax rate is
 * a percentage.
 */
#include "documents/free_invoice_state.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "foundation/offline_safe.h"
#include "orders/boutique_cargo.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "orders/panier_keys.h"
#include "sale/payment_helpers.h"
#include "sale/pos_payment_methods.h"
#include "session/entreprise.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace {
const QString kOriginSetting = QStringLiteral("showOriginCountryOnFreeInvoice");

// A value of any other type, null and missing included, becomes an empty string, so an odd field
// loads as blank text.
QString textOf(const Value& v) { return v.isString() ? v.toString() : QString(); }

// Also reads stock and quantities, which therefore follow the same parsing as amounts.
qint64 moneyOf(const Value& v) { return Commande::parseMoneyField(v); }

}  // namespace

// The body reads args_ because args has been moved from by then. loadExistingData() must come
// last: for an edit it replaces the clock's date and the shop's SMS default set just before.
FreeInvoiceState::FreeInvoiceState(FreeInvoiceArgs args, docdb::Database db, platform::Clock& clock, WriteGuardService& guard,
                                   QObject* parent)
    : QObject(parent), args_(std::move(args)), db_(std::move(db)), clock_(clock), guard_(guard), dateCommande_(clock.now()) {
    sendSms_ = args_.boutique.autoSms;
    loadExistingData();
}

// The two reads run one after the other, each in its own try block, so a failed SMS read counts as
// "not configured" and the origin setting is still fetched.
QCoro::Task<void> FreeInvoiceState::load() {
    const QString shopId = args_.boutique.id;
    const QString entrepriseId = args_.boutique.entreprise.value(K::id).toString();
    QPointer<FreeInvoiceState> self(this);
    bool sms = false;
    bool origin = false;
    try {
        QCoro::Task<std::optional<Boutique>> own = BoutiqueCargo::loadShopForSms(db_, guard_, shopId);
        const std::optional<Boutique> shop = co_await own;
        sms = shop && BoutiqueCargo::boutiqueSmsConfigured(*shop);
    } catch (const std::exception&) {
        sms = false;
    }
    // A shop without an enterprise id skips the second read and keeps the origin country off,
    // unless isCargo() shows it anyway.
    if (!entrepriseId.isEmpty()) {
        try {
            QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(guard_, Entreprise::find(db_, entrepriseId));
            const docdb::DocumentSnapshot snap = co_await read;
            const Value v = snap.data().value(kOriginSetting);
            // Only a stored boolean true turns the setting on; a missing field or another type
            // counts as off.
            origin = v.isBool() && v.toBool();
        } catch (const std::exception&) {
            origin = false;
        }
    }
    // QPointer turns null once the object is destroyed, for instance when the editor is closed
    // during a read. The results are then dropped, with no member written and no signal.
    if (!self) co_return;
    smsConfigured_ = sms;
    originCountrySetting_ = origin;
    // An order opened for editing offers the SMS only when every condition holds.
    if (editing())
        sendSms_ = args_.boutique.autoSms && smsConfigured_ && clientHasSmsPhone();
    emit changed();
}

bool FreeInvoiceState::isCargo() const { return BoutiqueCargo::isCargoBoutique(args_.boutique); }

// The pro forma test comes first, so a cargo shop's pro forma gets the pro forma title. Only a
// cargo edit puts the order number in the title.
QString FreeInvoiceState::pageTitle() const {
    if (args_.proFormat) return AppTranslations::tr(editing() ? QStringLiteral("update_proforma_invoice") : QStringLiteral("new_proforma_invoice"));
    if (isCargo()) {
        if (!editing()) return AppTranslations::tr(QStringLiteral("free_invoice_caisse"));
        return trParams(QStringLiteral("free_invoice_edit_ref"), {{QStringLiteral("ref"), args_.commande->numeroCommande}});
    }
    return AppTranslations::tr(editing() ? QStringLiteral("free_invoice_edit") : QStringLiteral("free_invoice_title"));
}

std::optional<QString> FreeInvoiceState::pageSubtitle() const {
    if (editing() || args_.proFormat) return std::nullopt;
    return AppTranslations::tr(QStringLiteral("free_invoice_subtitle"));
}

QString FreeInvoiceState::money(qint64 stored) const {
    return devise() + QLatin1Char(' ') + MoneyField::textOfStored(stored, MoneyField::decimalsOf(devise()));
}

QString FreeInvoiceState::rateText(double rate) {
    if (std::floor(rate) == rate) return QString::number(rate, 'f', 1);
    return Money::shortestDoubleText(rate);
}

// ---- Lines

std::optional<qint64> FreeInvoiceState::stockOf(const Map& product) {
    const Value v = product.value(ProduitKeys::stock);
    // No stock figure means no limit: addProduct() then accepts whatever quantity it is given. A
    // stored 0 is a real stock and refuses even one unit.
    if (v.isNull() || !product.contains(ProduitKeys::stock)) return std::nullopt;
    return moneyOf(v);
}

double FreeInvoiceState::rateOf(const Value& tva) {
    if (tva.isInt()) return static_cast<double>(tva.toInt());
    // Infinity and NaN count as 0 too, since either one would spread through the total with tax.
    if (tva.isDouble() && std::isfinite(tva.toDouble())) return tva.toDouble();
    return 0.0;
}

// Checks the stock twice, for the quantity asked and then for that quantity plus what the line
// already holds. With a stock of 10 and 7 on the line, adding 3 gives 10 and passes; adding 4
// gives 11 and is refused, leaving the line at 7. A quantity below 1 is not tested here, so
// callers validate it first, as validateQuantite() does for typed text.
FreeInvoiceNotice FreeInvoiceState::addProduct(const Map& product, qint64 quantite) {
    const QString id = product.value(K::id).toString();
    const std::optional<qint64> stock = stockOf(product);
    const QString stockTitle = QStringLiteral("Erreur de stock");
    if (stock && quantite > *stock)
        return {false, stockTitle, QStringLiteral("Quantité supérieure au stock disponible (%1)").arg(*stock)};
    for (FreeInvoiceLine& line : lignes_) {
        if (line.id != id) continue;
        const qint64 total = line.quantite + quantite;
        if (stock && total > *stock)
            return {false, stockTitle,
                    QStringLiteral("Quantité totale (%1 + %2 = %3) supérieure au stock disponible (%4)")
                        .arg(line.quantite).arg(quantite).arg(total).arg(*stock)};
        // Only the quantity moves. Price, rate and note stay as they are on the line, so a price
        // set through editLine() survives adding the product again.
        line.quantite = total;
        emit changed();
        return {true, QStringLiteral("Produit existant"), QStringLiteral("Quantité mise à jour (%1)").arg(total)};
    }
    FreeInvoiceLine line;
    line.id = id;
    line.nom = textOf(product.value(K::nom));
    line.prixVente = moneyOf(product.value(ProduitKeys::prixVente));
    line.prixAchat = moneyOf(product.value(K::prixAchat));
    line.quantite = quantite;
    line.tva = rateOf(product.value(ProduitKeys::tva));
    line.commentaire = textOf(product.value(PanierKeys::note));
    line.image = textOf(product.value(ProduitKeys::image));
    lignes_.push_back(line);
    emit changed();
    return {true, QStringLiteral("Succès"), QStringLiteral("Produit ajouté avec succès (Quantité: %1)").arg(quantite)};
}

FreeInvoiceNotice FreeInvoiceState::addManualLine(const QString& nom, qint64 prix, qint64 quantite, double tva,
                                                  const QString& commentaire) {
    FreeInvoiceLine line;
    // A fresh id keeps two free lines with the same name apart and stops addProduct() from merging
    // a product into one of them.
    line.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    line.nom = nom.trimmed();
    line.prixVente = prix;
    line.quantite = quantite;
    line.tva = tva;
    line.commentaire = commentaire;
    lignes_.push_back(line);
    emit changed();
    return {true, AppTranslations::tr(QStringLiteral("success")), AppTranslations::tr(QStringLiteral("line_added_success"))};
}

// Takes both values as given: a line holds no stock figure to compare the quantity with. An index
// outside the list returns a notice with ok false and no text.
FreeInvoiceNotice FreeInvoiceState::editLine(int index, qint64 prix, qint64 quantite) {
    if (index < 0 || index >= lignes_.size()) return {};
    lignes_[index].prixVente = prix;
    lignes_[index].quantite = quantite;
    emit changed();
    return {true, AppTranslations::tr(QStringLiteral("success")), AppTranslations::tr(QStringLiteral("free_invoice_line_updated"))};
}

void FreeInvoiceState::removeLine(int index) {
    if (index < 0 || index >= lignes_.size()) return;
    lignes_.removeAt(index);
    emit changed();
}

qint64 FreeInvoiceState::calculateTotal() const {
    qint64 sum = 0;
    for (const FreeInvoiceLine& l : lignes_) sum += l.montant();
    return sum;
}

// Rounds each line before adding, so the total equals the sum of the rounded line amounts. Two
// lines of 10 at 5.5 % give 10.55 each, rounded to 11, and a total of 22; rounding once at the end
// would turn 21.1 into 21.
qint64 FreeInvoiceState::calculateTotalWithTVA() const {
    qint64 sum = 0;
    for (const FreeInvoiceLine& l : lignes_) {
        const double ht = static_cast<double>(l.montant());
        sum += Money::roundHalfAwayFromZero(ht + ht * l.tva / 100.0);
    }
    return sum;
}

QString FreeInvoiceState::validateQuantite(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("La quantité est requise");
    // The optional minus sign lets "-3" through to the "at least 1" message instead of the "whole
    // number" one.
    static const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
    if (!whole.match(t).hasMatch()) return QStringLiteral("La quantité doit être un nombre entier");
    bool ok = false;
    const qint64 q = t.toLongLong(&ok);
    // Digits alone can still overflow: a number beyond the 64-bit range passes the pattern but
    // fails the conversion.
    if (!ok) return QStringLiteral("La quantité doit être un nombre entier");
    if (q < 1) return QStringLiteral("La quantité doit être au moins 1");
    return {};
}

// Percentages, in the same unit as FreeInvoiceLine::tva.
const QList<double>& FreeInvoiceState::rateChoices() {
    static const QList<double> rates{0.0, 5.5, 10.0, 20.0};
    return rates;
}

// ---- Customer

bool FreeInvoiceState::clientHasSmsPhone() const {
    if (!client_) return false;
    return BoutiqueCargo::clientPhoneForSms(client_->toJson()).has_value();
}

// client_ is set first because clientHasSmsPhone() reads it. Without an SMS phone the switch goes
// off. With one, a shop on automatic SMS turns it on again, even if the cashier had switched it
// off for the previous customer; other shops keep the current choice.
void FreeInvoiceState::setClient(const std::optional<Customer>& customer, const QString& text) {
    client_ = customer;
    clientText_ = customer ? text : QString();
    if (!clientHasSmsPhone()) sendSms_ = false;
    else if (args_.boutique.autoSms) sendSms_ = true;
    emit changed();
}

// Stays hidden until load() has found a configured SMS account.
bool FreeInvoiceState::smsSwitchShown() const { return !args_.proFormat && smsConfigured_; }
bool FreeInvoiceState::smsSwitchEnabled() const { return clientHasSmsPhone(); }

void FreeInvoiceState::setSendSms(bool on) {
    if (!smsSwitchEnabled()) return;
    sendSms_ = on;
    emit changed();
}

// ---- Reference and cargo fields

bool FreeInvoiceState::showsOriginCountry() const { return isCargo() || originCountrySetting_; }

void FreeInvoiceState::setReference(const QString& text) {
    reference_ = text;
    emit changed();
}

void FreeInvoiceState::setPaysProvenance(const std::optional<QString>& pays) {
    paysProvenance_ = pays;
    emit changed();
}

void FreeInvoiceState::setReferenceSuivi(const QString& text) {
    referenceSuivi_ = text;
    emit changed();
}

const QStringList& FreeInvoiceState::paysOptions() {
    static const QStringList pays{QStringLiteral("États-Unis"), QStringLiteral("Chine"),       QStringLiteral("France"),
                                  QStringLiteral("Canada"),     QStringLiteral("Allemagne"),   QStringLiteral("Angleterre"),
                                  QStringLiteral("Espagne"),    QStringLiteral("Belgique"),    QStringLiteral("Hollande"),
                                  QStringLiteral("Côte d'Ivoire"), QStringLiteral("Sénégal")};
    return pays;
}

QStringList FreeInvoiceState::paysItems() const {
    QStringList items;
    // A country from an older order that is not in the fixed list goes first, so the selected
    // value is still among the choices.
    if (paysProvenance_ && !paysOptions().contains(*paysProvenance_)) items << *paysProvenance_;
    items << paysOptions();
    return items;
}

// ---- Date and payment

void FreeInvoiceState::setDateCommande(const QDateTime& date) {
    // An unchanged date sends no signal, so a widget writing back the date it was just given does
    // not start another round of updates.
    if (!date.isValid() || date == dateCommande_) return;
    dateCommande_ = date;
    emit changed();
}

void FreeInvoiceState::setPaid(bool on) {
    isPaid_ = on;
    // Switching the payment off wipes its details, so switching it on again starts with no method
    // and an amount of 0.
    if (!on) {
        paymentMethod_.reset();
        montantPaye_ = 0;
        montantPayeText_.clear();
        chequeNumber_.clear();
    }
    emit changed();
}

QString FreeInvoiceState::paidSubtitleKey() const {
    if (editing() && args_.commande->montantPayer >= 1) return QStringLiteral("modify_or_add_payment");
    return QStringLiteral("invoice_will_be_marked_paid");
}

void FreeInvoiceState::setPaymentMethod(const QString& method) {
    paymentMethod_ = method;
    // The number belongs to a cheque only; changing to another method must not leave it behind.
    if (!PaymentHelpers::isChequePaymentMethod(method)) chequeNumber_.clear();
    emit changed();
}

bool FreeInvoiceState::isCheque() const {
    return paymentMethod_ && PaymentHelpers::isChequePaymentMethod(*paymentMethod_);
}

void FreeInvoiceState::setChequeNumber(const QString& text) {
    chequeNumber_ = text;
    emit changed();
}

// Keeps the text as typed beside the parsed amount. Text that gives no number, or one too large
// for 64 bits, counts as 0. Without cents a minus sign is dropped like other non-digits, so "-500"
// reads 500.
void FreeInvoiceState::setMontantPayeText(const QString& text) {
    montantPayeText_ = text;
    if (Money::currencyHasDecimals(devise())) {
        montantPaye_ = MoneyField::parse(text, devise()).value_or(0);
    } else {
        QString digits;
        for (const QChar c : text)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
        bool ok = false;
        const qint64 v = digits.toLongLong(&ok);
        montantPaye_ = ok ? v : 0;
    }
    emit changed();
}

// Lists the shop's methods first, then those of the edited order and its payments, then the
// selected one, so a method the shop no longer offers can still be shown. Names are trimmed and a
// repeated name keeps its first place. includeSelected, when given, stands in for the current
// method.
QStringList FreeInvoiceState::paymentMethodOptions(const std::optional<QString>& includeSelected) const {
    QStringList out;
    auto add = [&out](const QString& name) {
        const QString n = name.trimmed();
        if (!n.isEmpty() && !out.contains(n)) out << n;
    };
    for (const Value& m : PosPaymentMethods::buildPosPaymentMethods(args_.boutique)) add(m.toMap().value(K::nom).toString());
    if (editing()) {
        for (const QString& m : args_.commande->methodes) add(m);
        for (const Value& p : args_.commande->paiements)
            if (p.isMap()) add(textOf(p.toMap().value(PaiementKeys::methode)));
    }
    const std::optional<QString> selected = includeSelected ? includeSelected : paymentMethod_;
    if (selected) add(*selected);
    return out;
}

// Maps an older name to its present one only if that one is among the options: "Espèces" becomes
// "Cash" when "Cash" is offered and otherwise stays "Espèces". The lookup ignores case, and blank
// text gives no method.
std::optional<QString> FreeInvoiceState::resolvePaymentMethodValue(const QString& text) const {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    static const QList<std::pair<QString, QString>> older{
        {QStringLiteral("espèces"), QStringLiteral("Cash")},
        {QStringLiteral("especes"), QStringLiteral("Cash")},
        {QStringLiteral("cash"), QStringLiteral("Cash")},
        {QStringLiteral("carte bancaire"), QStringLiteral("Carte Visa/Master")},
        {QStringLiteral("mobile money"), QStringLiteral("Orange Money")},
        {QStringLiteral("momo"), QStringLiteral("MTN Mobile Money")},
    };
    const QString lower = t.toLower();
    for (const auto& [old, offered] : older)
        if (old == lower && paymentMethodOptions().contains(offered)) return offered;
    return t;
}

QDateTime FreeInvoiceState::now() const { return clock_.now(); }

// Returns to the defaults of a new invoice, with the date moved to the present. What load() found
// is kept, as it belongs to the shop and not to the invoice.
void FreeInvoiceState::clear() {
    lignes_.clear();
    dateCommande_ = now();
    isPaid_ = false;
    paymentMethod_.reset();
    montantPaye_ = 0;
    montantPayeText_.clear();
    chequeNumber_.clear();
    clientText_.clear();
    client_.reset();
    reference_.reset();
    paysProvenance_.reset();
    referenceSuivi_.reset();
    sendSms_ = args_.boutique.autoSms;
    emit changed();
}

// Runs inside the constructor, before anyone can connect to changed(), and so emits nothing.
void FreeInvoiceState::loadExistingData() {
    if (!args_.commande) return;
    const Commande& c = *args_.commande;
    if (c.client) {
        const Map& m = *c.client;
        client_ = Customer::fromJson(m.value(K::id).toString(), m);
        clientText_ = textOf(m.value(K::nom)) + QStringLiteral(" (") + textOf(m.value(ClientKeys::telephone)) + QStringLiteral(")");
    }
    dateCommande_ = c.dateCommande;
    // An order with nothing paid leaves the payment fields at their defaults.
    if (c.montantPayer > 0) {
        isPaid_ = true;
        montantPaye_ = c.montantPayer;
        montantPayeText_ = MoneyField::textOfStored(c.montantPayer, MoneyField::decimalsOf(devise()));
        // The order's own list of methods wins; the first payment's method below is used only when
        // that list gave none. Further payments are not read, because the editor holds a single
        // one.
        if (!c.methodes.isEmpty()) paymentMethod_ = resolvePaymentMethodValue(c.methodes.front());
        if (!c.paiements.empty() && c.paiements.front().isMap()) {
            const Map first = c.paiements.front().toMap();
            if (first.contains(PaiementKeys::noCheque)) chequeNumber_ = textOf(first.value(PaiementKeys::noCheque));
            if (!paymentMethod_ && first.contains(PaiementKeys::methode))
                paymentMethod_ = resolvePaymentMethodValue(textOf(first.value(PaiementKeys::methode)));
        }
    }
    paysProvenance_ = c.paysProvenance;
    referenceSuivi_ = c.referenceSuivi;
    reference_ = c.numeroCommande;
    sendSms_ = false;  // load() turns it on when the shop's SMS account allows it
    for (const Value& v : c.lignes) {
        const Map line = v.toMap();
        // Name, prices and rate come from the product copy stored in the line, so reopening an
        // order shows what was invoiced even if the catalogue has changed since.
        const Map p = line.value(K::produit).toMap();
        FreeInvoiceLine l;
        l.id = line.value(K::id).toString();
        l.quantite = moneyOf(line.value(K::quantite));
        l.nom = textOf(p.value(K::nom));
        l.prixVente = moneyOf(p.value(ProduitKeys::prixVente));
        l.prixAchat = moneyOf(p.value(K::prixAchat));
        l.tva = rateOf(p.value(ProduitKeys::tva));
        l.commentaire = textOf(p.value(PanierKeys::note));
        l.image = textOf(p.value(ProduitKeys::image));
        lignes_.push_back(l);
    }
}
