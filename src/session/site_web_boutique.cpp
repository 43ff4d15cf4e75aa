#include "session/site_web_boutique.h"

#include "foundation/record_fields.h"

QStringList OffreTypes::all() { return {physique, digital, service}; }

SiteWebBoutique SiteWebBoutique::fromJson(const std::optional<docdb::Map>& map,
                                          const std::optional<QString>& typeActivite,
                                          bool legacyDjomyVitrine) {
    SiteWebBoutique s;
    s.type_ = typeActivite;
    if (map) {
        s.map_ = *map;
        s.djomyActif_ = map->contains(SiteWebKeys::djomyActif)
                            ? records::isExactlyTrue(*map, SiteWebKeys::djomyActif)
                            : legacyDjomyVitrine;
    } else {
        s.djomyActif_ = legacyDjomyVitrine;
        docdb::Array kinds;
        for (const QString& k : OffreTypes::all()) kinds.push_back(docdb::Value(k));
        s.map_.insert(SiteWebKeys::actif, false);
        s.map_.insert(SiteWebKeys::djomyActif, legacyDjomyVitrine);
        s.map_.insert(SiteWebKeys::composerCadeauActif, false);
        s.map_.insert(SiteWebKeys::typesOffre, docdb::Value(std::move(kinds)));
    }
    return s;
}

docdb::Map SiteWebBoutique::toJson() const {
    docdb::Map m = map_;
    m.insert(SiteWebKeys::djomyActif, djomyActif_);
    return m;
}

bool SiteWebBoutique::actif() const { return records::parseSwitch(map_.value(SiteWebKeys::actif)); }

bool SiteWebBoutique::composerCadeauActif() const {
    return records::isExactlyTrue(map_, SiteWebKeys::composerCadeauActif);
}

QStringList SiteWebBoutique::typesOffre() const {
    const docdb::Value v = map_.value(SiteWebKeys::typesOffre);
    QStringList stored;
    for (const docdb::Value& e : v.toArray())
        if (e.isString()) stored << e.toString().trimmed().toLower();
    QStringList kinds;
    for (const QString& k : OffreTypes::all())
        if (stored.contains(k)) kinds << k;
    return kinds.isEmpty() ? OffreTypes::all() : kinds;
}

SiteWebEntreprise SiteWebEntreprise::fromJson(const std::optional<docdb::Map>& map) {
    SiteWebEntreprise s;
    if (map) s.map_ = *map;
    return s;
}

bool SiteWebEntreprise::actif() const { return records::parseSwitch(map_.value(SiteWebKeys::actif)); }
