#pragma once

#include "docdb/value.h"
#include "session/boutique.h"
#include "shop_admin/currency_change_archiver.h"
#include "shop_admin/shop_settings_forms.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CallableFunctions;
class SessionUserSource;
struct SessionServices;

// The one way a shop's settings are saved: the session user's right checked here (no sheet can
// forget it), the sheet's patch written to the shop's document, the device's copies of the shop
// following at once, and shopChanged for the pages that show it.
class ShopSettingsService : public QObject {
    Q_OBJECT
public:
    // How a patch reaches the shop's document and the device's copies; the record's own update
    // and the local session's unless a test gives others.
    using Writer = std::function<QCoro::Task<void>(Boutique shop, docdb::Map patch)>;
    using LocalApply = std::function<Boutique(const Boutique& shop, const docdb::Map& patch)>;

    // sessionServices: what the shop's writes and the session's local shop copies go through.
    ShopSettingsService(const SessionServices& sessionServices, const SessionUserSource& session, CallableFunctions& callable,
                        CurrencyChangeArchiver& archive, Writer writer = {}, LocalApply local = {}, QObject* parent = nullptr);

    const SessionServices& sessionServices() const { return sessionServices_; }

    struct Outcome {
        bool ok = false;
        std::optional<Boutique> shop;  // the merged shop, when saved
        QString errorKey;              // a translation key, or a message as the back end gave it
        QString errorText;             // a currency change's failure as its archive keeps it
    };

    bool mayEdit() const;
    bool mayManageEntreprise() const;
    // The storefront's settings, theme and pictures are the storefront managers' own.
    bool mayManageStorefront() const;
    // The invoice's signatory, footer and stamp, which the real-estate managers set too.
    static const QStringList& invoiceSettingsKeys();
    bool mayEditInvoiceSettings() const;

    // The common save: right, patch ("immo" dropped for whoever cannot manage the enterprise),
    // document, local copies, shopChanged. A failure writes nothing and says why.
    QCoro::Task<Outcome> save(Boutique shop, docdb::Map patch);
    // A save of the invoice keys alone, asking the shop-settings right or the real-estate
    // documents' one; a patch holding any other key is the common save.
    QCoro::Task<Outcome> saveInvoiceSettings(Boutique shop, docdb::Map patch);
    // The local half of a save: the device's copies of the shop, and shopChanged.
    Boutique applyLocal(const Boutique& shop, const docdb::Map& patch);

    // The storefront settings' save: asks gererSiteVitrine ("access_denied" otherwise), merges
    // siteWebPatch over the stored "site_web" read fresh (fallback when it cannot be read), writes
    // it with shopFields beside it, and follows on the device. siteWeb: the map written.
    struct SiteWebOutcome {
        Outcome outcome;
        docdb::Map siteWeb;
    };
    QCoro::Task<SiteWebOutcome> saveSiteWeb(Boutique shop, docdb::Map siteWebPatch, docdb::Map fallback, docdb::Map shopFields = {});

    // The mobile-money sheet: the pair through the back end's callable first, then the till's
    // write of the switches and the id. secretStored: the shop holds a secret already.
    QCoro::Task<Outcome> saveDjomy(Boutique shop, ShopSettingsForms::DjomyForm form, bool secretStored);

    // A change of the shop's currency, past the warning: the archive writes the shop itself.
    QCoro::Task<CurrencyArchiveSummary> previewCurrencyChange(Boutique shop);
    QCoro::Task<Outcome> applyCurrencyChange(Boutique shop, docdb::Map map, QString newDevise,
                                             CurrencyChangeArchiver::Progress progress = {});

    CurrencyChangeArchiver& archive() const { return archive_; }

signals:
    void shopChanged(const Boutique& shop);

private:
    std::optional<QString> refusal() const;
    const SessionServices& sessionServices_;
    const SessionUserSource& session_;
    CallableFunctions& callable_;
    CurrencyChangeArchiver& archive_;
    Writer writer_;
    LocalApply local_;
};
