#include "shop_admin/boutique_wizard_values.h"

#include "foundation/picture_preparation.h"
#include "catalogue/produit_option_vitrine.h"
#include "session/site_web_boutique.h"

namespace K = BoutiqueKeys;
namespace W = SiteWebKeys;

namespace BoutiqueWizardValues {

namespace {
const QStringList kTextFields = {K::nom, K::typeActivite, K::telephone, K::email, K::codeMarchand, K::adresse};
}

QStringList businessTypes(const std::optional<QString>& stored) {
    QStringList out;
    for (int i = 0; i <= int(BoutiqueType::entrepriseCargo); ++i) out << BoutiqueTypes::label(BoutiqueType(i));
    const QString s = stored.value_or(QString()).trimmed();
    if (!s.isEmpty() && !out.contains(s)) out.prepend(s);
    return out;
}

docdb::Map newSiteWeb(const QStringList& types) {
    docdb::Array kinds;
    for (const QString& t : types) kinds.push_back(docdb::Value(t));
    docdb::Map m;
    const docdb::Value none;
    for (const char* k : {"titre", "description", "delai_livraison_defaut", "telephone", "logo", "logo_largeur", "logo_hauteur",
                          "hero_image", "hero_titre", "hero_sous_titre", "footer_texte", "mentions_legales", "cgv",
                          "politique_confidentialite", "politique_retours", "domaine_personnalise", "domaine_statut",
                          "domaine_verification_token"})
        m.insert(QString::fromLatin1(k), none);
    m.insert(QStringLiteral("actif"), false);
    m.insert(QStringLiteral("slug"), QString());
    m.insert(QStringLiteral("couleur_principale"), kSiteWebCouleurDefaut);
    m.insert(QStringLiteral("afficher_prix"), true);
    m.insert(QStringLiteral("afficher_nom_header"), true);
    m.insert(QStringLiteral("mode_commande"), QStringLiteral("whatsapp"));
    m.insert(QStringLiteral("retrait_magasin_actif"), true);
    m.insert(QStringLiteral("livraison_actif"), false);
    m.insert(QStringLiteral("paiement_livraison_actif"), false);
    m.insert(QStringLiteral("commande_sans_paiement_actif"), true);
    m.insert(QStringLiteral("djomy_actif"), false);
    m.insert(W::composerCadeauActif, false);
    m.insert(QStringLiteral("afficher_footer"), true);
    m.insert(QStringLiteral("footer_afficher_nom"), true);
    m.insert(QStringLiteral("footer_afficher_contact"), true);
    m.insert(QStringLiteral("theme_style"), QStringLiteral("aurora"));
    m.insert(QStringLiteral("police"), QString());
    m.insert(QStringLiteral("domaine_dns_records"), docdb::Array{});
    m.insert(W::typesOffre, kinds);
    return m;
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
    for (const QString& k : kTextFields) v.insert(k, form.value(k).toString().trimmed());
    v.insert(K::latitude, form.value(K::latitude).toString());
    v.insert(K::longitude, form.value(K::longitude).toString());
    applyGpsFields(v);
    v.insert(K::delais, form.value(K::delais).toString().trimmed().toLongLong());
    v.insert(K::caisse, form.value(K::caisse).toBool());
    docdb::Array kinds;
    for (const QString& t : types) kinds.push_back(docdb::Value(t));
    if (edited) {
        docdb::Map patch = edited->siteWeb.toJson();
        patch.insert(W::typesOffre, kinds);
        v.insert(K::siteWeb, SiteWebOffreProduits::applyOrderDefaults(patch));
    } else {
        v.insert(K::siteWeb, SiteWebOffreProduits::applyOrderDefaults(newSiteWeb(types)));
    }
    if (pickedLogo) {
        const std::optional<QString> logo = logoText(*pickedLogo);
        if (!logo) return {};
        v.insert(K::logo, *logo);
    }
    return {v};
}

}  // namespace BoutiqueWizardValues
