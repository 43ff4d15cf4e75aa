/*
 * Loads the hub's data in coroutines and keeps the results for the sections to read. loadInitial()
 * brings the status and the unshared products, then calls ensureSectionData(), which fetches what
 * the section needs and does not have yet; selectSection() goes through the same method. Two
 * counters protect the stored results: statusSeq_ lets the latest status load alone store its
 * answer, and generation_ drops lists requested before a refresh. The object can be destroyed
 * during a wait, so a coroutine that uses members afterwards checks a QPointer first.
 */
#include "social/presence_en_ligne_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "social/social_hub_data.h"

#include <QPointer>

#include <exception>

namespace {
void socialHubLogFailure(const char* what, std::exception_ptr error) {
    try {
        // Rethrowing is how the message inside an exception_ptr is reached. A null pointer throws
        // nothing and so logs nothing.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("social hub: %s failed: %s", what, e.what());
    } catch (...) {
        qWarning("social hub: %s failed", what);
    }
}
}  // namespace

PresenceEnLignePageState::PresenceEnLignePageState(SocialHubData& data, Boutique shop, std::optional<SocialHubSection> initial,
                                                   QObject* parent)
    : QObject(parent), data_(data), shop_(std::move(shop)), section_(initial.value_or(SocialHubSection::overview)) {}

void PresenceEnLignePageState::start() { runInBackground(loadInitial(), logBackgroundFailure(QStringLiteral("social hub start"))); }

QCoro::Task<void> PresenceEnLignePageState::loadInitial() {
    QPointer<PresenceEnLignePageState> self(this);
    // Taken before the first wait. If a second call starts meanwhile, this one holds 1 while
    // statusSeq_ is 2, and it leaves the status and loading_ to the newer call.
    const quint64 seq = ++statusSeq_;
    loading_ = true;
    emit changed();
    // Both reads start before either is awaited, and both are awaited whatever the other does.
    auto statusLoad = data_.loadStatus(shop_);
    auto unsharedLoad = data_.unsharedPublishedProducts(shop_);
    std::optional<SocialPresenceStatus> status;
    std::optional<std::vector<Produit>> unshared;
    std::exception_ptr failure;
    try {
        status = co_await statusLoad;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        unshared = co_await unsharedLoad;
    } catch (...) {
        // When both reads fail, the first failure is the one logged.
        if (!failure) failure = std::current_exception();
    }
    if (!self) co_return;
    // A reload started meanwhile owns the flag and the status.
    if (seq == statusSeq_) {
        // The status and the unshared list are replaced together or both kept, so the count never
        // disagrees with the list it was taken from.
        if (!failure && status && unshared) {
            status_ = status->withUnsharedCount(int(unshared->size()));
            unshared_ = std::move(*unshared);
        } else {
            socialHubLogFailure("the status load", failure);
        }
        loading_ = false;
        emit changed();
    }
    // The section's own data does not hang on the status: offline, the count fails while the
    // lists can still be read.
    auto sectionLoad = ensureSectionData(section_);
    co_await sectionLoad;
}

// Lowering the flags makes both lists due again, and the raised generation makes loads still in
// flight drop their answers. published_ and promotions_ keep their content meanwhile. The names
// have no loaded flag: an empty productNames_ is what makes them due.
QCoro::Task<void> PresenceEnLignePageState::refreshAll() {
    ++generation_;
    productsLoaded_ = false;
    promotionsLoaded_ = false;
    productsRunning_.reset();
    promotionsRunning_.reset();
    productNames_.clear();
    auto reload = loadInitial();
    co_await reload;
}

void PresenceEnLignePageState::selectSection(SocialHubSection section) {
    if (section == section_) return;
    section_ = section;
    emit sectionChanged();
    runInBackground(ensureSectionData(section), logBackgroundFailure(QStringLiteral("social hub section data")));
}

// Works out what the section lacks, starts it, then waits for it. Once share has loaded both
// lists, calendar needs the same two and returns at once without a signal; analytics needs the
// product names alone.
QCoro::Task<void> PresenceEnLignePageState::ensureSectionData(SocialHubSection section) {
    using S = SocialHubSection;
    const bool needsProducts = section == S::share || section == S::calendar;
    const bool needsPromotions = section == S::share || section == S::campaigns || section == S::calendar;
    const bool needsNames = section == S::analytics;
    const int gen = generation_;
    // productsRunning_ holds the generation of the load in flight. With gen at 4, a 4 there means
    // the load is already under way, while a 3 or no value lets a new one start.
    const bool loadProducts = needsProducts && !productsLoaded_ && productsRunning_ != gen;
    const bool loadPromotions = needsPromotions && !promotionsLoaded_ && promotionsRunning_ != gen;
    const bool loadNames = needsNames && productNames_.isEmpty();
    if (!loadProducts && !loadPromotions && !loadNames) co_return;

    QPointer<PresenceEnLignePageState> self(this);
    sectionLoading_ = true;
    emit changed();
    if (loadProducts || loadPromotions) {
        // Either load may be unneeded, hence the optionals. Both are started before the first wait
        // so that the two reads overlap.
        std::optional<QCoro::Task<std::vector<Produit>>> productsLoad;
        std::optional<QCoro::Task<std::vector<SocialPromotion>>> promotionsLoad;
        if (loadProducts) {
            // Marked before the load starts, so a call arriving during the wait does not start it
            // again.
            productsRunning_ = gen;
            productsLoad.emplace(data_.publishedProducts(shop_));
        }
        if (loadPromotions) {
            promotionsRunning_ = gen;
            promotionsLoad.emplace(data_.promotions(shop_));
        }
        if (productsLoad) {
            // Each load has its own try block: when the products fail, the promotions are still
            // awaited and stored.
            try {
                std::vector<Produit> list = co_await *productsLoad;
                if (!self) co_return;
                // An answer from an older generation is dropped and the flag stays down, so the
                // list remains due.
                if (gen == generation_) {
                    published_ = std::move(list);
                    productsLoaded_ = true;
                }
            } catch (...) {
                socialHubLogFailure("the published products load", std::current_exception());
            }
            if (!self) co_return;
            // Cleared after a failure as well, so that a later visit can try again. A mark set by
            // a newer generation is left alone.
            if (productsRunning_ == gen) productsRunning_.reset();
        }
        if (promotionsLoad) {
            try {
                std::vector<SocialPromotion> list = co_await *promotionsLoad;
                if (!self) co_return;
                if (gen == generation_) {
                    promotions_ = std::move(list);
                    promotionsLoaded_ = true;
                }
            } catch (...) {
                socialHubLogFailure("the promotions load", std::current_exception());
            }
            if (!self) co_return;
            if (promotionsRunning_ == gen) promotionsRunning_.reset();
        }
    } else {
        // The names are needed by analytics alone, which needs neither list, so this branch never
        // competes with the one above.
        auto naming = loadProductNames();
        co_await naming;
        if (!self) co_return;
    }
    sectionLoading_ = false;
    emit changed();
}

// A failure, or an answer with no names, leaves productNames_ empty, and the next visit to
// analytics asks again.
QCoro::Task<void> PresenceEnLignePageState::loadProductNames() {
    if (shop_.id.isEmpty()) co_return;
    QPointer<PresenceEnLignePageState> self(this);
    const int gen = generation_;
    try {
        auto naming = data_.productNames(shop_);
        QHash<QString, QString> names = co_await naming;
        if (!self || gen != generation_) co_return;
        productNames_ = std::move(names);
    } catch (...) {
        socialHubLogFailure("the product names load", std::current_exception());
    }
}

// A failed share is logged and not passed on to the caller; the reload takes place either way.
QCoro::Task<void> PresenceEnLignePageState::shareShop(QString source) {
    QPointer<PresenceEnLignePageState> self(this);
    try {
        auto sharing = data_.shareShopLink(shop_, source);
        co_await sharing;
    } catch (...) {
        socialHubLogFailure("sharing the shop", std::current_exception());
    }
    if (!self) co_return;
    // The checklist's "shop shared" step follows.
    auto reload = loadInitial();
    co_await reload;
}

QCoro::Task<void> PresenceEnLignePageState::exportCatalog() {
    QPointer<PresenceEnLignePageState> self(this);
    if (!productsLoaded_) {
        // The share section is named because it needs the published products. Promotions not yet
        // loaded come along with them.
        auto loadingProducts = ensureSectionData(SocialHubSection::share);
        co_await loadingProducts;
        if (!self) co_return;
    }
    auto exporting = exportLoadedCatalog();
    co_await exporting;
}

QCoro::Task<void> PresenceEnLignePageState::exportLoadedCatalog() {
    // Having nothing to export is told to the user through failed(), whereas an error in the
    // export itself is just logged.
    if (published_.empty()) {
        emit failed(trKey("error"), trKey("social_catalog_empty"));
        co_return;
    }
    try {
        auto sharing = data_.shareCatalog(shop_, published_);
        co_await sharing;
    } catch (...) {
        socialHubLogFailure("the catalogue export", std::current_exception());
    }
}

QString PresenceEnLignePageState::checklistLabelKey(const QString& id) {
    if (id == SocialChecklistIds::siteActive) return trKey("social_checklist_site_active");
    if (id == SocialChecklistIds::productsPublished) return trKey("social_checklist_products_published");
    if (id == SocialChecklistIds::instagramReady) return trKey("social_checklist_instagram_ready");
    if (id == SocialChecklistIds::shopShared) return trKey("social_checklist_shop_shared");
    if (id == SocialChecklistIds::productShared) return trKey("social_checklist_product_shared");
    // A step without a label here shows its id.
    return id;
}

double PresenceEnLignePageState::progressOf(const SocialPresenceStatus& status) {
    // Without steps the division would be 0.0 / 0.0, which is not a number. Three steps done out
    // of five give 0.6.
    if (status.checklist.empty()) return 0;
    return double(status.completedSteps()) / double(status.checklist.size());
}

const std::vector<PresenceEnLignePageState::QuickActionTile>& PresenceEnLignePageState::firstQuickActions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<QuickActionTile> tiles{
        {QuickAction::shareInstagram, trKey("social_share_shop_instagram"), QStringLiteral("photo_camera")},
        {QuickAction::copyLink, trKey("social_copy_shop_link"), QStringLiteral("content_copy")},
        {QuickAction::showQr, trKey("social_show_shop_qr"), QStringLiteral("qr_code")},
        {QuickAction::publishProducts, trKey("storefront_publish_products"), QStringLiteral("cloud_upload")},
    };
    return tiles;
}

std::vector<PresenceEnLignePageState::QuickActionTile> PresenceEnLignePageState::offeredFirstQuickActions() const {
    std::vector<QuickActionTile> out;
    for (const QuickActionTile& t : firstQuickActions()) {
        // Publishing products needs no address, so without one the row shrinks from four tiles to
        // that one.
        const bool sharesAddress = t.action == QuickAction::shareInstagram || t.action == QuickAction::copyLink || t.action == QuickAction::showQr;
        if (!sharesAddress || hasAddress()) out.push_back(t);
    }
    return out;
}

const std::vector<PresenceEnLignePageState::QuickActionTile>& PresenceEnLignePageState::secondQuickActions() {
    static const std::vector<QuickActionTile> tiles{
        {QuickAction::siteSettings, trKey("public_website_settings"), QStringLiteral("storefront")},
        {QuickAction::shareSection, trKey("social_hub_menu_share"), QStringLiteral("share")},
        {QuickAction::exportCatalog, trKey("social_export_catalog"), QStringLiteral("picture_as_pdf")},
    };
    return tiles;
}

// A width of 520 gives two columns, 519 gives one.
int PresenceEnLignePageState::quickActionColumns(int width) { return width >= 520 ? 2 : 1; }

// In two columns a tile 320 wide is 100 high; in a single column one 450 wide is 100 high.
double PresenceEnLignePageState::quickActionAspect(int columns) { return columns >= 2 ? 3.2 : 4.5; }
