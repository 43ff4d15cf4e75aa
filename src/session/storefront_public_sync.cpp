#include "session/storefront_public_sync.h"

#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "foundation/record_fields.h"
#include "session/boutique.h"

namespace K = BoutiqueKeys;

QStringList StorefrontPublicSync::triggerKeys() {
    return {K::siteWeb,          K::nom,           K::telephone,       K::adresse,
            K::latitude,         K::longitude,     K::devise,          K::djomyActif,
            K::djomyVitrineActif, K::djomyCarteActif, K::djomyClientId, K::djomyClientSecret,
            K::suivreLivraison,  K::sid,           K::token,           K::senderName};
}

namespace {

QString trimmed(const docdb::Value& v) { return records::textForm(v).value_or(QString()).trimmed(); }
docdb::Value trimmedOrNull(const docdb::Value& v) {
    const QString t = trimmed(v);
    return t.isEmpty() ? docdb::Value() : docdb::Value(t);
}
docdb::Value textOrNull(const std::optional<QString>& t) { return t ? docdb::Value(*t) : docdb::Value(); }

// The storefront settings the outside storefront shows, as the shop holds them.
const char* const kSiteValues[] = {"titre", "description", "couleur_principale", "logo", "logo_largeur", "logo_hauteur",
                                   "hero_image", "hero_titre", "hero_sous_titre", "vitrine_copy"};
const char* const kSiteLegal[] = {"mentions_legales", "cgv", "politique_confidentialite", "politique_retours",
                                  "theme_style", "police"};

}  // namespace

std::optional<docdb::Map> StorefrontPublicSync::publicDocument(const Boutique& shop) {
    const docdb::Map site = shop.siteWeb.toJson();
    const QString slug = trimmed(site.value(QStringLiteral("slug"))).toLower();
    const QString entrepriseId = records::textForm(shop.entreprise.value(K::id)).value_or(QString());
    if (shop.id.isEmpty() || !shop.siteWeb.actif() || slug.isEmpty() || entrepriseId.isEmpty()) return std::nullopt;
    const auto on = [&](const char* key) { return records::isExactlyTrue(site, QString::fromLatin1(key)); };
    const auto held = [&](const char* key) { return site.value(QString::fromLatin1(key)); };
    docdb::Map m;
    m.insert(QStringLiteral("boutique_id"), shop.id);
    m.insert(QStringLiteral("entreprise_id"), entrepriseId);
    m.insert(QStringLiteral("slug"), slug);
    m.insert(QStringLiteral("actif"), true);
    const QString titre = trimmed(held("titre"));
    m.insert(K::nom, titre.isEmpty() ? shop.nom.trimmed() : titre);
    const docdb::Value phone = trimmedOrNull(held("telephone"));
    m.insert(K::telephone, phone.isNull() ? trimmedOrNull(textOrNull(shop.telephone)) : phone);
    m.insert(K::adresse, textOrNull(shop.adresse));
    if (shop.latitude) m.insert(K::latitude, *shop.latitude);
    if (shop.longitude) m.insert(K::longitude, *shop.longitude);
    m.insert(K::devise, shop.devise);
    for (const char* key : kSiteValues) m.insert(QString::fromLatin1(key), held(key));
    for (const char* key : {"afficher_prix", "afficher_nom_header", "afficher_footer"}) m.insert(QString::fromLatin1(key), on(key));
    m.insert(QStringLiteral("footer_texte"), trimmedOrNull(held("footer_texte")));
    for (const char* key : {"footer_afficher_nom", "footer_afficher_contact"}) m.insert(QString::fromLatin1(key), on(key));
    for (const char* key : kSiteLegal) m.insert(QString::fromLatin1(key), held(key));
    const QString domain = trimmed(held("domaine_personnalise")).toLower();
    m.insert(QStringLiteral("domaine_personnalise"), domain.isEmpty() ? docdb::Value() : docdb::Value(domain));
    m.insert(QStringLiteral("domaine_statut"), held("domaine_statut"));
    const bool djomy = shop.djomyVitrineConfigured();
    m.insert(K::djomyActif, djomy);
    m.insert(K::djomyCarteActif, djomy && shop.djomyCarteActif);
    const auto filled = [](const std::optional<QString>& t) { return t && !t->trimmed().isEmpty(); };
    m.insert(QStringLiteral("sms_actif"), filled(shop.senderName) && filled(shop.sid) && shop.smsTokenSet());
    m.insert(QStringLiteral("retrait_magasin_actif"), on("retrait_magasin_actif"));
    m.insert(QStringLiteral("livraison_actif"), on("livraison_actif") && shop.suivreLivraison);
    m.insert(QStringLiteral("delai_livraison_defaut"), trimmedOrNull(held("delai_livraison_defaut")));
    m.insert(QStringLiteral("paiement_livraison_actif"), on("paiement_livraison_actif") && shop.suivreLivraison);
    m.insert(QStringLiteral("commande_sans_paiement_actif"), on("commande_sans_paiement_actif"));
    m.insert(QStringLiteral("composer_cadeau_actif"), shop.siteWeb.composerCadeauActif());
    if (filled(shop.typeActivite)) m.insert(QStringLiteral("boutique_type"), shop.typeActivite->trimmed());
    docdb::Array kinds;
    for (const QString& k : shop.siteWeb.typesOffre()) kinds.push_back(docdb::Value(k));
    m.insert(QStringLiteral("types_offre"), docdb::Value(std::move(kinds)));
    m.insert(QStringLiteral("updated_at"), docdb::FieldValue::serverTimestamp());
    return m;
}

bool StorefrontPublicSync::touchesPublicCopy(const docdb::Map& patch) {
    for (const QString& k : triggerKeys())
        if (patch.contains(k)) return true;
    return false;
}

QCoro::Task<void> StorefrontPublicSync::applyBoutiquePatch(docdb::Database db, WriteGuardService& guard, Boutique shop,
                                                           docdb::Map patch) {
    if (!touchesPublicCopy(patch)) co_return;
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(guard, Boutique::find(db, shop.id));
    docdb::Map merged = snap.exists() ? snap.data() : shop.toJson();
    for (const QString& k : triggerKeys()) {
        const docdb::Value* v = patch.find(k);
        if (!v) continue;
        if (k == K::siteWeb && v->isMap()) {
            docdb::Map site = merged.value(K::siteWeb).toMap();
            for (const auto& [sk, sv] : v->toMap()) site.insert(sk, sv);
            merged.insert(K::siteWeb, site);
        } else {
            merged.insert(k, *v);
        }
    }
    const Boutique current = Boutique::fromJson(shop.id, merged);
    const QString held = records::textForm(shop.entreprise.value(K::id)).value_or(QString());
    if (held.isEmpty() || records::textForm(current.entreprise.value(K::id)).value_or(QString()) != held) co_return;
    const auto doc = db.collection(K::publicCollection).doc(shop.id);
    // Replaced whole, so that nothing an earlier copy held stays published.
    if (const std::optional<docdb::Map> publicDoc = publicDocument(current))
        guardedSet(guard, doc, *publicDoc);
    else
        guardedDelete(guard, doc);
}

QCoro::Task<void> StorefrontPublicSync::remove(docdb::Database db, WriteGuardService& guard, QString boutiqueId) {
    guardedDelete(guard, db.collection(K::publicCollection).doc(boutiqueId));
    co_return;
}
