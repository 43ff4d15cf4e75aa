/*
 * Turns the page's filters into a database query and each bonus document into the texts of a list
 * row. The constructor starts the list on the clock's current year with a function that answers
 * one role at a time. Each filter setter stores its value and restarts the list with a query
 * rebuilt from all the filters. Bonuses are not kept in decoded form: the row function and primeAt
 * both decode the document when asked.
 */
#include "hr/primes_page_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "hr/employer_keys.h"
#include "hr/prime_keys.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcPrimesPage, "dorvik.hr.primes")
}  // namespace

// The members are set from the base's sources_, because the sources parameter has already been
// moved from by then.
PrimesPageState::PrimesPageState(HrRequestPageSources sources, Boutique shop, QObject* parent)
    : HrRequestPageState(std::move(sources), std::move(shop), LocalKeys::viewTypeRhPrimes, parent),
      service_(sources_.hr),
      annee_(sources_.hr.clock.now().date().year()) {
    // The row function may be called after the page is gone; the pointer is then null and the
    // function answers with nothing. The currency is copied for the function's own use.
    QPointer<PrimesPageState> self(this);
    const QString devise = this->shop().devise;
    start(query(), [self, devise](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        if (!self) return {};
        std::optional<Prime> p;
        try {
            p = Prime::fromJson(doc.id(), doc.data(), self->currentYear());
        } catch (const std::exception&) {
        }
        // An unreadable document keeps its row with an empty text, so row numbers still match the
        // list's documents.
        if (!p) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        const QString statut = StatutPrimes::key(p->statut);
        // Month first, for example "03/2025".
        const QString period = p->periode + QLatin1Char('/') + QString::number(p->annee);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return p->employer.value(EmployerKeys::nom).toString();
        case KindRole:
            return AppTranslations::tr(TypePrimes::labelKey(p->type));
        case QueryListModel::SubtitleRole:
            return AppTranslations::tr(TypePrimes::labelKey(p->type)) + QStringLiteral(" • ") + period;
        case PeriodRole:
            return period;
        case QueryListModel::DetailRole:
            // A label of spaces alone counts as none; any other is shown as stored, without
            // trimming.
            return p->libelle.value_or(QString()).trimmed().isEmpty() ? QString() : *p->libelle;
        case CountRole:
        case QueryListModel::TrailingRole:
            return Money::moneyFormat(docdb::Value(p->montant), devise);
        case QueryListModel::BadgeRole:
            return AppTranslations::tr(StatutPrimes::labelKey(p->statut));
        case QueryListModel::BadgeColorRole:
            return self->statusColor(statut);
        case StatusKeyRole:
            return statut;
        case DecidableRole:
            return false;
        case QueryListModel::LeadingIconRole:
            return QStringLiteral("person");
        default:
            return {};
        }
    });
}

// The clock's year, not the year filter: decoding must not depend on which year is being shown.
int PrimesPageState::currentYear() const { return sources_.hr.clock.now().date().year(); }

// An unset month is passed as an empty text, which paginate takes as the whole year.
docdb::Query PrimesPageState::query() const {
    return service_.paginate(annee_, entrepriseId(), mois_.value_or(QString()), statut_, type_);
}

// None for a row outside the list or a document that cannot be read. The failure is logged here,
// while the row function stays silent about it.
std::optional<Prime> PrimesPageState::primeAt(int row) const {
    if (row < 0 || row >= list()->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list()->document(row);
    try {
        return Prime::fromJson(doc.id(), doc.data(), currentYear());
    } catch (const std::exception& e) {
        qCWarning(lcPrimesPage) << "unreadable bonus" << doc.id() << e.what();
        return std::nullopt;
    }
}

// An unchanged filter returns early, so choosing it again does not reload the list. None removes
// the filter, and two empty filters compare equal. The other setters work the same way.
void PrimesPageState::setTypeFilter(std::optional<TypePrime> type) {
    if (type_ == type) return;
    type_ = type;
    restart(query());
}

void PrimesPageState::setStatusFilter(std::optional<StatutPrime> statut) {
    if (statut_ == statut) return;
    statut_ = statut;
    restart(query());
}

// The month filter stays: with "03" chosen, going from 2025 to 2024 shows March 2024.
void PrimesPageState::setYear(int year) {
    if (annee_ == year) return;
    annee_ = year;
    restart(query());
}

void PrimesPageState::setMonth(std::optional<QString> month) {
    // An empty text becomes none before the comparison, so clearing a month that is not set does
    // not restart the list.
    if (month && month->isEmpty()) month.reset();
    if (mois_ == month) return;
    mois_ = std::move(month);
    restart(query());
}

QString PrimesPageState::typeChipText() const {
    return type_ ? AppTranslations::tr(TypePrimes::labelKey(*type_)) + QStringLiteral(" ✕") : AppTranslations::tr(QStringLiteral("type"));
}

QString PrimesPageState::statusChipText() const {
    return statut_ ? AppTranslations::tr(StatutPrimes::labelKey(*statut_)) + QStringLiteral(" ✕")
                   : AppTranslations::tr(QStringLiteral("status"));
}

// Year first, unlike the rows: "2025 / 03" with a month chosen, "2025" without.
QString PrimesPageState::periodChipText() const {
    return mois_ ? QString::number(annee_) + QStringLiteral(" / ") + *mois_ : QString::number(annee_);
}
