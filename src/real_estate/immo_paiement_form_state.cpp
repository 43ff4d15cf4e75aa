/*
 * Holds a lease payment form: load() reads the active leases, the chosen lease leads to its next
 * period to pay, and save() hands lease, period, date and mode to the payment service. The lines,
 * the amount and the label shown are all derived from periode_. Since the period is computed
 * asynchronously, periodeGeneration_ tells a current answer from an outdated one. save() goes
 * ahead only with both a lease and a period.
 */
#include "real_estate/immo_paiement_form_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immo_periode_picker_state.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/immobilier_paiement_service.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace {
const QString kIpfDate = QStringLiteral("dd/MM/yyyy");
const QString kIpfEspeces = QStringLiteral("Espèces");
QString ipfDay(const QDateTime& at) { return at.date().toString(kIpfDate); }
// A missing value or one that is not a string gives an empty text, so a label can still be built
// from an incomplete map.
QString ipfText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isString() ? v.toString() : QString();
}
}  // namespace

// The form starts on the given lease, today's date and cash. sources is copied rather than moved
// because its clock is still read further down the list; contrat_ is copied from initial_ since
// the parameter has been emptied by then. Nothing is read until load() is called.
ImmoPaiementFormState::ImmoPaiementFormState(ImmoSources sources, Boutique shop, std::optional<ContratLocation> contratInitial,
                                             QObject* parent)
    : QObject(parent),
      sources_(sources),
      shop_(std::move(shop)),
      initial_(std::move(contratInitial)),
      contrat_(initial_),
      datePaiement_(sources.clock.now().date()),
      mode_(kIpfEspeces) {}

QStringList ImmoPaiementFormState::modes() {
    return {kIpfEspeces, QStringLiteral("Mobile Money"), QStringLiteral("Virement"), QStringLiteral("Chèque")};
}

QString ImmoPaiementFormState::contratLabel(const ContratLocation& c) {
    const QString tenant = ipfText(c.locataire, ActeurImmobilierKeys::prenom) + QLatin1Char(' ') + ipfText(c.locataire, ActeurImmobilierKeys::nom);
    return (c.reference + QStringLiteral(" — ") + ipfText(c.bien, BienImmobilierKeys::nom) + QStringLiteral(" — ") + tenant).trimmed();
}

QCoro::Task<void> ImmoPaiementFormState::load() {
    QPointer<ImmoPaiementFormState> self(this);
    contratsLoading_ = true;
    contratsError_.clear();
    emit changed();
    std::vector<ContratLocation> actifs;
    QString failure;
    try {
        auto reading = getQueryOfflineSafe(sources_.guard, ContratLocation::getActifs(sources_.db, shop_));
        const docdb::QuerySnapshot snap = co_await reading;
        const QDateTime now = sources_.clock.now();
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            // One unreadable lease leaves the others to choose from.
            try {
                actifs.push_back(ContratLocation::fromJson(doc.id(), doc.data(), now));
            } catch (const std::exception& e) {
                qWarning().noquote() << "lease left out of the payment form:" << doc.id() << e.what();
            }
        }
    } catch (const std::exception& e) {
        failure = ImmoPeriodePickerState::failureText(e);
    }
    if (!self) co_return;
    contratsLoading_ = false;
    if (!failure.isEmpty()) {
        // The leases of an earlier load stay in contrats_; only the error is new.
        contratsError_ = failure;
        emit changed();
        co_return;
    }
    // Counted before the initial lease is added, so it covers the active leases alone. With two
    // active and an initial one not among them, contrats_ holds three and actifs_ is 2. With none
    // active, the initial lease is not offered and no period is computed.
    actifs_ = int(actifs.size());
    const bool initialListed =
        initial_ && std::any_of(actifs.begin(), actifs.end(), [this](const ContratLocation& c) { return c.id == initial_->id; });
    if (initial_ && !initialListed && !actifs.empty()) actifs.insert(actifs.begin(), *initial_);
    contrats_ = std::move(actifs);
    emit changed();
    if (contrat_ && actifs_ > 0) {
        auto period = loadPeriode();
        co_await period;
    }
}

QCoro::Task<void> ImmoPaiementFormState::selectContrat(QString id) {
    contratFieldError_.clear();
    if (id.isEmpty()) {
        // A computation still running will find another number and drop its answer; otherwise it
        // would fill in a period after the lease was cleared.
        ++periodeGeneration_;
        contrat_.reset();
        periode_.reset();
        periodeLoading_ = false;
        periodeError_.clear();
        emit changed();
        co_return;
    }
    const auto found = std::find_if(contrats_.begin(), contrats_.end(), [&id](const ContratLocation& c) { return c.id == id; });
    // An id that is not on offer leaves the current lease and its period untouched.
    if (found == contrats_.end()) co_return;
    contrat_ = *found;
    auto period = loadPeriode();
    co_await period;
}

QCoro::Task<void> ImmoPaiementFormState::reloadPeriode() {
    // loadPeriode() dereferences contrat_ without a test, so its callers make sure a lease is set.
    if (!contrat_) co_return;
    auto period = loadPeriode();
    co_await period;
}

QCoro::Task<void> ImmoPaiementFormState::loadPeriode() {
    QPointer<ImmoPaiementFormState> self(this);
    // If lease A starts with number 5 and lease B is then chosen with 6, A's answer finds 5
    // against 6 and is dropped, whichever comes back first.
    const int generation = ++periodeGeneration_;
    // A copy, since contrat_ may be replaced or cleared while the computation is out.
    const ContratLocation lease = *contrat_;
    periodeLoading_ = true;
    periode_.reset();
    periodeError_.clear();
    emit changed();
    std::optional<ProchainePeriodePaiement> next;
    QString failure;
    try {
        const ImmobilierEcheanceService echeances(sources_);
        auto computing = echeances.computeProchainePeriode(lease);
        next = co_await computing;
    } catch (const std::exception& e) {
        failure = ImmoPeriodePickerState::failureText(e);
    }
    // Gone, or another lease chosen meanwhile: its own read decides.
    if (!self || generation != periodeGeneration_) co_return;
    // After a failure next is empty, so no period remains and save() refuses until one is loaded
    // or picked.
    periode_ = next;
    periodeError_ = failure;
    periodeLoading_ = false;
    emit changed();
}

void ImmoPaiementFormState::setPeriode(const ProchainePeriodePaiement& periode) {
    if (!contrat_) return;
    // A period picked by hand outranks a computation under way, whose answer would otherwise
    // overwrite it.
    ++periodeGeneration_;
    periode_ = periode;
    periodeLoading_ = false;
    periodeError_.clear();
    emit changed();
}

std::vector<ImmoPaiementFormState::Ligne> ImmoPaiementFormState::lignesPeriode() const {
    if (!periode_) return {};
    const ProchainePeriodePaiement& p = *periode_;
    // A deposit has neither number nor dates to show, so its type is the only line.
    if (p.estCaution()) return {{QStringLiteral("Type"), QStringLiteral("Caution")}};
    std::vector<Ligne> out;
    // With charges of 5000, number 4 and 3 months, the lines are "Loyer + charges", "4" and the
    // dates ending in "(3 mois)". With no charges, number 0 and 1 month, only "Loyer" and the bare
    // dates remain.
    out.push_back({QStringLiteral("Type"), p.montantCharges >= 1 ? QStringLiteral("Loyer + charges") : QStringLiteral("Loyer")});
    if (p.numeroPeriode >= 1) out.push_back({QStringLiteral("Échéance n°"), QString::number(p.numeroPeriode)});
    QString dates = ipfDay(p.periodeDebut) + QStringLiteral(" → ") + ipfDay(p.periodeFin);
    if (p.nombreMois >= 2) dates += QStringLiteral(" (%1 mois)").arg(p.nombreMois);
    out.push_back({QStringLiteral("Période"), dates});
    return out;
}

QString ImmoPaiementFormState::montantText() const {
    return periode_ ? Money::moneyFormat(docdb::Value(periode_->montant()), shop_.devise) : QString();
}

QString ImmoPaiementFormState::periodeLabel() const {
    if (!periode_) return {};
    // save() passes this label on to the payment service too, so its wording goes beyond the
    // screen.
    if (periode_->estCaution()) return QStringLiteral("Caution");
    return ipfDay(periode_->periodeDebut) + QStringLiteral(" au ") + ipfDay(periode_->periodeFin);
}

void ImmoPaiementFormState::setDatePaiement(const QDate& date) {
    // An invalid date is ignored and the former one kept.
    if (!date.isValid() || date == datePaiement_) return;
    datePaiement_ = date;
    emit changed();
}

void ImmoPaiementFormState::setMode(const QString& mode) {
    if (mode == mode_) return;
    mode_ = mode;
    emit changed();
}

// No changed() here: no other text of the form is derived from the remarks, which save() reads
// when it runs.
void ImmoPaiementFormState::setRemarques(const QString& text) { remarques_ = text; }

// vue is a reference held across the wait, so the caller has to keep it alive until the task ends.
// Failures of the recording come back as an Outcome with a title and a text to show, not as an
// exception.
QCoro::Task<ImmoPaiementFormState::Outcome> ImmoPaiementFormState::save(ImmobilierRecuOptions& vue) {
    using Kind = Outcome::Kind;
    // A second call during a save writes nothing and gets a default Outcome.
    if (saving_) co_return Outcome{};
    if (!contrat_) {
        contratFieldError_ = AppTranslations::tr(QStringLiteral("field_required"));
        emit changed();
        co_return Outcome{Kind::invalid, QStringLiteral("Contrat requis"), QStringLiteral("Sélectionnez un contrat actif.")};
    }
    if (!periode_)
        co_return Outcome{Kind::failed, QStringLiteral("Période requise"), QStringLiteral("Sélectionnez une période à encaisser.")};
    // Without the sale writer no invoice could be written with the payment: refused, not half done.
    if (!sources_.saleWrite) co_return Outcome{Kind::failed, QStringLiteral("Erreur"), QStringLiteral("Enregistrement indisponible.")};

    QPointer<ImmoPaiementFormState> self(this);
    // Set before the wait below, so that a call arriving meanwhile meets the test at the top.
    saving_ = true;
    emit changed();
    // Lease and period are copied so that a choice made during the wait does not change what is
    // being recorded.
    const ContratLocation lease = *contrat_;
    const ProchainePeriodePaiement periode = *periode_;
    // Only the day counts: the time is set to midnight.
    const QDateTime date(datePaiement_.isValid() ? datePaiement_ : sources_.clock.now().date(), QTime(0, 0));
    const QString mode = mode_.isEmpty() ? kIpfEspeces : mode_;
    Outcome out;
    try {
        const ImmobilierPaiementService payments(sources_);
        auto recording = payments.enregistrerEtEmettreRecu(shop_, vue, lease, date, mode, periode, periodeLabel(), remarques_);
        co_await recording;
        // The text depends on whether the period already carried transactions: with some, the
        // invoice is announced as marked paid; with none, as ready to print.
        out = Outcome{Kind::saved, QStringLiteral("Paiement enregistré"),
                      periode.transactionIds.isEmpty() ? QStringLiteral("La facture est prête à imprimer ou télécharger (hors caisse).")
                                                       : QStringLiteral("La facture a été marquée comme payée.")};
    } catch (const std::exception& e) {
        out = Outcome{Kind::failed, QStringLiteral("Erreur"), ImmoPeriodePickerState::failureText(e)};
    }
    // The form may have closed during the recording: its members are then left alone, while the
    // outcome, held in a local, still reaches the caller. saving_ is released after a failure as
    // well, so the user can try again.
    if (self) {
        saving_ = false;
        emit changed();
    }
    co_return out;
}
