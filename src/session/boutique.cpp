/*
 * Converts a shop between its stored map and the Boutique record, and translates the business type
 * between enum, stored French label and shown text. fromJson reads and checks a map; toMap writes
 * one back, with the secrets for the shop's own document or with markers in their place for a copy
 * embedded elsewhere. embeddedCopy does the same reduction on a raw map without parsing it. The
 * markers let fromJson tell later that a secret exists although its value is not there, so the
 * reading and writing sides must agree on them.
 */
#include "session/boutique.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"

#include <QAnyStringView>
#include <QDebug>

#include <array>
#include <utility>

namespace K = BoutiqueKeys;

namespace {

// These labels are data, not just display text: fromLabel compares them with what is stored, so
// rewording one makes shops saved with the old text lose their type. A new entry needs its key at
// the same index in kTypeLabelKeys and a larger size in both arrays, because shownLabel uses one
// index for the two.
const std::array<std::pair<BoutiqueType, const char*>, 23> kTypeLabels{{
    {BoutiqueType::commerceGenerale, "Commerce générale"},
    {BoutiqueType::restauration, "Restauration"},
    {BoutiqueType::supermarcheEpicerie, "Supermarché & épicerie"},
    {BoutiqueType::boutiqueVetementsMode, "Boutique de vêtements & mode"},
    {BoutiqueType::salonCoiffureEsthetique, "Salon de coiffure & esthétique"},
    {BoutiqueType::pharmacieParapharmacie, "Pharmacie & parapharmacie"},
    {BoutiqueType::boulangeriePatisserie, "Boulangerie & pâtisserie"},
    {BoutiqueType::boucherieCharcuterie, "Boucherie & charcuterie"},
    {BoutiqueType::cafeBar, "Café & bar"},
    {BoutiqueType::hotelHebergement, "Hôtel & hébergement"},
    {BoutiqueType::magasinElectroniqueElectromenager, "Magasin d'électronique & électroménager"},
    {BoutiqueType::librairiePapeterie, "Librairie & papeterie"},
    {BoutiqueType::magasinMeublesDecoration, "Magasin de meubles & décoration"},
    {BoutiqueType::stationService, "Station-service"},
    {BoutiqueType::magasinSportLoisirs, "Magasin de sport & loisirs"},
    {BoutiqueType::automobilePiecesReparation, "Automobile (pièces & réparation)"},
    {BoutiqueType::pressingBlanchisserie, "Pressing & blanchisserie"},
    {BoutiqueType::tabacPresse, "Tabac & presse"},
    {BoutiqueType::magasinJeuxJouets, "Magasin de jeux & jouets"},
    {BoutiqueType::fleuristeJardinerie, "Fleuriste & jardinerie"},
    {BoutiqueType::boutiqueCadeaux, "Boutique de cadeaux"},
    {BoutiqueType::entrepriseLivraison, "Entreprise de livraison"},
    {BoutiqueType::entrepriseCargo, "Entreprise de cargo"},
}};

// The shown label of each type, in the order of kTypeLabels; each French text is the stored one.
const std::array<QString, 23> kTypeLabelKeys{
    trKey("business_type_commerce_generale"),
    trKey("business_type_restauration"),
    trKey("business_type_supermarche_epicerie"),
    trKey("business_type_boutique_vetements_mode"),
    trKey("business_type_salon_coiffure_esthetique"),
    trKey("business_type_pharmacie_parapharmacie"),
    trKey("business_type_boulangerie_patisserie"),
    trKey("business_type_boucherie_charcuterie"),
    trKey("business_type_cafe_bar"),
    trKey("business_type_hotel_hebergement"),
    trKey("business_type_magasin_electronique_electromenager"),
    trKey("business_type_librairie_papeterie"),
    trKey("business_type_magasin_meubles_decoration"),
    trKey("business_type_station_service"),
    trKey("business_type_magasin_sport_loisirs"),
    trKey("business_type_automobile_pieces_reparation"),
    trKey("business_type_pressing_blanchisserie"),
    trKey("business_type_tabac_presse"),
    trKey("business_type_magasin_jeux_jouets"),
    trKey("business_type_fleuriste_jardinerie"),
    trKey("business_type_boutique_cadeaux"),
    trKey("business_type_entreprise_livraison"),
    trKey("business_type_entreprise_cargo"),
};

// A real is kept, an integer widened, anything else read from its text (failing when that is
// not a number).
std::optional<double> readCoordinate(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return std::nullopt;
    if (v.isNumber()) return v.toDouble();
    bool ok = false;
    // A text such as " 9.5 " reads as 9.5. An empty text, or a value with no text form, leaves ok
    // false and is refused with the name of the key, unlike a null, which means no coordinate.
    const double d = records::textForm(v).value_or(QString()).trimmed().toDouble(&ok);
    if (!ok) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return d;
}

// A rate that cannot be parsed becomes the integer 0 instead of failing the shop. The result stays
// a docdb value, so toMap writes back the number in the kind it was held in.
docdb::Value readTaux(const docdb::Map& map, const QString& key) {
    return Money::parseTaux(map.value(key)).value_or(docdb::Value(0));
}

bool isBlank(const std::optional<QString>& t) { return !t || t->trimmed().isEmpty(); }

}  // namespace

// A type missing from the table gives an empty text.
QString BoutiqueTypes::label(BoutiqueType type) {
    for (const auto& [t, l] : kTypeLabels)
        if (t == type) return QString::fromUtf8(l);
    return {};
}

// The match is exact, accents and case included: "Restauration" is found, "restauration" is not.
// An unknown label gives no type rather than a default one.
std::optional<BoutiqueType> BoutiqueTypes::fromLabel(const QString& label) {
    // Compared with the UTF-8 labels in place: no text made per label.
    for (const auto& [t, l] : kTypeLabels)
        if (QAnyStringView::equal(label, QUtf8StringView(l))) return t;
    return std::nullopt;
}

// Goes from the stored label to the translation key at the same index: "Restauration", at index 1,
// is shown through "business_type_restauration". A label outside the table is returned unchanged,
// so a free text still appears on screen.
QString BoutiqueTypes::shownLabel(const QString& stored) {
    for (std::size_t i = 0; i < kTypeLabels.size(); ++i)
        if (QAnyStringView::equal(stored, QUtf8StringView(kTypeLabels[i].second)))
            return AppTranslations::tr(kTypeLabelKeys[i]);
    return stored;
}

// The overload below may add a currency to the map it is given. Working on a copy keeps the
// caller's map untouched, and since the copy is not const the call picks that overload rather than
// this one again.
Boutique Boutique::fromJson(const QString& id, const docdb::Map& map) {
    docdb::Map copy = map;
    return fromJson(id, copy);
}

Boutique Boutique::fromJson(const QString& id, docdb::Map& map) {
    using namespace records;
    // The default goes into the caller's map as well, so the map and the record built from it
    // agree on the currency. Only a missing key is filled here; a key that is present is left as
    // it is.
    if (!map.contains(K::devise)) map.insert(K::devise, BoutiqueDefaults::devise);

    Boutique b;
    b.id = id;
    b.nom = requiredText(map, K::nom);
    b.email = optionalText(map, K::email);
    b.telephone = optionalText(map, K::telephone);
    b.adresse = optionalText(map, K::adresse);
    b.latitude = readCoordinate(map, K::latitude);
    b.longitude = readCoordinate(map, K::longitude);
    // Kept as the raw value with no check of its kind, so toMap can write back what was read.
    if (map.has(K::logo)) b.logo = map.value(K::logo);
    b.caisse = boolOr(map, K::caisse, true);
    std::optional<docdb::Map> entreprise = optionalMap(map, K::entreprise);
    // A shop cannot be read without its company map: this stops the whole read, whereas most
    // fields below fall back to a default or stay empty.
    if (!entreprise) throw RecordError(ErrorKeys::missingField, K::entreprise);
    b.entreprise = std::move(*entreprise);
    b.delais = intOr(map, K::delais, BoutiqueDefaults::delais);
    b.senderName = optionalText(map, K::senderName);
    b.token = optionalText(map, K::token);
    b.sid = optionalText(map, K::sid);
    b.modeleMessageAchat = optionalText(map, K::modeleMessageAchat);
    b.modeleMessageExpedition = optionalText(map, K::modeleMessageExpedition);
    b.modeleMessagePret = optionalText(map, K::modeleMessagePret);
    b.autoSms = boolOr(map, K::autoSms, false);
    b.whatsappApiUrl = optionalText(map, K::whatsappApiUrl);
    b.whatsappApiKey = optionalText(map, K::whatsappApiKey);
    b.whatsappPhoneNumberId = optionalText(map, K::whatsappPhoneNumberId);
    b.modeleMessageWhatsapp = optionalText(map, K::modeleMessageWhatsapp);
    b.autoWhatsapp = boolOr(map, K::autoWhatsapp, false);
    b.tauxEuro = readTaux(map, K::tauxEuro);
    b.tauxUs = readTaux(map, K::tauxUs);
    b.banque = optionalText(map, K::banque);
    b.rib = optionalText(map, K::rib);
    const docdb::Value sections = map.value(K::sections);
    // A missing or null list is accepted, but any other kind refuses the shop, as does a single
    // element that is not a map. Dropping the bad element instead would lose that section the next
    // time the record is written.
    if (!sections.isNull() && !sections.isArray()) throw RecordError(ErrorKeys::invalidField, K::sections);
    for (const docdb::Value& s : sections.toArray()) {
        if (!s.isMap()) throw RecordError(ErrorKeys::invalidField, K::sections);
        b.sections.push_back(Section::fromJson(s.toMap().value(K::id).toString(), s.toMap()));
    }
    b.typeActivite = optionalText(map, K::typeActivite);
    b.piedFacture = optionalText(map, K::piedFacture);
    b.devise = textOr(map, K::devise, BoutiqueDefaults::devise);
    b.deviseFournisseur = optionalText(map, K::deviseFournisseur);
    b.tauxDevises = optionalMap(map, K::tauxDevises);
    b.commission = boolOr(map, K::commission, false);
    const docdb::Value tva = map.value(K::tva);
    b.tva = tva.isNumber() ? tva.toDouble() : 0.0;  // a text, even "18", is not a rate
    b.titreGerant = textOr(map, K::titreGerant, BoutiqueDefaults::titreGerant);
    b.nomGerant = textForm(map.value(K::nomGerant));
    b.signature = optionalText(map, K::signature);
    optionalText(map, K::signatureCommercial);  // checked, not kept
    b.titreCommercial = textOr(map, K::titreCommercial, BoutiqueDefaults::titreCommercial);
    b.transactionStartDate = intOr(map, K::transactionStartDate, BoutiqueDefaults::transactionStartDate);
    b.salleGym = boolOr(map, K::salleGym, false);
    b.immo = boolOr(map, K::immo, false);
    b.factureLibre = boolOr(map, K::factureLibre, false);
    b.codeMarchand = optionalText(map, K::codeMarchand);
    b.djomyActif = boolOr(map, K::djomyActif, false);
    b.djomyClientId = optionalText(map, K::djomyClientId);
    b.djomyClientSecret = optionalText(map, K::djomyClientSecret);
    // Here, unlike in the switches read with a default, the key must hold exactly true.
    b.djomyCarteActif = isExactlyTrue(map, K::djomyCarteActif);
    b.smallPrice = boolOr(map, K::smallPrice, false);
    b.suivreLivraison = boolOr(map, K::suivreLivraison, false);
    b.commandeBrouillon = boolOr(map, K::commandeBrouillon, false);
    b.beneficeSurCredit = boolOr(map, K::beneficeSurCredit, false);
    b.compteClient = boolOr(map, K::compteClient, false);
    b.suivrePeremption = boolOr(map, K::suivrePeremption, false);

    const docdb::Value site = map.value(K::siteWeb);
    // Shops saved before the storefront had its own payment switch take the general one. With
    // "djomyActif" true and no storefront key the value is true; once the storefront key exists it
    // decides alone, even when it is false.
    const bool legacy = map.contains(K::djomyVitrineActif) ? isExactlyTrue(map, K::djomyVitrineActif)
                                                           : isExactlyTrue(map, K::djomyActif);
    try {
        b.siteWeb = SiteWebBoutique::fromJson(site.isMap() ? std::optional<docdb::Map>(site.toMap()) : std::nullopt,
                                              textForm(map.value(K::type)), legacy);
    } catch (const records::RecordError& e) {
        // Another tool's value of the wrong kind must not take the shop off every till.
        qWarning() << "shop" << id << ": storefront settings unreadable at" << e.field() << ", defaults taken";
        // Parsing again with no map makes the defaults still follow the shop's type and the
        // payment switch worked out above. The flag set next records that these settings are not
        // the stored ones.
        b.siteWeb = SiteWebBoutique::fromJson(std::nullopt, textForm(map.value(K::type)), legacy);
        b.siteWebUnreadable_ = true;
    }

    // An embedded copy has no secrets; its marker still says whether the payment secret exists.
    const bool anySecretKey = map.contains(K::djomyClientSecret) || map.contains(K::token) ||
                              map.contains(K::whatsappApiKey);
    // The presence of a key counts, not its value: a null token still marks a full document. With
    // no secret key, a marker shows an embedded copy and gives false. A map with neither, such as
    // a new shop that never had a secret, counts as loaded, so its blank secrets are taken as
    // really absent.
    b.secretsLoaded_ = anySecretKey || (!map.contains(K::djomyClientSecretSet) && !map.contains(K::tokenSet));
    // When the secrets are loaded the value itself answers; otherwise the marker does, and it must
    // be exactly true.
    b.djomySecretSet_ = b.secretsLoaded_ ? !isBlank(b.djomyClientSecret)
                                         : isExactlyTrue(map, K::djomyClientSecretSet);
    // Filled only from a marker. For a shop with its secrets loaded it stays false, which is why
    // toMap goes through smsTokenSet() and not this member.
    b.smsTokenSet_ = !b.secretsLoaded_ && isExactlyTrue(map, K::tokenSet);
    return b;
}

docdb::Map Boutique::toJson(const BoutiqueJsonOptions& options) const { return toMap(options, false); }

// Meant for the shop's own document. The shop must have been read with its secrets, because one
// read from an embedded copy has none to write.
docdb::Map Boutique::toDocumentJson(const BoutiqueJsonOptions& options) const { return toMap(options, true); }

// Both public forms come through here, so a new field is added once. A new secret needs more: it
// must be written only when withSecrets is set, and embeddedCopy has to leave it out as well.
docdb::Map Boutique::toMap(const BoutiqueJsonOptions& options, bool withSecrets) const {
    using records::nullable;
    docdb::Map m;
    m.insert(K::commandeBrouillon, commandeBrouillon);
    m.insert(K::suivreLivraison, suivreLivraison);
    m.insert(K::id, id);
    m.insert(K::smallPrice, smallPrice);
    m.insert(K::nom, nom);
    m.insert(K::codeMarchand, nullable(codeMarchand));
    m.insert(K::djomyActif, djomyActif);
    // Written under its own key, so the next fromJson finds it and no longer falls back to the
    // general switch. Without this line, a storefront payment turned off would come back on
    // whenever "djomyActif" is true.
    m.insert(K::djomyVitrineActif, siteWeb.djomyActif);
    m.insert(K::djomyClientId, nullable(djomyClientId));
    if (withSecrets)
        m.insert(K::djomyClientSecret, nullable(djomyClientSecret));
    else
        m.insert(K::djomyClientSecretSet, djomySecretSet_);
    m.insert(K::djomyCarteActif, djomyCarteActif);
    m.insert(K::entreprise, entreprise);
    m.insert(K::email, nullable(email));
    m.insert(K::telephone, nullable(telephone));
    m.insert(K::adresse, nullable(adresse));
    // An absent coordinate leaves its key out altogether, whereas the optional texts around it
    // always keep theirs.
    if (latitude) m.insert(K::latitude, *latitude);
    if (longitude) m.insert(K::longitude, *longitude);
    // When the options leave out the image, the key stays with a null value. Such a map therefore
    // cannot be told from that of a shop without a logo, and must not replace a full document.
    m.insert(K::logo, options.withLogo ? logo : docdb::Value());
    m.insert(K::signature, options.withSignature ? nullable(signature) : docdb::Value());
    m.insert(K::signatureCommercial, docdb::Value());  // never kept by the record
    m.insert(K::titreCommercial, titreCommercial);
    m.insert(K::caisse, caisse);
    m.insert(K::delais, delais);
    m.insert(K::modeleMessageAchat, nullable(modeleMessageAchat));
    m.insert(K::modeleMessageExpedition, nullable(modeleMessageExpedition));
    m.insert(K::modeleMessagePret, nullable(modeleMessagePret));
    m.insert(K::senderName, nullable(senderName));
    m.insert(K::sid, nullable(sid));
    // The embedded copy says whether the SMS account has its token, so a sync from a held copy
    // still publishes "sms_actif" right.
    if (withSecrets)
        m.insert(K::token, nullable(token));
    else
        m.insert(K::tokenSet, smsTokenSet());
    m.insert(K::autoSms, autoSms);
    m.insert(K::whatsappApiUrl, nullable(whatsappApiUrl));
    // This secret has no marker: an embedded copy does not say whether the key was set.
    if (withSecrets) m.insert(K::whatsappApiKey, nullable(whatsappApiKey));
    m.insert(K::whatsappPhoneNumberId, nullable(whatsappPhoneNumberId));
    m.insert(K::modeleMessageWhatsapp, nullable(modeleMessageWhatsapp));
    m.insert(K::autoWhatsapp, autoWhatsapp);
    m.insert(K::tauxEuro, tauxEuro);
    m.insert(K::tauxUs, tauxUs);
    m.insert(K::banque, nullable(banque));
    m.insert(K::rib, nullable(rib));
    docdb::Array sectionMaps;
    // The sections are written in the order of the list, so a read followed by a write keeps their
    // order.
    for (const Section& s : sections) sectionMaps.push_back(docdb::Value(s.toJson()));
    m.insert(K::sections, docdb::Value(std::move(sectionMaps)));
    m.insert(K::typeActivite, nullable(typeActivite));
    m.insert(K::piedFacture, nullable(piedFacture));
    m.insert(K::devise, devise);
    m.insert(K::deviseFournisseur, nullable(deviseFournisseur));
    m.insert(K::tauxDevises, tauxDevises ? docdb::Value(*tauxDevises) : docdb::Value());
    m.insert(K::commission, commission);
    m.insert(K::tva, tva);
    m.insert(K::titreGerant, titreGerant);
    // A name made only of spaces counts as absent and its key is left out; any other is written as
    // held, outer spaces included.
    if (!isBlank(nomGerant)) m.insert(K::nomGerant, *nomGerant);
    m.insert(K::transactionStartDate, transactionStartDate);
    m.insert(K::salleGym, salleGym);
    m.insert(K::immo, immo);
    m.insert(K::factureLibre, factureLibre);
    m.insert(K::beneficeSurCredit, beneficeSurCredit);
    m.insert(K::compteClient, compteClient);
    m.insert(K::suivrePeremption, suivrePeremption);
    m.insert(K::siteWeb, siteWeb.toJson());
    return m;
}

// Works key by key on the raw map, so fields that Boutique does not know are carried over and a
// shop that fromJson would refuse can still be copied. The source map is not changed.
docdb::Map Boutique::embeddedCopy(const docdb::Map& shopMap) {
    const QStringList secrets = K::secrets();
    docdb::Map m;
    for (const auto& [key, value] : shopMap) {
        if (key == K::djomyClientSecret) {
            // A marker is written only when the source has the key, and tells whether its text is
            // blank: "abc" gives true, "  " gives false. The value itself is not copied.
            m.insert(K::djomyClientSecretSet, !isBlank(records::textForm(value)));
        } else if (key == K::token) {
            m.insert(K::tokenSet, !isBlank(records::textForm(value)));
        } else if (key == K::sections && value.isArray()) {
            // Each section carries a copy of its shop, which a raw document may hold whole.
            docdb::Array cleaned;
            for (const docdb::Value& s : value.toArray()) {
                if (s.isMap() && s.toMap().value(K::sectionBoutique).isMap()) {
                    // The section is copied, then its shop is replaced by a reduced one through
                    // the same function, so secrets nested deeper are handled too. Each call works
                    // on a smaller map, so the recursion ends. Sections without a shop map pass
                    // through as they are.
                    docdb::Map section = s.toMap();
                    section.insert(K::sectionBoutique, embeddedCopy(section.value(K::sectionBoutique).toMap()));
                    cleaned.push_back(docdb::Value(std::move(section)));
                } else {
                    cleaned.push_back(s);
                }
            }
            // Other keys, including a "sections" value that is not a list, fall to the branch
            // below, which copies everything not named in the list of secrets.
            m.insert(key, docdb::Value(std::move(cleaned)));
        } else if (!secrets.contains(key)) {
            m.insert(key, value);
        }
    }
    return m;
}

// Worked out from the stored label at each call, so it follows a change of typeActivite at once. A
// missing label and an unknown one both give no type.
std::optional<BoutiqueType> Boutique::boutiqueType() const {
    return typeActivite ? BoutiqueTypes::fromLabel(*typeActivite) : std::nullopt;
}

// An empty optional equals no enum value, so a shop without a known type answers false here and in
// isHospitality.
bool Boutique::isRestaurant() const { return boutiqueType() == BoutiqueType::restauration; }

bool Boutique::isHospitality() const {
    const auto t = boutiqueType();
    return t == BoutiqueType::restauration || t == BoutiqueType::cafeBar;
}

// The supplier currency falls back to the shop's own when it is absent or empty: with devise "EUR"
// and an empty deviseFournisseur the result is "EUR". Nothing is stored, so a later change of
// devise is followed.
QString Boutique::deviseFournisseurEffective() const {
    return (deviseFournisseur && !deviseFournisseur->isEmpty()) ? *deviseFournisseur : devise;
}

bool Boutique::djomyCredentialsReady() const {
    const bool idSet = !isBlank(djomyClientId);
    const bool secretSet = secretsLoaded_ ? !isBlank(djomyClientSecret) : djomySecretSet_;
    return idSet == secretSet;
}
