/*
 * Drives the choice of one lease's billing period, either from a list read through the due-date
 * service or from two free dates. load fills the list across a suspension, while the setters
 * change only the mode or the two optional dates. The preview and the texts built on it are
 * recomputed at each call, so they cannot go stale. Once the object is built, its state changes
 * are announced through changed(), and confirmerLibre turns a refusal into the shown error.
 */
#include "real_estate/immo_periode_picker_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/error_texts.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "real_estate/immo_shown_label.h"
#include "foundation/money.h"
#include "real_estate/immobilier_echeance_service.h"

#include <QPointer>

namespace {
const QString kIppDate = QStringLiteral("dd/MM/yyyy");
QString ippDay(const QDateTime& at) { return at.date().toString(kIppDate); }
}  // namespace

ImmoPeriodePickerState::ImmoPeriodePickerState(ImmoSources sources, Boutique shop, ContratLocation contrat, QObject* parent)
    : QObject(parent), sources_(sources), shop_(std::move(shop)), contrat_(std::move(contrat)) {
    // A lease without a valid start leaves both dates unset, so there is no preview until the user
    // has given both. A start of 15/03/2024 opens the free period on 15/03/2024 to 14/04/2024.
    if (contrat_.dateDebut.isValid()) {
        debut_ = contrat_.dateDebut.date();
        fin_ = finParDefaut(*debut_);
    }
}

QString ImmoPeriodePickerState::failureText(const std::exception& e) { return ErrorTexts::shown(e); }

QCoro::Task<void> ImmoPeriodePickerState::load() {
    // The object may be destroyed while the read waits. Results stay in locals and members are
    // written only once this pointer is found still set.
    QPointer<ImmoPeriodePickerState> self(this);
    loading_ = true;
    error_.clear();
    emit changed();
    std::vector<ProchainePeriodePaiement> read;
    QString failure;
    try {
        const ImmobilierEcheanceService echeances(sources_);
        auto listing = echeances.listPeriodesFacturables(contrat_);
        read = co_await listing;
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self) co_return;
    // After a failure the local list is still empty, so periods from an earlier read are cleared
    // as well.
    periodes_ = std::move(read);
    error_ = failure;
    loading_ = false;
    emit changed();
}

void ImmoPeriodePickerState::setMode(Mode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    emit changed();
}

void ImmoPeriodePickerState::setDebut(const QDate& date) {
    if (!date.isValid()) return;
    debut_ = date;
    // Only an end before the new start moves; an equal one stays. With an end of 14/04, a start of
    // 20/04 gives 19/05. An unset end stays unset.
    if (fin_ && *fin_ < date) fin_ = finParDefaut(date);
    emit changed();
}

void ImmoPeriodePickerState::setFin(const QDate& date) {
    if (!date.isValid()) return;
    fin_ = date;
    emit changed();
}

QDate ImmoPeriodePickerState::earliest() const {
    const QDate start = contrat_.dateDebut.isValid() ? contrat_.dateDebut.date() : sources_.clock.now().date();
    // A lease starting 15/03/2024 gives 01/01/2023; one without a valid start counts from today's
    // year.
    return QDate(start.year() - 1, 1, 1);
}

QDate ImmoPeriodePickerState::latest() const {
    const QDate end = contrat_.dateFin.isValid() ? contrat_.dateFin.date() : sources_.clock.now().date();
    return QDate(end.year() + 2, 1, 1);
}

QDate ImmoPeriodePickerState::ouverture(bool debut) const {
    const std::optional<QDate> d = debut ? debut_ : fin_;
    return d ? *d : sources_.clock.now().date();
}

std::optional<ProchainePeriodePaiement> ImmoPeriodePickerState::apercu() const {
    // The order is tested before building, because this runs for display and has no catch. Equal
    // dates are accepted.
    if (!debut_ || !fin_ || *fin_ < *debut_) return std::nullopt;
    return ImmobilierEcheanceService::buildPeriodeLibre(contrat_, QDateTime(*debut_, QTime(0, 0)), QDateTime(*fin_, QTime(0, 0)));
}

std::optional<ProchainePeriodePaiement> ImmoPeriodePickerState::confirmerLibre() {
    // A missing date answers nothing and leaves the shown error untouched. The order of the dates
    // is not tested here, unlike in apercu: a pair the builder refuses by throwing becomes the
    // error text.
    if (!debut_ || !fin_) return std::nullopt;
    try {
        return ImmobilierEcheanceService::buildPeriodeLibre(contrat_, QDateTime(*debut_, QTime(0, 0)), QDateTime(*fin_, QTime(0, 0)));
    } catch (const std::exception& e) {
        error_ = failureText(e);
        emit changed();
        return std::nullopt;
    }
}

QDate ImmoPeriodePickerState::finParDefaut(const QDate& debut) {
    return ImmobilierEcheanceService::rolledDate(debut, 1).date().addDays(-1);
}

QString ImmoPeriodePickerState::label(const ProchainePeriodePaiement& p) {
    if (p.estCaution()) return ImmoShownLabel::of(QStringLiteral("Caution"));
    const QString dates = ippDay(p.periodeDebut) + QStringLiteral(" → ") + ippDay(p.periodeFin);
    // A period numbered below 1 shows its dates alone.
    if (p.numeroPeriode >= 1) return T("immo_due_number_label") + QString::number(p.numeroPeriode) + QStringLiteral(" · ") + dates;
    return dates;
}

QString ImmoPeriodePickerState::secondLine(const ProchainePeriodePaiement& p) {
    // Tested first, so a deposit that already has a transaction shows as invoiced rather than as a
    // deposit.
    if (!p.transactionIds.isEmpty()) return T("immo_invoice_already_issued");
    if (p.estCaution()) return T("immo_lease_deposit");
    QString out = ImmoShownLabel::of(p.montantCharges >= 1 ? QStringLiteral("Loyer + charges") : QStringLiteral("Loyer"));
    // The month count appears from two months on; a single month is left unsaid.
    if (p.nombreMois >= 2) out += QStringLiteral(" · ") + CountText::tr(QStringLiteral("immo_months_count"), p.nombreMois);
    return out;
}

QString ImmoPeriodePickerState::montantText(qint64 montant) const { return Money::moneyFormat(docdb::Value(montant), shop_.devise); }

QString ImmoPeriodePickerState::apercuTitre() const {
    const std::optional<ProchainePeriodePaiement> p = apercu();
    if (!p) return {};
    // The title carries the period's total, while apercuDetail splits it into rent and charges.
    return CountText::tr(QStringLiteral("immo_months_count"), p->nombreMois) + QStringLiteral(" · ") + montantText(p->montant());
}

QString ImmoPeriodePickerState::apercuDetail() const {
    const std::optional<ProchainePeriodePaiement> p = apercu();
    if (!p) return {};
    QString out = AppTranslations::trParams(QStringLiteral("immo_rent_amount"), {{QStringLiteral("amount"), montantText(p->montantLoyer)}});
    if (p->montantCharges >= 1)
        out += QStringLiteral(" + ") +
               AppTranslations::trParams(QStringLiteral("immo_charges_amount"), {{QStringLiteral("amount"), montantText(p->montantCharges)}});
    return out;
}
