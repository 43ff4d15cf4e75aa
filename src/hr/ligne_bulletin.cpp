#include "hr/ligne_bulletin.h"

#include "foundation/record_fields.h"
#include "hr/ligne_bulletin_keys.h"

#include <cmath>

double LigneBulletin::safeDouble(const docdb::Value& v) {
    if (v.isNull()) return 0;
    if (v.isNumber()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? d : 0;
    }
    bool ok = false;
    const double parsed = records::textForm(v).value_or(QString()).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

LigneBulletin LigneBulletin::fromJson(const docdb::Map& map) {
    namespace K = LigneBulletinKeys;
    LigneBulletin l;
    l.libelle = records::textForm(map.value(K::libelle)).value_or(QString());
    l.base = safeDouble(map.value(K::base));
    l.taux = safeDouble(map.value(K::taux));
    l.gain = safeDouble(map.value(K::gain));
    l.retenue = safeDouble(map.value(K::retenue));
    l.type = records::textForm(map.value(K::type)).value_or(LigneBulletinType::normal);
    return l;
}

docdb::Map LigneBulletin::toJson() const {
    namespace K = LigneBulletinKeys;
    return docdb::Map{{K::libelle, libelle}, {K::base, base}, {K::taux, taux}, {K::gain, gain}, {K::retenue, retenue}, {K::type, type}};
}
