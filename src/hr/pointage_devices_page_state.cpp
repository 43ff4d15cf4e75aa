/*
 * Builds the list of a company's terminals and words each row. The service's query goes into a
 * QueryListModel together with pdpFormat, which parses a document and answers one role, using the
 * static text and colour helpers. deviceAt parses the row's document again to hand it on as a
 * terminal. Without a company id there is no list, so callers of list must expect null.
 */
#include "hr/pointage_devices_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/query_list_model.h"
#include "foundation/record_fields.h"

namespace {
QVariant pdpFormat(const docdb::DocumentSnapshot& doc, int role) {
    PointageDevice d;
    try {
        d = PointageDevice::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        // A record that cannot be read answers an empty value for whichever role is asked, instead
        // of throwing into the view.
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return d.nom;
    case QueryListModel::SubtitleRole: return PointageDevicesPageState::tileLine(d);
    case QueryListModel::DetailRole: {
        // Either part may stand alone; with both, the row reads like "last sync: 05/03 14:30 ·
        // error text". An empty error text counts as none, here and in the error roles below.
        QStringList parts;
        if (d.derniereSync)
            parts << AppTranslations::tr(QStringLiteral("last_sync")) + QStringLiteral(": ") + PointageDevicesPageState::syncText(*d.derniereSync);
        if (d.derniereErreur && !d.derniereErreur->isEmpty()) parts << *d.derniereErreur;
        if (parts.isEmpty()) return {};
        return parts.join(QStringLiteral(" · "));
    }
    case QueryListModel::DetailColorRole:
        if (!d.derniereErreur || d.derniereErreur->isEmpty()) return {};
        return QColor(0xEF, 0x44, 0x44);
    case PointageDevicesPageState::ErrorRole:
        if (!d.derniereErreur || d.derniereErreur->isEmpty()) return {};
        return *d.derniereErreur;
    case PointageDevicesPageState::ActiveRole: return d.actif;
    case QueryListModel::BadgeRole: return AppTranslations::tr(d.actif ? QStringLiteral("status_active") : QStringLiteral("status_inactive"));
    case QueryListModel::BadgeColorRole: return d.actif ? QColor(0x10, 0xB9, 0x81) : QColor(0x64, 0x74, 0x8B);
    case QueryListModel::TrailingRole:
        return CountText::tr(QStringLiteral("punches_count"), d.punchesRecus);
    case QueryListModel::LeadingIconRole: return QStringLiteral("fingerprint");
    case QueryListModel::AccentColorRole: return PointageDevicesPageState::activeColor(d.actif);
    default: return {};
    }
}
}  // namespace

PointageDevicesPageState::PointageDevicesPageState(HrSources sources, Boutique shop, QObject* parent)
    : QObject(parent), service_(sources), shop_(std::move(shop)) {
    entrepriseId_ = records::textForm(shop_.entreprise.value(QStringLiteral("id"))).value_or(QString());
    if (!entrepriseId_.isEmpty()) list_ = std::make_unique<QueryListModel>(service_.paginate(entrepriseId_), pdpFormat, kPageSize);
}

// Defined here, where QueryListModel is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
PointageDevicesPageState::~PointageDevicesPageState() = default;

std::optional<PointageDevice> PointageDevicesPageState::deviceAt(int row) const {
    // The list is tested first because it may be null. With 3 rows, 0 to 2 are valid and 3 answers
    // none, as does a record that fails to parse.
    if (!list_ || row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return PointageDevice::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool PointageDevicesPageState::canManage() const { return service_.canManage(); }

// Converted to local time before formatting: 23:30 UTC on 4 March shows as "05/03 00:30" in a zone
// one hour ahead.
QString PointageDevicesPageState::syncText(const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("dd/MM HH:mm")); }

QString PointageDevicesPageState::tileLine(const PointageDevice& device) {
    return PointageDeviceBrands::label(device.marque) + QStringLiteral(" · SN ") + device.serialNumber;
}

QColor PointageDevicesPageState::activeColor(bool actif) { return actif ? QColor(0x0B, 0x8E, 0x36) : QColor(0x64, 0x74, 0x8B); }
