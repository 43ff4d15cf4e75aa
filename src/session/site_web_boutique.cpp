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
        // Every shop read without a site (and every shop made) takes one of these: made once,
        // copied after (its list shared until changed).
        const auto defaults = [](bool djomy) {
            docdb::Array kinds;
            for (const QString& k : OffreTypes::all()) kinds.push_back(docdb::Value(k));
            docdb::Map m;
            m.insert(SiteWebKeys::actif, false);
            m.insert(SiteWebKeys::djomyActif, djomy);
            m.insert(SiteWebKeys::composerCadeauActif, false);
            m.insert(SiteWebKeys::typesOffre, docdb::Value(std::move(kinds)));
            return m;
        };
        static const docdb::Map withoutDjomy = defaults(false);
        static const docdb::Map withDjomy = defaults(true);
        s.map_ = legacyDjomyVitrine ? withDjomy : withoutDjomy;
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
