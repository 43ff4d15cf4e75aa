/*
 * Turns the texts typed in a supplier payment form into amounts in the payment and shop
 * currencies, checks them and produces the payment to record. Only the texts, the currency, the
 * method and the remaining are held; the amounts are worked out from them at each call, so they
 * cannot drift from what is typed. Opening the form or choosing a currency settles the currency
 * first, then its rate, then the filled amount, since each step reads the one before. Rates count
 * shop currency units for one unit of the payment currency.
 */
#include "suppliers/fournisseur_paiement_form_state.h"

#include "catalogue/boutique_devise.h"
#include "catalogue/fournisseur_taux_store.h"
#include "foundation/app_translations.h"
#include "foundation/currencies.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "sale/payment_helpers.h"

#include <cmath>
#include <stdexcept>

namespace {

// A typed number as the forms read it ("8 600", "12,5"); 0 for anything else.
double fpfReadNumber(const QString& text) {
    const std::optional<docdb::Value> v = Money::parseTaux(docdb::Value(text));
    if (!v || !v->isNumber()) return 0;
    const double d = v->toDouble();
    // Infinity and NaN become 0 as well, so a test against 0 is enough for callers to catch
    // unusable text.
    return std::isfinite(d) ? d : 0;
}

// What no amount can be stored as reads as nothing, which the checks refuse.
qint64 fpfStored(double majeur, const QString& code) {
    try {
        return Money::montantMajeurToStored(majeur, code);
    } catch (const std::domain_error&) {
        return 0;
    }
}

std::optional<QString> fpfNonEmpty(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

FournisseurPaiementFormState::FournisseurPaiementFormState(platform::KeyValueStore& store, const SessionServices* session,
                                                           Boutique shop, QObject* parent)
    : QObject(parent), store_(store), session_(session), shop_(std::move(shop)), devise_(shop_.devise) {}

void FournisseurPaiementFormState::ouvrir(bool remplir) {
    devise_ = FournisseurTauxStore::lastDevise(store_, shop_.id).value_or(shop_.deviseFournisseurEffective());
    if (devise_.isEmpty()) devise_ = shop_.devise;
    prefillTaux();
    if (remplir) appliquerMontantRestant();
    emit changed();
}

// The amount text is left as it is; montantBoutique compares it with the fill of the new remaining
// from then on.
void FournisseurPaiementFormState::setMontantRestant(qint64 restant) {
    restant_ = restant;
    emit changed();
}

void FournisseurPaiementFormState::prefillTaux() {
    if (!estDeviseEtrangere()) {
        taux_.clear();
        return;
    }
    // The rate remembered on the device for this shop and currency wins over the one from
    // BoutiqueDevise. With neither, or with a rate of 0 or less, the field is emptied and verifier
    // answers tauxManquant until one is typed.
    std::optional<double> r = FournisseurTauxStore::lastTaux(store_, shop_.id, devise_);
    if (!r) r = BoutiqueDevise::tauxPourDevise(store_, shop_, devise_);
    taux_ = r && *r > 0 ? Money::formatTaux(*r) : QString();
}

// The two empty answers differ: an empty string, when nothing remains, clears the amount field,
// while no value, when the rate is missing, leaves the typed amount in place.
std::optional<QString> FournisseurPaiementFormState::texteRemplissage() const {
    if (restant_ <= 0) return QString();
    const double majeur = Money::montantStoredToMajeur(double(restant_), shop_.devise);
    if (estDeviseEtrangere()) {
        const double t = taux();
        if (t <= 0) return std::nullopt;
        // The remaining is divided by the rate: 107 500 at 8 600 gives 12.50.
        const double m = majeur / t;
        if (Money::currencyHasDecimals(devise_)) return QString::number(m, 'f', 2);
        return QString::number(Money::roundHalfAwayFromZero(m));
    }
    if (Money::currencyHasDecimals(shop_.devise)) return QString::number(majeur, 'f', 2);
    return QString::number(restant_);
}

void FournisseurPaiementFormState::appliquerMontantRestant() {
    if (const std::optional<QString> text = texteRemplissage()) montant_ = *text;
}

void FournisseurPaiementFormState::choisirDevise(const QString& code) {
    if (code.isEmpty()) return;
    devise_ = code;
    // Stored before the form is saved, so the next opening for this shop starts with this currency
    // even if no payment is recorded.
    FournisseurTauxStore::rememberDevise(store_, shop_.id, code);
    prefillTaux();
    appliquerMontantRestant();
    emit changed();
}

void FournisseurPaiementFormState::setMontantText(const QString& text) {
    montant_ = text;
    emit changed();
}

void FournisseurPaiementFormState::setTauxText(const QString& text) {
    taux_ = text;
    emit changed();
    // A text that reads as 0 leaves the remembered rate untouched.
    if (estDeviseEtrangere() && taux() > 0) FournisseurTauxStore::rememberTaux(store_, shop_.id, devise_, taux());
}

void FournisseurPaiementFormState::setReference(const QString& text) {
    reference_ = text;
    emit changed();
}

void FournisseurPaiementFormState::setNote(const QString& text) {
    note_ = text;
    emit changed();
}

void FournisseurPaiementFormState::choisirMethode(const QString& methode, bool regleCheque) {
    methode_ = methode;
    if (regleCheque && !PaymentHelpers::isChequePaymentMethod(methode)) reference_.clear();
    emit changed();
}

void FournisseurPaiementFormState::remplirSolde() {
    appliquerMontantRestant();
    emit changed();
}

double FournisseurPaiementFormState::montantSaisi() const { return fpfReadNumber(montant_); }

double FournisseurPaiementFormState::taux() const { return fpfReadNumber(taux_); }

qint64 FournisseurPaiementFormState::montantDeviseStored() const { return fpfStored(montantSaisi(), devise_); }

qint64 FournisseurPaiementFormState::montantBoutique() const {
    if (!estDeviseEtrangere()) return fpfStored(montantSaisi(), shop_.devise);
    const double t = taux();
    if (t <= 0) return 0;
    const qint64 saisi = montantDeviseStored();
    // A remaining of 100 000 at 8 600 fills the field with 11.63, and 11.63 times 8 600 is 100
    // 018, which verifier would refuse as above the remaining. Recognising the fill returns 100
    // 000 instead. Stored amounts are compared rather than texts, so typing the same amount by
    // hand counts as the fill too.
    if (restant_ > 0 && saisi > 0)
        if (const std::optional<QString> fill = texteRemplissage(); fill && fpfStored(fpfReadNumber(*fill), devise_) == saisi)
            return restant_;
    // The typed number is multiplied, not its stored form, so the result is rounded only once.
    return fpfStored(montantSaisi() * t, shop_.devise);
}

QString FournisseurPaiementFormState::formatDansDevisePaiement(qint64 a) const {
    if (!estDeviseEtrangere()) return Money::moneyFormat(a, shop_.devise);
    const double t = taux();
    // The rate is inverted because the conversion here goes from the shop currency to the payment
    // currency. Without a usable typed rate, the line below leaves the conversion to
    // BoutiqueDevise.
    if (t > 0) return Money::moneyFormat(Money::convertMontantEntreDevises(shop_.devise, a, devise_, 1.0 / t), devise_);
    return BoutiqueDevise::formatMontantAffichage(store_, shop_, a, devise_);
}

QString FournisseurPaiementFormState::conversionLine() const {
    if (taux() > 0 && montantSaisi() > 0)
        return Money::moneyFormat(montantDeviseStored(), devise_) + QStringLiteral("  ≈  ") + Money::moneyFormat(montantBoutique(), shop_.devise);
    return AppTranslations::tr(trKey("enter_exchange_rate"));
}

QString FournisseurPaiementFormState::tauxHint() const {
    return QStringLiteral("1 ") + devise_ + QStringLiteral(" = ? ") + shop_.devise;
}

// The limit is the argument, but montantBoutique recognises a fill against restant_. A caller
// passing a smaller remaining than restant_ therefore gets depasseRestant for a filled amount.
FournisseurPaiementFormState::Verification FournisseurPaiementFormState::verifier(qint64 restant) const {
    if (!methode_ || methode_->isEmpty()) return Verification::methodeManquante;
    if (montantSaisi() <= 0) return Verification::montantNul;
    if (estDeviseEtrangere() && taux() <= 0) return Verification::tauxManquant;
    const qint64 boutique = montantBoutique();
    // A positive entry can still come to nothing here: 0.01 at a rate of 10 is 0.1, which rounds
    // to 0 in a shop currency without decimals.
    if (boutique <= 0) return Verification::montantBoutiqueNul;
    if (boutique > restant) return Verification::depasseRestant;
    return Verification::ok;
}

// Checks nothing itself: with no method chosen or an unreadable amount it yields an empty method
// or a montant of 0, so verifier has to answer ok first.
NouveauPaiement FournisseurPaiementFormState::paiement() const {
    NouveauPaiement p;
    p.montant = montantBoutique();
    p.methode = methode_.value_or(QString());
    p.reference = fpfNonEmpty(reference_);
    p.note = fpfNonEmpty(note_);
    if (estDeviseEtrangere()) {
        p.devise = devise_;
        p.montantDevise = montantDeviseStored();
        p.taux = taux();
    }
    return p;
}

void FournisseurPaiementFormState::retenirTauxApresEnregistrement() const {
    if (!estDeviseEtrangere() || taux() <= 0) return;
    // The device copy is written first and does not depend on the session or on the outcome of the
    // background write.
    FournisseurTauxStore::rememberTaux(store_, shop_.id, devise_, taux());
    if (session_)
        runInBackground(BoutiqueDevise::setTauxDevise(*session_, shop_, devise_, taux()),
                        logBackgroundFailure(QStringLiteral("fournisseur_paiement.taux_boutique")));
}

std::vector<FournisseurPaiementFormState::DeviseChoix> FournisseurPaiementFormState::devises() const {
    std::vector<DeviseChoix> list;
    for (const Money::CurrencyInfo& c : Money::currencies()) {
        QString label = Money::currencyName(c);
        if (c.code == shop_.devise) label += QStringLiteral(" • ") + AppTranslations::tr(trKey("shop_currency"));
        list.push_back({c.code, label});
    }
    return list;
}
