/*
 * Turns the values held by the settings forms into the maps a shop's document takes, and some
 * stored values back into the text or bytes the sheets show. The functions write nothing
 * themselves: a caller passes form values in, gets a patch or a plan back and hands it on to be
 * saved. Input that cannot be used comes back as an empty optional or as an error key in the plan,
 * to be checked before the map is used. For secrets the caller also says whether one is already
 * stored, so that a blank field can be told from a removal.
 */
#include "shop_admin/shop_settings_forms.h"

#include "foundation/money.h"
#include "foundation/picture_preparation.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "sale/paiement_page_rules.h"
#include "session/api_service.h"

#include <cmath>

namespace K = BoutiqueKeys;

namespace ShopSettingsForms {

namespace {
// A missing key reads as an empty string, so the patches below write "" for it instead of failing.
QString text(const QVariantMap& values, const QString& key) { return values.value(key).toString(); }

// The rate a field's text gives: the lenient reading of rates, 0 for what it cannot read.
docdb::Value rateOf(const QString& fieldText) {
    const std::optional<docdb::Value> v = Money::parseTaux(docdb::Value(fieldText));
    return v && v->isNumber() ? *v : docdb::Value(0);
}

bool positive(const docdb::Value& v) { return v.isNumber() && v.toDouble() > 0; }
}  // namespace

// Built on the first call and kept, so the reference stays valid. otherSettingsPatch loops over
// this list, so a switch added here is written at once, but storedSwitch needs its own line for it
// or it will read as off.
const std::vector<Switch>& otherSettingsSwitches() {
    static const std::vector<Switch> list = {
        {QStringLiteral("enable_cashier_commission"), K::commission},
        {QStringLiteral("track_order_delivery"), K::suivreLivraison},
        {QStringLiteral("accept_draft_orders"), K::commandeBrouillon},
        {QStringLiteral("enable_free_invoice"), K::factureLibre},
        {QStringLiteral("allow_price_reduction"), K::smallPrice},
        {QStringLiteral("benefice_sur_credit_label"), K::beneficeSurCredit},
        {QStringLiteral("enable_compte_client"), K::compteClient},
        {QStringLiteral("enable_expiry_tracking"), K::suivrePeremption},
        {QStringLiteral("enable_immo_management"), K::immo},
    };
    return list;
}

bool storedSwitch(const Boutique& shop, const QString& key) {
    if (key == K::commission) return shop.commission;
    if (key == K::suivreLivraison) return shop.suivreLivraison;
    if (key == K::commandeBrouillon) return shop.commandeBrouillon;
    if (key == K::factureLibre) return shop.factureLibre;
    if (key == K::smallPrice) return shop.smallPrice;
    if (key == K::beneficeSurCredit) return shop.beneficeSurCredit;
    if (key == K::compteClient) return shop.compteClient;
    if (key == K::suivrePeremption) return shop.suivrePeremption;
    if (key == K::immo) return shop.immo;
    return false;
}

docdb::Map otherSettingsPatch(const QVariantMap& values, bool withImmo) {
    docdb::Map m;
    for (const Switch& s : otherSettingsSwitches()) {
        // Leaving the key out is not the same as writing false: the patch then says nothing about
        // this setting.
        if (s.storedKey == K::immo && !withImmo) continue;
        // A switch absent from the values is written as false.
        m.insert(s.storedKey, values.value(s.storedKey).toBool());
    }
    return m;
}

std::optional<docdb::Map> invoiceFooterPatch(const QVariantMap& values, const std::optional<QByteArray>& pickedImage) {
    docdb::Map m;
    m.insert(K::titreGerant, text(values, K::titreGerant).trimmed());
    m.insert(K::nomGerant, text(values, K::nomGerant).trimmed());
    // Not trimmed, unlike the two fields above, so spaces and line breaks stay as typed.
    m.insert(K::piedFacture, text(values, K::piedFacture));
    // With no picture picked the signature key is left out. With an unreadable one the whole patch
    // is given up, texts included, so nothing is half saved.
    if (pickedImage) {
        const std::optional<QByteArray> png = PicturePreparation::boundedPng(*pickedImage, kSignatureMaxSide);
        if (!png) return std::nullopt;
        m.insert(K::signature, QString::fromLatin1(png->toBase64()));
    }
    return m;
}

std::optional<QByteArray> signatureBytes(const Boutique& shop) {
    const QString stored = shop.signature.value_or(QString()).trimmed();
    if (stored.isEmpty()) return std::nullopt;
    // Without the abort option Qt skips invalid characters and returns whatever bytes remain.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The scaled PNG is only a test that the bytes are a picture; the stored bytes are what is
    // returned.
    if (!decoded || decoded.decoded.isEmpty() || !PicturePreparation::boundedPng(decoded.decoded, kSignatureMaxSide))
        return std::nullopt;
    return decoded.decoded;
}

docdb::Map bankPatch(const QVariantMap& values) {
    docdb::Map m;
    m.insert(K::banque, text(values, K::banque).trimmed());
    m.insert(K::rib, text(values, K::rib).trimmed());
    return m;
}

QString rateText(const docdb::Value& rate) { return rate.isNumber() ? Money::formatTaux(rate.toDouble()) : QStringLiteral("0"); }

QString tvaText(double tva) { return PaiementPageRules::tauxPercentDocument(tva); }

std::optional<double> tvaFraction(const QString& fieldText) {
    const std::optional<docdb::Value> v = Money::parseTaux(docdb::Value(fieldText));
    if (!v || !v->isNumber()) return std::nullopt;
    const double percent = v->toDouble();
    // The finite test is needed because NaN compares false with both bounds and would pass them.
    if (!std::isfinite(percent) || percent < 0 || percent > 100) return std::nullopt;
    // Rounded as the checkout reads it back, so "7,5" is 0.075 and not 0.07500000000000001.
    return std::round(percent / 100.0 * 1e8) / 1e8;
}

CurrencyPlan currencyPlan(const Boutique& shop, const CurrencyForm& form) {
    CurrencyPlan plan;
    // The VAT is checked before anything is inserted, which keeps the map empty on an error. An
    // unreadable rate does not stop the plan; it becomes 0.
    const std::optional<double> tva = tvaFraction(form.tva);
    if (!tva) {
        plan.tvaError = QStringLiteral("vat_invalid");
        return plan;
    }
    const docdb::Value usd = rateOf(form.tauxUs);
    const docdb::Value eur = rateOf(form.tauxEuro);
    plan.map.insert(K::tauxUs, usd);
    plan.map.insert(K::tauxEuro, eur);
    plan.map.insert(K::tva, *tva);
    // An empty choice means the shop's present currency, so currencyChanges stays false.
    plan.newDevise = form.devise.isEmpty() ? shop.devise : form.devise;
    plan.map.insert(K::devise, plan.newDevise);
    plan.map.insert(K::deviseFournisseur, form.deviseFournisseur.isEmpty() ? shop.deviseFournisseurEffective()
                                                                           : form.deviseFournisseur);
    // A rate of 0 leaves an earlier entry of the display rates as it was.
    docdb::Map rates = shop.tauxDevises.value_or(docdb::Map{});
    // With stored display rates USD 600 and EUR 655, a form giving 610 and 0 leaves USD 610 and
    // EUR 655 here, while the euro rate's own field above takes the 0.
    if (positive(usd)) rates.insert(QStringLiteral("USD"), usd);
    if (positive(eur)) rates.insert(QStringLiteral("EUR"), eur);
    if (!rates.isEmpty()) plan.map.insert(K::tauxDevises, rates);
    plan.currencyChanges = plan.newDevise != shop.devise;
    return plan;
}

DjomyPlan djomyPlan(const DjomyForm& form, bool secretStored) {
    DjomyPlan plan;
    plan.clientId = form.clientId.trimmed();
    plan.clientSecret = form.clientSecret.trimmed();
    plan.clear = plan.clientId.isEmpty() && plan.clientSecret.isEmpty();
    // Both fields empty is a removal. An id needs a secret, typed now or already stored; a secret
    // without an id is refused even when one is stored.
    const bool pairs = plan.clear || (!plan.clientId.isEmpty() && (!plan.clientSecret.isEmpty() || secretStored));
    if (!pairs) {
        plan.errorKey = QStringLiteral("djomy_credentials_incomplete");
        return plan;
    }
    plan.patch.insert(K::djomyActif, form.actif);
    plan.patch.insert(K::djomyCarteActif, form.carteActif);
    plan.patch.insert(K::djomyClientId, plan.clear ? docdb::Value() : docdb::Value(plan.clientId));
    // Copied before the marker is added, so the marker reaches the local copies and not the patch
    // for the document. It is true for an id sent alone too, since the stored secret then stays.
    plan.localPatch = plan.patch;
    plan.localPatch.insert(K::djomyClientSecretSet, !plan.clear);
    return plan;
}

QString djomyWebhookUrl() { return ApiService::urlFor(QStringLiteral("djomy-webhook")); }

// Trailing slashes go first, so "host//" gives "host/v18.0" and not a doubled slash.
QString whatsappApiUrl(const QString& metaGraphHost) {
    QString host = metaGraphHost.trimmed();
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return host + QStringLiteral("/v18.0");
}

docdb::Map whatsappPatch(const QVariantMap& values, bool keyStored, const QString& metaGraphHost) {
    docdb::Map m;
    m.insert(K::modeleMessageWhatsapp, text(values, K::modeleMessageWhatsapp));
    const QString key = text(values, K::whatsappApiKey).trimmed();
    // A typed key replaces the old one, a blank one with a key stored is left out of the patch,
    // and a blank one with none stored is written as "".
    if (!key.isEmpty() || !keyStored) m.insert(K::whatsappApiKey, key);
    m.insert(K::whatsappPhoneNumberId, text(values, K::whatsappPhoneNumberId).trimmed());
    m.insert(K::autoWhatsapp, values.value(K::autoWhatsapp).toBool());
    m.insert(K::whatsappApiUrl, whatsappApiUrl(metaGraphHost));
    return m;
}

docdb::Map smsPatch(const Boutique& shop, const QVariantMap& values, bool tokenStored) {
    docdb::Map m;
    m.insert(K::modeleMessageAchat, text(values, K::modeleMessageAchat));
    // For other kinds of shop the template's key is left out, not written empty.
    if (BoutiqueCargo::isCargoBoutique(shop)) m.insert(K::modeleMessageExpedition, text(values, K::modeleMessageExpedition));
    if (BoutiquePressing::isPressingBoutique(shop)) m.insert(K::modeleMessagePret, text(values, K::modeleMessagePret));
    m.insert(K::senderName, text(values, K::senderName).trimmed());
    m.insert(K::sid, text(values, K::sid).trimmed());
    const QString token = text(values, K::token).trimmed();
    // The same three cases as the WhatsApp key.
    if (!token.isEmpty() || !tokenStored) m.insert(K::token, token);
    m.insert(K::autoSms, values.value(K::autoSms).toBool());
    return m;
}

}  // namespace ShopSettingsForms
