/*
 * Builds an enterprise's payroll parameters by laying the stored values over the defaults. load
 * fetches the document and gives it to fromJson, or returns the defaults when it is missing or
 * empty. Since fromJson starts from the defaults too, a document may hold just the values that
 * differ.
 */
#include "hr/rh_compliance_config.h"

#include "foundation/record_fields.h"
#include "hr/rh_compliance_config_keys.h"

namespace RhComplianceFields = RhComplianceConfigKeys;

namespace {

// Null for an absent key or a stored null, so both keep the default. Otherwise the pointer leads
// into map and is valid only as long as map is unchanged.
const docdb::Value* rhComplianceNumber(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    if (!v || v->isNull()) return nullptr;
    if (!v->isNumber()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return v;
}

// The field's type picks the overload: this one keeps fractions, such as a threshold of 7.5.
void rhComplianceRead(const docdb::Map& map, const QString& key, double& into) {
    if (const docdb::Value* v = rhComplianceNumber(map, key)) into = v->toDouble();
}

// For whole fields: a stored 22.9 working days is read as 22.
void rhComplianceRead(const docdb::Map& map, const QString& key, qint64& into) {
    if (const docdb::Value* v = rhComplianceNumber(map, key)) into = v->toInt();
}

}  // namespace

RhComplianceConfig RhComplianceConfig::defaults(const QString& entrepriseId) {
    RhComplianceConfig c;
    c.entrepriseId = entrepriseId;
    return c;
}

// The enterprise id comes from the argument; the one stored in the document is not read. A single
// value of the wrong kind throws, and the values read before it are dropped.
RhComplianceConfig RhComplianceConfig::fromJson(const QString& entrepriseId, const docdb::Map& map) {
    namespace K = RhComplianceFields;
    RhComplianceConfig c = defaults(entrepriseId);
    rhComplianceRead(map, K::heuresSupSeuilJour, c.heuresSupSeuilJour);
    rhComplianceRead(map, K::joursOuvresMois, c.joursOuvresMois);
    rhComplianceRead(map, K::heuresParJour, c.heuresParJour);
    rhComplianceRead(map, K::tauxHsTier1, c.tauxHsTier1);
    rhComplianceRead(map, K::tauxHsTier2, c.tauxHsTier2);
    rhComplianceRead(map, K::retentionBulletinsAnnees, c.retentionBulletinsAnnees);
    return c;
}

// Both parameters are taken by value, since they must last while the coroutine waits for the
// document.
QCoro::Task<RhComplianceConfig> RhComplianceConfig::load(docdb::Database db, QString entrepriseId) {
    auto reading = db.collection(RhComplianceFields::collection).doc(entrepriseId).get();
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists() || snap.data().isEmpty()) co_return defaults(entrepriseId);
    co_return fromJson(entrepriseId, snap.data());
}

docdb::Map RhComplianceConfig::toJson() const {
    namespace K = RhComplianceFields;
    return docdb::Map{
        {K::entrepriseId, entrepriseId},
        {K::heuresSupSeuilJour, heuresSupSeuilJour},
        {K::joursOuvresMois, joursOuvresMois},
        {K::heuresParJour, heuresParJour},
        {K::tauxHsTier1, tauxHsTier1},
        {K::tauxHsTier2, tauxHsTier2},
        {K::retentionBulletinsAnnees, retentionBulletinsAnnees},
        {K::updatedAt, docdb::FieldValue::serverTimestamp()},
    };
}
