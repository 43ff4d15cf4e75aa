/*
 * Converts an enterprise between its stored map and the typed object. The two directions do not
 * mirror each other: the application's logo and colour are looked at when reading but go out as
 * null. The resulting map is the copy embedded elsewhere, so a field added to only one direction
 * would be lost from the copies or never be read.
 */
#include "session/entreprise.h"

#include "foundation/record_fields.h"

namespace EK = EntrepriseKeys;

// Null gives none at once. A text must be a whole number after trimming: " 3 " gives 3, while
// "3.5" gives none rather than a rounded value.
std::optional<qint64> Entreprise::readModeleBulletin(const docdb::Value& v) {
    if (v.isNull()) return std::nullopt;
    if (v.isInt()) return v.toInt();
    const std::optional<QString> text = records::textForm(v);
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 n = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

Entreprise Entreprise::fromJson(const QString& id, const docdb::Map& map) {
    Entreprise e;
    e.id = id;
    e.nom = records::requiredText(map, EK::nom);
    e.email = records::optionalText(map, EK::email);
    e.telephone = records::optionalText(map, EK::telephone);
    e.adresse = records::optionalText(map, EK::adresse);
    e.logo = records::optionalText(map, EK::logo);
    e.entreprise = records::optionalText(map, EK::entreprise);
    e.appColor = records::optionalText(map, EK::appColor);
    records::optionalText(map, EK::appLogo);  // checked, not kept
    e.modeleBulletin = readModeleBulletin(map.value(EK::modeleBulletin));
    const docdb::Value site = map.value(EK::siteWeb);
    // A site that is absent or not a map is passed on as none, the same input that gives the
    // member its default in the class.
    e.siteWeb = SiteWebEntreprise::fromJson(site.isMap() ? std::optional<docdb::Map>(site.toMap()) : std::nullopt);
    e.moduleRh = records::parseSwitch(map.value(EK::moduleRh));
    e.moduleImmo = records::parseSwitch(map.value(EK::moduleImmo));
    e.moduleReseau = records::parseSwitch(map.value(EK::moduleReseau));
    e.moduleVitrine = records::parseSwitch(map.value(EK::moduleVitrine));
    e.moduleCamions = records::parseSwitch(map.value(EK::moduleCamions));
    e.moduleProductAi = records::parseSwitch(map.value(EK::moduleProductAi));
    e.modePreparation = records::parseSwitch(map.value(EK::modePreparation));
    return e;
}

docdb::Map Entreprise::toJson() const {
    docdb::Map m;
    // Reading takes the id from the document's name, not from the map. It is written here because
    // an embedded copy has no document name, and the session looks for the enterprise's id inside
    // the user's and shop's maps.
    m.insert(EK::id, id);
    m.insert(EK::nom, nom);
    m.insert(EK::email, records::nullable(email));
    m.insert(EK::telephone, records::nullable(telephone));
    m.insert(EK::adresse, records::nullable(adresse));
    m.insert(EK::logo, records::nullable(logo));
    m.insert(EK::entreprise, records::nullable(entreprise));
    // The application's own branding never travels into the copies.
    m.insert(EK::appLogo, docdb::Value());
    // Null is written even when appColor holds a value.
    m.insert(EK::appColor, docdb::Value());
    // An absent number leaves its key out of the map, unlike the optional texts above, whose keys
    // are written in each case.
    if (modeleBulletin) m.insert(EK::modeleBulletin, *modeleBulletin);
    m.insert(EK::siteWeb, siteWeb.toJson());
    m.insert(EK::moduleRh, moduleRh);
    m.insert(EK::moduleImmo, moduleImmo);
    m.insert(EK::moduleReseau, moduleReseau);
    m.insert(EK::moduleVitrine, moduleVitrine);
    m.insert(EK::moduleCamions, moduleCamions);
    m.insert(EK::moduleProductAi, moduleProductAi);
    m.insert(EK::modePreparation, modePreparation);
    return m;
}
