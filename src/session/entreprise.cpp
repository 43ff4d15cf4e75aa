#include "session/entreprise.h"

#include "foundation/record_fields.h"

namespace K = EntrepriseKeys;

namespace {
// An integer is kept; anything else is read through its text form as a whole number.
std::optional<qint64> readModeleBulletin(const docdb::Value& v) {
    if (v.isNull()) return std::nullopt;
    if (v.isInt()) return v.toInt();
    const std::optional<QString> text = records::textForm(v);
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 n = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
}  // namespace

Entreprise Entreprise::fromJson(const QString& id, const docdb::Map& map) {
    Entreprise e;
    e.id = id;
    e.nom = records::requiredText(map, K::nom);
    e.email = records::optionalText(map, K::email);
    e.telephone = records::optionalText(map, K::telephone);
    e.adresse = records::optionalText(map, K::adresse);
    e.logo = records::optionalText(map, K::logo);
    e.entreprise = records::optionalText(map, K::entreprise);
    e.appColor = records::optionalText(map, K::appColor);
    records::optionalText(map, K::appLogo);  // checked, not kept
    e.modeleBulletin = readModeleBulletin(map.value(K::modeleBulletin));
    const docdb::Value site = map.value(K::siteWeb);
    e.siteWeb = SiteWebEntreprise::fromJson(site.isMap() ? std::optional<docdb::Map>(site.toMap()) : std::nullopt);
    e.moduleRh = records::parseSwitch(map.value(K::moduleRh));
    e.moduleImmo = records::parseSwitch(map.value(K::moduleImmo));
    e.moduleReseau = records::parseSwitch(map.value(K::moduleReseau));
    e.moduleVitrine = records::parseSwitch(map.value(K::moduleVitrine));
    e.moduleCamions = records::parseSwitch(map.value(K::moduleCamions));
    e.moduleProductAi = records::parseSwitch(map.value(K::moduleProductAi));
    e.modePreparation = records::parseSwitch(map.value(K::modePreparation));
    return e;
}

docdb::Map Entreprise::toJson() const {
    docdb::Map m;
    m.insert(K::id, id);
    m.insert(K::nom, nom);
    m.insert(K::email, records::nullable(email));
    m.insert(K::telephone, records::nullable(telephone));
    m.insert(K::adresse, records::nullable(adresse));
    m.insert(K::logo, records::nullable(logo));
    m.insert(K::entreprise, records::nullable(entreprise));
    // The application's own branding never travels into the copies.
    m.insert(K::appLogo, docdb::Value());
    m.insert(K::appColor, docdb::Value());
    if (modeleBulletin) m.insert(K::modeleBulletin, *modeleBulletin);
    m.insert(K::siteWeb, siteWeb.toJson());
    m.insert(K::moduleRh, moduleRh);
    m.insert(K::moduleImmo, moduleImmo);
    m.insert(K::moduleReseau, moduleReseau);
    m.insert(K::moduleVitrine, moduleVitrine);
    m.insert(K::moduleCamions, moduleCamions);
    m.insert(K::moduleProductAi, moduleProductAi);
    m.insert(K::modePreparation, modePreparation);
    return m;
}
