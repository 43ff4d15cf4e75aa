/*
 * Reads and extends a shop's lists of category names, one array field for income and one for
 * expenses in the same settings document. Reading yields an empty list when there is nothing
 * usable; adding checks the right, drops names that bring nothing new and merges one name in.
 */
#include "trucks/camion_service.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "trucks/camion_settings_keys.h"
#include "trucks/truck_rights.h"

// A shop's own categories of truck operations, kept in its settings document (apart from the
// operations, which are money and go through the ledger).

namespace {

const QString& camionCategoryField(CamionOperationType type) {
    return type == CamionOperationType::recette ? CamionSettingsKeys::recetteCustom : CamionSettingsKeys::depenseCustom;
}

}  // namespace

docdb::DocumentReference CamionService::settingsRef(const QString& boutiqueId) const {
    return s_.db.collection(CamionSettingsKeys::collection).doc(boutiqueId);
}

// The shop is taken by value so that it stays alive in the coroutine while the read is awaited.
// Entries without a text form, or blank once trimmed, are skipped.
QCoro::Task<QStringList> CamionService::getCustomCategories(Boutique shop, CamionOperationType type) const {
    if (shop.id.isEmpty()) co_return QStringList();
    auto reading = getDocOfflineSafe(s_.guard, settingsRef(shop.id));
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists()) co_return QStringList();
    const docdb::Value list = snap.get(camionCategoryField(type));
    if (!list.isArray()) co_return QStringList();
    QStringList out;
    for (const docdb::Value& v : list.toArray()) {
        const QString t = records::textForm(v).value_or(QString()).trimmed();
        if (!t.isEmpty()) out << t;
    }
    co_return out;
}

void CamionService::addCustomCategory(const Boutique& shop, const QString& name, CamionOperationType type) const {
    namespace CSK = CamionSettingsKeys;
    TruckRights::require(s_.session, TruckRights::rightToRecord(type));
    const QString t = name.trimmed();
    if (shop.id.isEmpty() || t.isEmpty()) return;
    // A built-in code typed in another case is not stored a second time as a custom category.
    for (const QString& code : CamionOperationTypes::builtInCategories(type))
        if (t.compare(code, Qt::CaseInsensitive) == 0) return;
    const docdb::Map data{{CSK::boutique, docdb::Map{{CSK::id, shop.id}}},
                          {camionCategoryField(type), docdb::FieldValue::arrayUnion(docdb::Array{docdb::Value(t)})},
                          {CSK::updatedAt, docdb::FieldValue::serverTimestamp()}};
    // The merge keeps the other kind's list and the document's remaining fields; the array union
    // leaves one entry when the same name is added twice.
    guardedSet(s_.guard, settingsRef(shop.id), data, docdb::SetOptions{.merge = true});
}
