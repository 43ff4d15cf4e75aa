/*
 * Backs a page listing dated requests: it owns the paged list, supplies the row values and
 * remembers whether the table or the other layout is shown. start() builds the list from a query
 * and a row formatter; later filter changes go through restart(), which swaps only the query.
 */
#include "hr/hr_request_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "hr/fmt_date_short.h"

namespace {
QString hrpEntrepriseOf(const Boutique& shop) {
    const docdb::Value id = shop.entreprise.value(QStringLiteral("id"));
    if (id.isString()) return id.toString();
    if (id.isNull()) return QString();
    // A numeric id is compared in its text form, as the records store it.
    return id.toVariant().toString();
}
}  // namespace

// The later initialisers read the members, since the parameters have been moved from: shop_ must
// be declared before entrepriseId_, and sources_ and viewKey_ before tableView_.
HrRequestPageState::HrRequestPageState(HrRequestPageSources sources, Boutique shop, QString viewKey, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      shop_(std::move(shop)),
      entrepriseId_(hrpEntrepriseOf(shop_)),
      viewKey_(std::move(viewKey)),
      tableView_(ViewModeStore::isTable(sources_.store, viewKey_)) {}

HrRequestPageState::~HrRequestPageState() = default;

void HrRequestPageState::start(docdb::Query query, std::function<QVariant(const docdb::DocumentSnapshot&, int)> format) {
    list_ = std::make_unique<QueryListModel>(std::move(query), std::move(format), kPageSize);
}

// Needs start() first, as list_ is dereferenced unchecked. The query is already replaced when the
// signals go out.
void HrRequestPageState::restart(docdb::Query query) {
    list_->setQuery(std::move(query));
    emit listRestarted();
    emit filtersChanged();
}

// Without a request the row keeps its name and icon, while its texts are empty, its colour invalid
// and it is not decidable. A request from 9 to 11 January 2025 with days at 3 gives "09/01/2025 →
// 11/01/2025", and "3" for the count.
QVariant HrRequestPageState::datedRequestData(const QString& nom, const std::optional<DatedRequest>& r, int role) const {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return nom;
    case QueryListModel::SubtitleRole:
    case KindRole:
        return r ? r->kindLabel : QString();
    case PeriodRole:
        return r ? fmtDateShort(std::optional<QDateTime>(r->debut)) + QStringLiteral(" → ") + fmtDateShort(std::optional<QDateTime>(r->fin))
                 : QString();
    case CountRole:
        return r ? QString::number(r->days) : QString();
    case QueryListModel::TrailingRole:
        return r ? QString::number(r->days) + QLatin1Char(' ') + AppTranslations::tr(QStringLiteral("days_short")) : QString();
    case QueryListModel::BadgeRole:
        return r ? r->statusLabel : QString();
    case QueryListModel::BadgeColorRole:
        return r ? statusColor(r->status) : QColor();
    case StatusKeyRole:
        return r ? r->status : QString();
    case DecidableRole:
        return r && r->decidable;
    case QueryListModel::LeadingIconRole:
        return QStringLiteral("person");
    default:
        return {};
    }
}

// Stored before the signal, so a listener that reads the store back finds the new layout.
void HrRequestPageState::toggleLayout() {
    tableView_ = !tableView_;
    ViewModeStore::write(sources_.store, viewKey_, tableView_);
    emit layoutChanged();
}

QColor HrRequestPageState::toneColor(StatutColor tone) const {
    return statutToneColor(tone, sources_.tones);
}
