/*
 * Drives one purchase order's payment form: it keeps the order and shop, passes the amount still
 * due to the shared form state, and turns each outcome into a message for the screen. Saving runs
 * in a fixed order: rights, entry check, connection, a fresh read of the stored order, the same
 * check again, then the write. The object may be destroyed at any suspension, so what the
 * coroutine needs afterwards lives in its own frame.
 */
#include "purchase_orders/bon_commande_paiement_state.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/scoped_flag.h"
#include "session/session_user_source.h"
#include "suppliers/bon_commande_data.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_keys.h"
#include "suppliers/fournisseur_paiement_entry_keys.h"
#include "suppliers/fournisseur_paiement_utils.h"
#include "suppliers/internet_probe.h"

#include <QPointer>

#include <exception>

namespace BCPEK = FournisseurPaiementEntryKeys;

namespace {

const QString kBcpInvalidTitle = QStringLiteral("Montant invalide");
const QString kBcpInvalidAmount = QStringLiteral("Le montant doit être supérieur à 0");

// Turns a failed check into the refusal shown to the user. restant serves only the over-the-limit
// message, where it is written in the payment currency. The switch has no default, so a new
// Verification value needs its own case; callers test for ok first, and ok yields a blank issue.
PaiementFormIssue bcpRefus(FournisseurPaiementFormState::Verification v, const FournisseurPaiementFormState& form, qint64 restant) {
    using V = FournisseurPaiementFormState::Verification;
    using K = PaiementFormIssue::Kind;
    switch (v) {
    case V::methodeManquante:
        return {K::refused, QStringLiteral("Veuillez sélectionner une méthode de paiement"), QStringLiteral("Méthode de paiement requise")};
    case V::montantNul:
    case V::montantBoutiqueNul: return {K::refused, kBcpInvalidAmount, kBcpInvalidTitle};
    case V::tauxManquant: return {K::refused, AppTranslations::tr(trKey("invalid_exchange_rate")), kBcpInvalidTitle};
    case V::depasseRestant:
        return {K::refused,
                QStringLiteral("Le montant ne peut pas dépasser le montant restant (") + form.formatDansDevisePaiement(restant) + QLatin1Char(')'),
                kBcpInvalidTitle};
    case V::ok: break;
    }
    return {};
}

PaiementFormIssue bcpEchec(const QString& why) {
    return {PaiementFormIssue::Kind::echec, QStringLiteral("Une erreur est survenue lors de l'enregistrement : ") + why,
            QStringLiteral("Erreur")};
}

// A missing, non-text or empty value gives nullopt, so the history line leaves that detail unset
// instead of carrying an empty string.
std::optional<QString> bcpText(const docdb::Map& entry, const QString& key) {
    const docdb::Value v = entry.value(key);
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

}  // namespace

const QStringList& BonCommandePaiementState::methodes() {
    static const QStringList list = {QStringLiteral("Espèces"), QStringLiteral("Virement"), QStringLiteral("Chèque"),
                                     QStringLiteral("Carte bancaire"), QStringLiteral("Mobile Money")};
    return list;
}

// args is moved from here, so form_ is built from shop_ and not args.shop. That relies on shop_
// being declared before form_ in the class, since members are initialised in declaration order.
BonCommandePaiementState::BonCommandePaiementState(SupplierSources sources, InternetProbe& probe, BonCommandePaiementScreen::Args args,
                                                   QObject* parent)
    : QObject(parent),
      s_(sources),
      probe_(probe),
      order_(std::move(args.order)),
      shop_(std::move(args.shop)),
      form_(new FournisseurPaiementFormState(sources.store, sources.session.services(), shop_, this)) {
    connect(form_, &FournisseurPaiementFormState::changed, this, &BonCommandePaiementState::changed);
    form_->setMontantRestant(order_.montantRestant);
}

// The amount due goes in before the form opens, because opening fills the amount from it.
void BonCommandePaiementState::open() {
    form_->setMontantRestant(order_.montantRestant);
    form_->ouvrir(true);
}

QString BonCommandePaiementState::fournisseurNom() const {
    const docdb::Value nom = order_.fournisseur.value(FournisseurKeys::nom);
    return nom.isString() ? nom.toString() : QString();
}

QString BonCommandePaiementState::bonLabel() const { return QStringLiteral("Bon N° ") + order_.numero; }

bool BonCommandePaiementState::peutPayer() const { return s_.session.can(UserAction::modifierBonCommande); }

// Deleted entries are dropped first, then each one left becomes a line of ready-to-show text. The
// stored amount is in the shop currency; the foreign amount is added only when the entry has one.
std::vector<BonCommandePaiementState::LigneHistorique> BonCommandePaiementState::historique() const {
    std::vector<LigneHistorique> lines;
    for (const docdb::Value& v : FournisseurPaiementUtils::actifs(order_.paiements)) {
        const docdb::Map entry = v.toMap();
        LigneHistorique line;
        line.montant = Money::moneyFormat(records::wholeNumber(entry.value(BCPEK::montant)), shop_.devise);
        line.methode = entry.value(BCPEK::methode).isString() ? entry.value(BCPEK::methode).toString() : QString();
        if (const std::optional<QString> label = FournisseurPaiementUtils::deviseEtrangereLabel(entry, shop_.devise))
            line.payeEn = AppTranslations::tr(trKey("paid_in")) + QStringLiteral(": ") + *label;
        // Only a real timestamp gives a date; another type leaves the field unset. It passes
        // through ISO text, the form in which the formatter receives it.
        if (const docdb::Value d = entry.value(BCPEK::date); d.isTimestamp())
            line.date = Dates::dateFormat(d.toDateTime().toString(Qt::ISODate));
        line.reference = bcpText(entry, BCPEK::reference);
        line.note = bcpText(entry, BCPEK::note);
        lines.push_back(std::move(line));
    }
    return lines;
}

// The order and the form's limit change together, then the screen is told. Replacing order_ alone
// would leave the form working with the old amount due.
void BonCommandePaiementState::takeOrder(BonCommande order) {
    order_ = std::move(order);
    form_->setMontantRestant(order_.montantRestant);
    emit changed();
}

QCoro::Task<PaiementFormIssue> BonCommandePaiementState::save() {
    using K = PaiementFormIssue::Kind;
    using V = FournisseurPaiementFormState::Verification;
    // A second call while one is running returns a blank issue at once, so a double click can't
    // record the payment twice.
    if (*saving_) co_return PaiementFormIssue{};
    // The frame shares ownership of the flag because ScopedFlag writes to it on exit, perhaps
    // after the form is gone. It is declared before busy so that it is destroyed after it.
    const std::shared_ptr<bool> flag = saving_;
    ScopedFlag busy(*flag);
    QPointer<BonCommandePaiementState> self(this);
    if (!peutPayer()) co_return PaiementFormIssue{K::refused, AppTranslations::tr(trKey("access_denied")), QStringLiteral("Erreur")};
    // A first check against the order as loaded refuses a wrong entry without waiting for the
    // network.
    if (const V v = form_->verifier(order_.montantRestant); v != V::ok) co_return bcpRefus(v, *form_, order_.montantRestant);

    InternetProbe& probe = probe_;
    auto probing = probe.isInternet();
    const bool online = co_await probing;
    // From here on, members may be touched only after self has been tested following a co_await.
    if (!self) co_return PaiementFormIssue{};
    if (!online)
        co_return PaiementFormIssue{K::connexionRequise,
                                    QStringLiteral("Cette opération nécessite une connexion Internet. Veuillez vérifier votre "
                                                   "connexion et réessayer."),
                                    QStringLiteral("Connexion requise")};

    // What this frame needs after the read, should the form close meanwhile.
    const SupplierSources sources = s_;
    const QString orderId = order_.id;
    // This signal covers the read alone; saving() stays true until the write has ended too.
    emit waiting(true);
    std::optional<BonCommande> stored;
    std::exception_ptr failure;
    try {
        auto reading = getDocOfflineSafe(sources.guard, sources.db.collection(BonCommandeKeys::collection).doc(orderId));
        const docdb::DocumentSnapshot snap = co_await reading;
        if (snap.exists()) stored = BonCommande::fromJson(orderId, snap.data());
    } catch (...) {
        // The exception is kept rather than answered here, so that the closed-form test and
        // waiting(false) come first on success and failure alike.
        failure = std::current_exception();
    }
    // Closing the form during the read abandons the payment: nothing has been written yet.
    if (!self) co_return PaiementFormIssue{};
    emit waiting(false);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            co_return bcpEchec(QString::fromUtf8(e.what()));
        } catch (...) {
            co_return bcpEchec(QString());
        }
    }
    if (!stored) co_return bcpEchec(AppTranslations::tr(trKey("purchase_order_not_found")));
    // The stored order is what the payment is measured against and appended to.
    takeOrder(*stored);
    // The limit may have moved since the first check: an entry of 5000 that fitted a remaining
    // 10000 is refused if the stored order now has only 4000 left.
    if (const V v = form_->verifier(order_.montantRestant); v != V::ok) co_return bcpRefus(v, *form_, order_.montantRestant);
    try {
        auto writing = BonCommandeData(sources).ajouterPaiement(order_, form_->paiement());
        co_await writing;
    } catch (const std::exception& e) {
        co_return bcpEchec(QString::fromUtf8(e.what()));
    }
    // The payment is stored by now, so success is returned even if the form closed during the
    // write; only keeping the rate needs the form.
    if (self) form_->retenirTauxApresEnregistrement();
    co_return PaiementFormIssue{K::enregistre, QStringLiteral("Le paiement a été enregistré avec succès"), QStringLiteral("Succès")};
}
