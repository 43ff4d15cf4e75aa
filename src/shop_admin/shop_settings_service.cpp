/*
 * Saves a shop's settings: the session user's right is checked, the patch is written, then the
 * device's copies are changed and shopChanged is emitted. The saves are coroutines that reach the
 * local half only after the awaited write has ended, so a write that throws leaves the local
 * copies as they were. Standard exceptions caught in a save come back as an error key in its
 * outcome. Writing and applying go through writer_ and local_, which a caller may replace. The
 * services are held by reference and must outlive this object.
 */
#include "shop_admin/shop_settings_service.h"

#include "errors/error.h"
#include "session/callable_functions.h"
#include "session/local_session.h"
#include "session/session_services.h"
#include "session/session_user_source.h"
#include "session/site_web_persist.h"
#include "session/storefront_payment_secrets_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShopSettings, "dorvik.shop_admin.settings")

namespace K = BoutiqueKeys;

namespace {
const QString kSettingsRefused = QStringLiteral("action_not_permitted");
const QString kFailed = QStringLiteral("shop_update_failed");
const QString kCurrencyFailed = QStringLiteral("currency_change_error");

// Picks the closest reason: a callable's own message, then an application error's translation key,
// then the general key. A callable error without a message gets the general key at once and does
// not reach the second test.
QString reasonOf(const std::exception& e) {
    if (const auto* c = dynamic_cast<const CallableError*>(&e)) return c->message().isEmpty() ? kFailed : c->message();
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e); d && !d->translationKey().isEmpty())
        return d->translationKey();
    return kFailed;
}
}  // namespace

ShopSettingsService::ShopSettingsService(const SessionServices& sessionServices, const SessionUserSource& session,
                                         CallableFunctions& callable, CurrencyChangeArchiver& archive, Writer writer,
                                         LocalApply local, QObject* parent)
    : QObject(parent), sessionServices_(sessionServices), session_(session), callable_(callable), archive_(archive), writer_(std::move(writer)),
      local_(std::move(local)) {
    // An empty std::function tests as false, so the default is set only when the caller gave none.
    // The lambda is a coroutine that reaches this object through its capture, so the object must
    // stay alive until the write ends.
    if (!writer_)
        writer_ = [this](Boutique shop, docdb::Map patch) -> QCoro::Task<void> {
            QCoro::Task<void> update = shop.update(sessionServices_, std::move(patch));
            co_await update;
        };
    if (!local_)
        local_ = [this](const Boutique& shop, const docdb::Map& patch) {
            return LocalSession::applyLocalBoutiqueUpdate(sessionServices_.store, shop, patch);
        };
}

bool ShopSettingsService::mayEdit() const {
    const auto user = session_.user();
    // Without a session user the answer is no, and the rights are not asked.
    return user && user->can(UserAction::ajouterModifierPointDeVente, session_.roles());
}

bool ShopSettingsService::mayManageEntreprise() const {
    const auto user = session_.user();
    return user && user->canManageEntreprise();
}

bool ShopSettingsService::mayManageStorefront() const {
    const auto user = session_.user();
    return user && user->can(UserAction::gererSiteVitrine, session_.roles());
}

const QStringList& ShopSettingsService::invoiceSettingsKeys() {
    // saveInvoiceSettings tests patches against this list, so a key added here becomes writable
    // with the real-estate documents right alone.
    static const QStringList keys = {K::titreGerant, K::nomGerant, K::piedFacture, K::signature};
    return keys;
}

bool ShopSettingsService::mayEditInvoiceSettings() const {
    const auto user = session_.user();
    return mayEdit() || (user && user->can(UserAction::genererDocumentsImmobiliers, session_.roles()));
}

// Empty means allowed; otherwise the error key to hand back.
std::optional<QString> ShopSettingsService::refusal() const {
    if (mayEdit()) return std::nullopt;
    return kSettingsRefused;
}

Boutique ShopSettingsService::applyLocal(const Boutique& shop, const docdb::Map& patch) {
    // The merged shop is both emitted and returned, so listeners and the caller get the same
    // values.
    Boutique merged = local_(shop, patch);
    emit shopChanged(merged);
    return merged;
}

QCoro::Task<ShopSettingsService::Outcome> ShopSettingsService::save(Boutique shop, docdb::Map patch) {
    Outcome out;
    if (const auto why = refusal()) {
        out.errorKey = *why;
        co_return out;
    }
    // Removed before the write, so the document and the local copies take the same reduced patch.
    if (!mayManageEntreprise()) patch.remove(K::immo);
    try {
        // The writer takes its arguments by value, so shop and patch are still whole for
        // applyLocal afterwards.
        QCoro::Task<void> write = writer_(shop, patch);
        co_await write;
        out.shop = applyLocal(shop, patch);
        out.ok = true;
    } catch (const std::exception& e) {
        qCWarning(lcShopSettings) << "shop" << shop.id << "not saved:" << e.what();
        // The error's text goes to the log only; the caller gets the general key, where the
        // storefront and mobile-money saves use reasonOf.
        out.errorKey = kFailed;
    }
    co_return out;
}

QCoro::Task<ShopSettingsService::Outcome> ShopSettingsService::saveInvoiceSettings(Boutique shop, docdb::Map patch) {
    bool invoiceOnly = true;
    const QStringList keys = patch.keys();
    // One other key is enough to change the path: a patch with the footer and the currency goes to
    // save and needs the shop-settings right. An empty patch counts as invoice only.
    for (const QString& key : keys) invoiceOnly = invoiceOnly && invoiceSettingsKeys().contains(key);
    if (!invoiceOnly) {
        QCoro::Task<Outcome> common = save(std::move(shop), std::move(patch));
        co_return co_await common;
    }
    Outcome out;
    if (!mayEditInvoiceSettings()) {
        out.errorKey = kSettingsRefused;
        co_return out;
    }
    try {
        QCoro::Task<void> write = writer_(shop, patch);
        co_await write;
        out.shop = applyLocal(shop, patch);
        out.ok = true;
    } catch (const std::exception& e) {
        qCWarning(lcShopSettings) << "invoice settings of shop" << shop.id << "not saved:" << e.what();
        out.errorKey = kFailed;
    }
    co_return out;
}

QCoro::Task<ShopSettingsService::SiteWebOutcome> ShopSettingsService::saveSiteWeb(Boutique shop, docdb::Map siteWebPatch,
                                                                                  docdb::Map fallback, docdb::Map shopFields) {
    SiteWebOutcome out;
    if (!mayManageStorefront()) {
        out.outcome.errorKey = QStringLiteral("access_denied");
        co_return out;
    }
    try {
        QCoro::Task<docdb::Map> merging = SiteWebPersist::mergeBoutiquePatch(sessionServices_.db, sessionServices_.guard, shop.id,
                                                                           shop.typeActivite, std::move(fallback), std::move(siteWebPatch));
        // Set as soon as the merge is done, so a filled siteWeb does not prove a write; ok does.
        out.siteWeb = co_await merging;
        // The field takes the whole merged map, not just the sheet's patch, so settings the sheet
        // did not touch are carried along.
        docdb::Map patch{{K::siteWeb, out.siteWeb}};
        for (const auto& [key, value] : shopFields) patch.insert(key, value);
        QCoro::Task<void> write = writer_(shop, patch);
        co_await write;
        out.outcome.shop = applyLocal(shop, patch);
        out.outcome.ok = true;
    } catch (const std::exception& e) {
        qCWarning(lcShopSettings) << "storefront of shop" << shop.id << "not saved:" << e.what();
        out.outcome.errorKey = reasonOf(e);
        out.outcome.errorText = QString::fromUtf8(e.what());
    }
    co_return out;
}

QCoro::Task<ShopSettingsService::Outcome> ShopSettingsService::saveDjomy(Boutique shop, ShopSettingsForms::DjomyForm form,
                                                                         bool secretStored) {
    Outcome out;
    if (const auto why = refusal()) {
        out.errorKey = *why;
        co_return out;
    }
    const ShopSettingsForms::DjomyPlan plan = ShopSettingsForms::djomyPlan(form, secretStored);
    // An incomplete pair stops here, before the back end is called or anything is written.
    if (!plan.errorKey.isEmpty()) {
        out.errorKey = plan.errorKey;
        co_return out;
    }
    try {
        // The secret goes to the back end alone; the till writes only the switches and the id.
        QCoro::Task<void> secrets =
            StorefrontPaymentSecretsService::saveDjomySecrets(callable_, shop.id, plan.clientId, plan.clientSecret);
        // Awaited before the till's write: if the back end refuses the pair, the exception skips
        // that write and the document does not take an id whose secret was turned down.
        co_await secrets;
        QCoro::Task<void> write = writer_(shop, plan.patch);
        co_await write;
        // localPatch and not patch: it adds the marker that tells the device's copies whether a
        // secret is stored.
        out.shop = applyLocal(shop, plan.localPatch);
        out.ok = true;
    } catch (const std::exception& e) {
        // Not the error's text in the log: a refusal may quote the request.
        qCWarning(lcShopSettings) << "mobile-money settings of shop" << shop.id << "not saved";
        out.errorKey = reasonOf(e);
    }
    co_return out;
}

QCoro::Task<CurrencyArchiveSummary> ShopSettingsService::previewCurrencyChange(Boutique shop) {
    // There is no outcome to hold an error here, so exceptions reach the caller.
    QCoro::Task<CurrencyArchiveSummary> preview = archive_.preview(std::move(shop));
    co_return co_await preview;
}

QCoro::Task<ShopSettingsService::Outcome> ShopSettingsService::applyCurrencyChange(Boutique shop, docdb::Map map, QString newDevise,
                                                                                   CurrencyChangeArchiver::Progress progress) {
    Outcome out;
    if (const auto why = refusal()) {
        out.errorKey = *why;
        co_return out;
    }
    try {
        // writer_ is not used, as the archiver applies the map to the shop's document itself. The
        // shop passed must still be the one from before the change, since its devise is given as
        // the old currency.
        QCoro::Task<QString> archiving =
            archive_.archiveAndApplyBoutiqueUpdate(shop.devise, shop, map, newDevise, std::move(progress), std::nullopt);
        co_await archiving;
        out.shop = applyLocal(shop, map);
        out.ok = true;
    } catch (const std::exception& e) {
        qCWarning(lcShopSettings) << "currency of shop" << shop.id << "not changed:" << e.what();
        out.errorKey = reasonOf(e);
        // Only the general key is swapped for the currency's own; a more exact reason stays.
        if (out.errorKey == kFailed) out.errorKey = kCurrencyFailed;
        // The job's own text (French, as "last_error" keeps it) for the progress dialog.
        const auto* d = dynamic_cast<const dorvik::Error*>(&e);
        // The detail is used only when the error carries the currency key and a detail that is not
        // empty; otherwise the exception's own text is.
        out.errorText = d && d->translationKey() == kCurrencyFailed && !d->detail().isEmpty() ? d->detail() : QString::fromUtf8(e.what());
    }
    co_return out;
}
