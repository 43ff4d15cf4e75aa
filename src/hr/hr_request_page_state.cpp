#include "hr/hr_request_page_state.h"

#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"

namespace {
QString hrpEntrepriseOf(const Boutique& shop) {
    const docdb::Value id = shop.entreprise.value(QStringLiteral("id"));
    if (id.isString()) return id.toString();
    if (id.isNull()) return QString();
    // A numeric id is compared in its text form, as the records store it.
    return id.toVariant().toString();
}
}  // namespace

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

void HrRequestPageState::restart(docdb::Query query) {
    list_->setQuery(std::move(query));
    emit listRestarted();
    emit filtersChanged();
}

void HrRequestPageState::toggleLayout() {
    tableView_ = !tableView_;
    ViewModeStore::write(sources_.store, viewKey_, tableView_);
    emit layoutChanged();
}

QColor HrRequestPageState::toneColor(StatutColor tone) const {
    if (sources_.tones) return sources_.tones(tone);
    switch (tone) {
    case StatutColor::green:
        return QColor(0x10, 0xB9, 0x81);
    case StatutColor::orange:
        return QColor(0xF5, 0x9E, 0x0B);
    case StatutColor::red:
        return QColor(0xEF, 0x44, 0x44);
    default:
        return QColor(0x64, 0x74, 0x8B);
    }
}
