/*
 * Takes a supplier payment from the opening of the form to its recording. open() hands the form
 * the remaining and starts loadSolde() in the background; its result feeds montantRestant(), which
 * bounds what save() accepts. save() goes through the form's check, the internet probe and the
 * account service in that order, and tells the outcome as a PaiementFormIssue for the caller to
 * show. Both coroutines can outlive this object, so they hold a QPointer and test it after a wait
 * before they touch a member.
 */
#include "suppliers/fournisseur_paiement_state.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/scoped_flag.h"
#include "session/session_user_source.h"
#include "suppliers/internet_probe.h"
#include "sale/payment_helpers.h"

#include <QPointer>

#include <exception>

namespace {

QString fpsTr(const QString& key) { return AppTranslations::tr(key); }

// The refusal text of a check: the remaining in the payment currency where it is too much.
PaiementFormIssue fpsRefus(FournisseurPaiementFormState::Verification v, const FournisseurPaiementFormState& form, qint64 restant) {
    using V = FournisseurPaiementFormState::Verification;
    using K = PaiementFormIssue::Kind;
    // A zero amount gets the same text whether it is nul as typed or in the shop's currency.
    switch (v) {
    case V::methodeManquante: return {K::refused, fpsTr(trKey("select_payment_method")), fpsTr(trKey("payment_method_required"))};
    case V::montantNul:
    case V::montantBoutiqueNul: return {K::refused, fpsTr(trKey("invalid_amount")), fpsTr(trKey("error"))};
    case V::tauxManquant: return {K::refused, fpsTr(trKey("invalid_exchange_rate")), fpsTr(trKey("error"))};
    case V::depasseRestant: {
        const QString amount = form.formatDansDevisePaiement(restant);
        QString text = fpsTr(trKey("amount_exceeds_remaining"));
        // The shared text may carry no place for the amount: it then follows it.
        if (text.contains(QStringLiteral("{amount}"))) text.replace(QStringLiteral("{amount}"), amount);
        else text += QStringLiteral(" (") + amount + QLatin1Char(')');
        return {K::refused, text, fpsTr(trKey("error"))};
    }
    case V::ok: break;
    }
    return {};
}

// An exception_ptr can only be read by throwing it again. What does not derive from std::exception
// gives an empty text, so the message built in save() then ends after its colon.
QString fpsFailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

}  // namespace

const std::vector<FournisseurPaiementState::MethodeTile>& FournisseurPaiementState::methodes() {
    static const std::vector<MethodeTile> list = {
        {QStringLiteral("Cash"), QStringLiteral("assets/images/cash.jpg")},
        {QStringLiteral("Orange Money"), QStringLiteral("assets/images/orange.png")},
        {QStringLiteral("Carte Visa/Master"), QStringLiteral("assets/images/credit.jpg")},
        {QStringLiteral("Chèque"), QStringLiteral("assets/images/cheque.jpg")},
        {QStringLiteral("Virement bancaire"), QStringLiteral("assets/images/virement.png")},
    };
    return list;
}

// form_ is built from args_.shop, not from the parameter, which is already moved from; this relies
// on args_ being declared before form_.
FournisseurPaiementState::FournisseurPaiementState(SupplierSources sources, InternetProbe& probe, FournisseurPaiementScreen::Args args,
                                                   QObject* parent)
    : QObject(parent),
      s_(sources),
      probe_(probe),
      args_(std::move(args)),
      form_(new FournisseurPaiementFormState(sources.store, sources.session.services(), args_.shop, this)) {
    // The form's changes are passed on as this object's own, so a view listens to one signal for
    // the fields and the balance.
    connect(form_, &FournisseurPaiementFormState::changed, this, &FournisseurPaiementState::changed);
    form_->setMontantRestant(montantRestant());
}

QString FournisseurPaiementState::subtitle() const {
    if (args_.documentNumero && !args_.documentNumero->isEmpty()) return *args_.documentNumero;
    return args_.fournisseur.nom;
}

void FournisseurPaiementState::open() {
    form_->setMontantRestant(montantRestant());
    form_->ouvrir(args_.montantMax.has_value());
    runInBackground(loadSolde(), logBackgroundFailure(QStringLiteral("fournisseur_paiement.solde")));
}

// A montantMax wins over the balance even when it is 0: with 5000 given and 12000 owed the
// remaining is 5000. Without one it is 0 until the balance is read, and fullyPaid() then answers
// true; soldeLoaded() tells that apart from a supplier really paid off.
qint64 FournisseurPaiementState::montantRestant() const {
    if (args_.montantMax) return *args_.montantMax;
    return solde_ ? solde_->montantDu : 0;
}

QCoro::Task<void> FournisseurPaiementState::loadSolde(bool remplir) {
    QPointer<FournisseurPaiementState> self(this);
    // The service and the ids live in this frame: the form may close while the balance is read.
    const FournisseurCompteService compte(s_);
    const QString boutiqueId = args_.shop.id;
    const QString fournisseurId = args_.fournisseur.id;
    std::optional<FournisseurSolde> solde;
    // A failed read is not an error for the form: the balance becomes absent, and line by line the
    // rest goes on with a remaining of 0 unless montantMax is set.
    try {
        auto reading = compte.calculerSolde(boutiqueId, fournisseurId);
        solde = co_await reading;
    } catch (const std::exception&) {
        solde.reset();
    }
    if (!self) co_return;
    solde_ = solde;
    form_->setMontantRestant(montantRestant());
    // A remaining fixed by montantMax is not replaced by the supplier's whole balance.
    if (remplir && !args_.montantMax) form_->remplirSolde();
    emit changed();
}

QString FournisseurPaiementState::referenceLabelKey() const {
    const std::optional<QString>& m = form_->methode();
    return m && PaymentHelpers::isChequePaymentMethod(*m) ? trKey("check_number_optional") : trKey("reference_optional");
}

QCoro::Task<PaiementFormIssue> FournisseurPaiementState::save() {
    using K = PaiementFormIssue::Kind;
    // A second press while a save runs ends here with an empty issue, so one payment is not
    // recorded twice.
    if (*saving_) co_return PaiementFormIssue{};
    // The frame shares ownership of the bool because ScopedFlag keeps a reference to it until the
    // coroutine ends, possibly after this object is gone.
    const std::shared_ptr<bool> flag = saving_;
    ScopedFlag busy(*flag);
    QPointer<FournisseurPaiementState> self(this);
    const qint64 restant = montantRestant();
    if (const auto v = form_->verifier(restant); v != FournisseurPaiementFormState::Verification::ok) co_return fpsRefus(v, *form_, restant);

    InternetProbe& probe = probe_;
    auto probing = probe.isInternet();
    const bool online = co_await probing;
    if (!self) co_return PaiementFormIssue{};
    if (!online) co_return PaiementFormIssue{K::connexionRequise, fpsTr(trKey("internet_required")), fpsTr(trKey("connection_required"))};

    // The service and the shop are held in the frame, so the recording can go on after the form
    // has closed.
    const FournisseurCompteService compte(s_);
    const Boutique shop = args_.shop;
    PaiementFournisseur demande{args_.fournisseur.id, args_.documentId, args_.documentType, form_->paiement()};
    // Document mode needs both the id and the type. With one of them missing both are dropped, and
    // the request names the supplier alone.
    if (!documentMode()) {
        demande.documentId.reset();
        demande.documentType.reset();
    }
    emit waiting(true);
    std::exception_ptr failure;
    try {
        auto recording = compte.enregistrerPaiement(shop, demande);
        co_await recording;
    } catch (...) {
        // A handler cannot contain co_await, so the failure is kept and dealt with below, where
        // the balance can be read again.
        failure = std::current_exception();
    }
    // With the form gone there is nothing left to update; the caller still learns from the kind
    // whether the payment was recorded.
    if (!self) co_return PaiementFormIssue{failure ? K::echec : K::enregistre, {}, {}};
    if (failure) {
        // Entries already written on earlier documents must bound the next try.
        if (!documentMode()) {
            // If 10000 was owed and 4000 got written before the failure, the new remaining is
            // 6000. Passing false keeps the typed amount in place.
            auto reloading = loadSolde(false);
            co_await reloading;
        }
        // The reload was another wait, so the form may have closed since the last test.
        if (self) emit waiting(false);
        co_return PaiementFormIssue{K::echec, fpsTr(trKey("save_error")) + QStringLiteral(": ") + fpsFailureText(failure),
                                    fpsTr(trKey("error"))};
    }
    form_->retenirTauxApresEnregistrement();
    emit waiting(false);
    co_return PaiementFormIssue{K::enregistre, fpsTr(trKey("supplier_payment_saved")), fpsTr(trKey("success"))};
}
