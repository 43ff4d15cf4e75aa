/*
 * Turns the wizard's form values into the document fields to store. build() collects the trimmed
 * texts, phone, coordinates, deadline and cash-register flag, then adds the storefront part from
 * siteWebPatch and, if one was picked, the logo. Leaving a key out is meaningful here: it marks a
 * value this form does not decide or could not read.
 */
#include "shop_admin/boutique_wizard_values.h"

#include "foundation/phone_number.h"
#include "foundation/picture_preparation.h"
#include "session/site_web_boutique.h"
#include "session/site_web_boutique_keys.h"

namespace K = BoutiqueKeys;

namespace BoutiqueWizardValues {

namespace {
const QStringList kTextFields = {K::nom, K::typeActivite, K::telephone, K::email, K::codeMarchand, K::adresse};
}

QStringList businessTypes(const std::optional<QString>& stored) {
    QStringList out;
    // Counts from 0 up to entrepriseCargo, so a type declared after it would be missing from the
    // list.
    for (int i = 0; i <= int(BoutiqueType::entrepriseCargo); ++i) out << BoutiqueTypes::label(BoutiqueType(i));
    const QString s = stored.value_or(QString()).trimmed();
    if (!s.isEmpty() && !out.contains(s)) out.prepend(s);
    return out;
}

docdb::Map siteWebPatch(const QStringList& types, const QString& typeActivite, const std::optional<Boutique>& edited) {
    namespace WizardSiteK = SiteWebBoutiqueKeys;
    if (!edited)
        return SiteWebOffreProduits::applyOrderDefaults(SiteWebBoutique::fromJson(std::nullopt, typeActivite, false).copyWith({.typesOffre = types}))
            .toJson();
    // Only what this form decides, so that a storefront key written elsewhere since the shop was
    // read is not put back as the copy held it.
    docdb::Array kinds;
    for (const QString& t : types) kinds.push_back(docdb::Value(t));
    docdb::Map patch{{WizardSiteK::typesOffre, docdb::Value(std::move(kinds))}};
    // The defaults are worked out on a full copy of the edited shop's settings, but only the keys
    // listed in forced are taken from it. When neither test below holds, the patch keeps
    // typesOffre alone.
    const docdb::Map applied = SiteWebOffreProduits::applyOrderDefaults(edited->siteWeb.copyWith({.typesOffre = types})).toJson();
    QStringList forced;
    if (SiteWebOffreProduits::isDigitalOnly(types))
        forced = {WizardSiteK::retraitMagasinActif, WizardSiteK::livraisonActif, WizardSiteK::paiementLivraisonActif,
                  WizardSiteK::composerCadeauActif};
    else if (SiteWebOffreProduits::isPrestationOnly(types))
        forced = {WizardSiteK::composerCadeauActif};
    for (const QString& key : forced) patch.insert(key, applied.value(key));
    return patch;
}

void applyGpsFields(docdb::Map& values) {
    for (const QString& key : {K::latitude, K::longitude}) {
        QString text = values.value(key).toString().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok && !text.isEmpty()) values.insert(key, d);
        else values.remove(key);
    }
}

std::optional<QString> logoText(const QByteArray& picked) {
    const std::optional<QByteArray> png = PicturePreparation::boundedPng(picked, kLogoMaxSide);
    if (!png) return std::nullopt;
    return QString::fromLatin1(png->toBase64());
}

Built build(const QVariantMap& form, const QStringList& types, const std::optional<QByteArray>& pickedLogo,
            const std::optional<Boutique>& edited) {
    docdb::Map v;
    // Blank texts are written as empty ones, so an optional field cleared on the form is cleared
    // in the values too; coordinates differ, as a blank one loses its key.
    for (const QString& k : kTextFields) v.insert(k, form.value(k).toString().trimmed());
    v.insert(K::telephone, PhoneNumbers::stored(form.value(K::telephone).toString()));
    v.insert(K::latitude, form.value(K::latitude).toString());
    v.insert(K::longitude, form.value(K::longitude).toString());
    applyGpsFields(v);
    // toLongLong gives 0 for a text it cannot read; submit() has let only digits through by now.
    v.insert(K::delais, form.value(K::delais).toString().trimmed().toLongLong());
    v.insert(K::caisse, form.value(K::caisse).toBool());
    v.insert(K::siteWeb, siteWebPatch(types, form.value(K::typeActivite).toString().trimmed(), edited));
    if (pickedLogo) {
        const std::optional<QString> logo = logoText(*pickedLogo);
        // An unreadable picture gives up the whole result, so the shop is not written without the
        // logo the user picked.
        if (!logo) return {};
        v.insert(K::logo, *logo);
    }
    return {v};
}

}  // namespace BoutiqueWizardValues
