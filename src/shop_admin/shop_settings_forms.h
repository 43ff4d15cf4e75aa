#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// What each settings sheet of a shop writes, from the values its form holds: plain functions, so
// a test checks every map without a window.
namespace ShopSettingsForms {

// ---- Other settings

struct Switch {
    QString labelKey;
    QString storedKey;
};
// The nine switches in the sheet's order; "immo" last, for those who manage the enterprise.
const std::vector<Switch>& otherSettingsSwitches();
bool storedSwitch(const Boutique& shop, const QString& storedKey);
// A boolean per shown switch ("immo" only when withImmo).
docdb::Map otherSettingsPatch(const QVariantMap& values, bool withImmo);

// ---- Invoice footer and signature

// The longer side of a stored signature, so that the shop document stays small.
inline constexpr int kSignatureMaxSide = 800;
// "titre_gerant", "nom_gerant", "pied_facture", and "signature" (Base64 of a PNG) when a
// picture was picked and could be read; none when the picked bytes are no picture.
std::optional<docdb::Map> invoiceFooterPatch(const QVariantMap& values, const std::optional<QByteArray>& pickedImage);
// The stored signature's picture bytes; none when blank or not Base64 of a picture.
std::optional<QByteArray> signatureBytes(const Boutique& shop);

// ---- Bank

docdb::Map bankPatch(const QVariantMap& values);

// ---- Currency, rates and VAT

// The rate as the field shows it (655, 1250.5) and the VAT fraction as a percent ("18.0").
QString rateText(const docdb::Value& rate);
QString tvaText(double tva);
// A percent text ("18", "7,5") as the stored fraction; none for a text that is no number or
// lies outside 0 to 100.
std::optional<double> tvaFraction(const QString& text);

struct CurrencyForm {
    QString tauxUs, tauxEuro, tva, devise, deviseFournisseur;
};
struct CurrencyPlan {
    docdb::Map map;         // what the shop document takes
    QString tvaError;       // the VAT field's error key; the map is empty then
    bool currencyChanges = false;
    QString newDevise;
};
CurrencyPlan currencyPlan(const Boutique& shop, const CurrencyForm& form);

// ---- Mobile money

struct DjomyForm {
    bool actif = false;
    bool carteActif = false;
    QString clientId, clientSecret;
};
struct DjomyPlan {
    QString errorKey;  // "djomy_credentials_incomplete"; nothing to send then
    QString clientId, clientSecret;  // trimmed, for the back end's callable
    bool clear = false;
    docdb::Map patch;       // the till's write: the switches and the id, never the secret
    docdb::Map localPatch;  // the patch and the marker of a stored secret, for the local copies
};
// secretStored: the shop already holds a secret an id alone may pair with.
DjomyPlan djomyPlan(const DjomyForm& form, bool secretStored);
// The address the shop gives the payment service for its notices.
QString djomyWebhookUrl();

// ---- WhatsApp and SMS

// The Graph API's versioned address the WhatsApp settings keep, on the deployment's Meta host.
QString whatsappApiUrl(const QString& metaGraphHost);
// The sheet's four fields and the API address; a key left empty while one is stored is kept.
docdb::Map whatsappPatch(const QVariantMap& values, bool keyStored, const QString& metaGraphHost);
// The SMS fields; the cargo and dry-cleaning templates only for those shops (empty stays "");
// a token left empty while one is stored is kept.
docdb::Map smsPatch(const Boutique& shop, const QVariantMap& values, bool tokenStored);

}  // namespace ShopSettingsForms
