/*
 * Drives the sheet that picks products, edits a caption and posts both as a carousel. start()
 * comes first: it fills the product list, makes the first selection and then listens to the shop's
 * settings, which decide whether a post is allowed. Changes of selection and step are told with
 * changed(), refusals with failed(). publish() checks the slides and the page, then hands copies
 * to the static runPublish(), which can finish after the sheet has closed or the object is gone.
 */
#include "meta/facebook_carousel_composer_state.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/write_guard_service.h"
#include "meta/facebook_carousel_service.h"
#include "meta/meta_product_card.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_share_service.h"

#include <QDebug>

FacebookCarouselComposerState::FacebookCarouselComposerState(Services services, Args args, QObject* parent)
    : QObject(parent), services_(std::move(services)), args_(std::move(args)) {}

FacebookCarouselComposerState::~FacebookCarouselComposerState() { watch_.remove(); }

QCoro::Task<void> FacebookCarouselComposerState::start() {
    if (args_.products) {
        products_ = *args_.products;
    } else {
        loading_ = true;
        emit changed();
        // The object may be deleted while the read is pending; the pointer then turns null and no
        // member is touched.
        QPointer<FacebookCarouselComposerState> self(this);
        QList<Produit> loaded;
        try {
            auto reading = services_.carousel.loadPublishedProducts(args_.shop);
            loaded = co_await reading;
        } catch (const std::exception& e) {
            qWarning() << "carousel products:" << WriteGuardService::errorText(e);
        }
        // Stopping here on a closed sheet also keeps follow() from subscribing again after close()
        // has removed the watch.
        if (!self || closed_) co_return;
        products_.assign(loaded.begin(), loaded.end());
        loading_ = false;
    }
    // A shop without id has nothing to post to: the sheet stays empty.
    if (args_.shop.id.isEmpty()) {
        emit changed();
        co_return;
    }
    ensureInit();
    follow();
    emit changed();
}

// Runs once, so a later call cannot overwrite a message or selection the user has edited. Picks
// that are repeated, or absent from the eligible products, are dropped, and the picks stop at 10.
void FacebookCarouselComposerState::ensureInit() {
    if (initialised_) return;
    initialised_ = true;
    message_ = FacebookCarouselService::buildCaption(args_.shop, QString());
    const std::vector<Produit> eligible = eligibleProducts();
    for (const QString& id : args_.initialSelection) {
        if (selected_.size() >= FacebookCarouselService::kMaxSlides) break;
        if (selected_.contains(id)) continue;
        const bool known = std::any_of(eligible.begin(), eligible.end(), [&](const Produit& p) { return p.id == id; });
        if (known) selected_.push_back(id);
    }
    // autoSelect() clears before it fills: with one valid pick and five eligible products, 1 is
    // below 2, so the selection becomes all five.
    if (selected_.size() < FacebookCarouselService::kMinSlides) autoSelect();
}

void FacebookCarouselComposerState::follow() {
    QPointer<FacebookCarouselComposerState> self(this);
    watch_ = services_.settings.watch(
        args_.shop.id,
        [self](const SocialCommerceSettings& s) {
            // The callback holds a guarded pointer rather than this, so a late delivery finds null
            // instead of a dead object.
            if (!self) return;
            self->settings_ = s;
            emit self->changed();
        },
        [](const QString& error) { qWarning() << "carousel settings:" << error; });
}

std::vector<Produit> FacebookCarouselComposerState::eligibleProducts() const {
    std::vector<Produit> out;
    for (const Produit& p : products_)
        if (!MetaProductCard::usableImage(p.image).isEmpty()) out.push_back(p);
    return out;
}

// Walks the products rather than selected_, which is in tap order: tapping C then A in a list A,
// B, C gives A, C. An id repeated in the list is returned once.
QStringList FacebookCarouselComposerState::selectedIds() const {
    QStringList out;
    for (const Produit& p : eligibleProducts())
        if (selected_.contains(p.id) && !out.contains(p.id)) out << p.id;
    return out;
}

void FacebookCarouselComposerState::autoSelect() {
    selected_.clear();
    for (const Produit& p : eligibleProducts()) {
        if (selected_.size() >= FacebookCarouselService::kMaxSlides) break;
        if (!selected_.contains(p.id)) selected_.push_back(p.id);
    }
    emit changed();
}

void FacebookCarouselComposerState::toggle(const QString& id) {
    // removeAll() returns how many entries it took out, so a count above 0 means the product was
    // selected and this tap deselects it. That path has no limit check, so a full selection can
    // still be reduced.
    if (selected_.removeAll(id) > 0) {
        emit changed();
        return;
    }
    if (selected_.size() < FacebookCarouselService::kMaxSlides) {
        selected_.push_back(id);
        emit changed();
        return;
    }
    // With 10 selected, an eleventh id leaves the selection as it was, so changed() is not
    // emitted.
    emit failed(FacebookCarouselService::validationMessage(QStringLiteral("social_facebook_carousel_max_products")), T("error"));
}

// The online price wins when the product has one; otherwise the ordinary sale price is shown.
QString FacebookCarouselComposerState::tilePrice(const Produit& product) const {
    return Money::moneyFormat(docdb::Value(product.prixVenteEnLigne.value_or(product.prixVente)), args_.shop.devise);
}

QString FacebookCarouselComposerState::counterText() const {
    return trParams(trKey("social_facebook_carousel_select"),
                    {{QStringLiteral("count"), QString::number(selectedCount())},
                     {QStringLiteral("max"), QString::number(FacebookCarouselService::kMaxSlides)}});
}

// step_ counts from 0 and the text from 1: step_ 0 reads as 1 of 3, step_ 2 as 3 of 3.
QString FacebookCarouselComposerState::stepText() const {
    return trParams(trKey("social_facebook_carousel_guided_step"),
                    {{QStringLiteral("current"), QString::number(step_ + 1)}, {QStringLiteral("total"), QString::number(kSteps)}});
}

// Step 0 needs at least 2 selected products and step 1 lets the user through. Step 2 is the last
// and returns false, which is what keeps next() from moving step_ past the end.
bool FacebookCarouselComposerState::canContinue() const {
    if (step_ == 0) return selectedCount() >= FacebookCarouselService::kMinSlides;
    return step_ == 1;
}

void FacebookCarouselComposerState::next() {
    if (!canContinue()) return;
    ++step_;
    emit changed();
}

void FacebookCarouselComposerState::back() {
    if (!canGoBack()) return;
    --step_;
    emit changed();
}

QString FacebookCarouselComposerState::summaryMessage() const {
    const QString m = message_.trimmed();
    return m.isEmpty() ? T("social_facebook_carousel_message_hint") : m;
}

bool FacebookCarouselComposerState::canPublishViaOAuth() const { return FacebookCarouselService::canPublishViaOAuth(settings_); }

QString FacebookCarouselComposerState::warningKey() const {
    // The page is tested first because canPublishViaOAuth() is also false without a page id; in
    // the other order a missing page would be reported as a missing token.
    if (pageId().value_or(QString()).trimmed().isEmpty()) return QStringLiteral("social_facebook_carousel_sheet_page_missing");
    if (!canPublishViaOAuth()) return QStringLiteral("social_facebook_carousel_token_required");
    return QString();
}

bool FacebookCarouselComposerState::canPublish() const {
    // The trim matters: a page id made of spaces passes canPublishViaOAuth(), which tests for
    // emptiness without trimming, and is stopped here.
    return !publishing_ && canPublishViaOAuth() && !pageId().value_or(QString()).trimmed().isEmpty();
}

std::vector<FacebookCarouselSlide> FacebookCarouselComposerState::selectedSlides() const {
    QList<Produit> chosen;
    for (const Produit& p : eligibleProducts())
        if (selected_.contains(p.id)) chosen.push_back(p);
    return services_.carousel.buildSlides(args_.shop, chosen);
}

// Returns true once it has emitted the refusal, so callers just stop. 1 gives the minimum message,
// 11 the maximum, and 2 to 10 pass silently.
bool FacebookCarouselComposerState::countRefused(int count) {
    if (count < FacebookCarouselService::kMinSlides) {
        emit failed(FacebookCarouselService::validationMessage(QStringLiteral("social_facebook_carousel_min_products")), T("error"));
        return true;
    }
    if (count > FacebookCarouselService::kMaxSlides) {
        emit failed(FacebookCarouselService::validationMessage(QStringLiteral("social_facebook_carousel_max_products")), T("error"));
        return true;
    }
    return false;
}

std::optional<std::vector<FacebookCarouselSlide>> FacebookCarouselComposerState::preview() {
    std::vector<FacebookCarouselSlide> slides = selectedSlides();
    // Counts the built slides, not the selected ids, since buildSlides() leaves out products
    // without a usable picture.
    if (countRefused(int(slides.size()))) return std::nullopt;
    return slides;
}

QCoro::Task<void> FacebookCarouselComposerState::shareCaption() {
    if (!services_.share) co_return;
    auto sharing = services_.share->shareText(args_.shop, QStringLiteral("facebook"),
                                              FacebookCarouselService::buildCaption(args_.shop, message_));
    co_await sharing;
}

QCoro::Task<void> FacebookCarouselComposerState::publish() {
    // Nothing is awaited between this test and setting publishing_, so a second tap during a post
    // returns here and cannot send the carousel twice.
    if (publishing_) co_return;
    std::vector<FacebookCarouselSlide> slides = selectedSlides();
    if (countRefused(int(slides.size()))) co_return;
    const QString page = pageId().value_or(QString()).trimmed();
    if (page.isEmpty()) {
        emit failed(T("social_facebook_carousel_page_required"), T("error"));
        co_return;
    }
    publishing_ = true;
    emit changed();
    // The post outlives the sheet: everything it needs after the answer is its own copy.
    auto running = runPublish(QPointer<FacebookCarouselComposerState>(this), services_.carousel, services_.wait, args_.onPublished,
                              args_.shop, message_, page, std::move(slides));
    co_await running;
}

// Being static, it reaches the state through self alone, which must be tested again after each
// co_await. The other arguments are held by value in the coroutine, except carousel, a reference
// whose service must outlive the post.
QCoro::Task<void> FacebookCarouselComposerState::runPublish(QPointer<FacebookCarouselComposerState> self, FacebookCarouselService& carousel,
                                                            std::function<void(bool)> wait, std::function<void()> onPublished,
                                                            Boutique shop, QString message, QString pageId,
                                                            std::vector<FacebookCarouselSlide> slides) {
    if (wait) wait(true);
    FacebookCarouselResult result;
    QString thrown;
    bool threw = false;
    try {
        auto posting = carousel.publishToPage(shop, message, pageId, std::move(slides));
        result = co_await posting;
    } catch (const std::exception& e) {
        threw = true;
        thrown = WriteGuardService::errorText(e);
    }
    if (wait) wait(false);
    // A sheet that was closed but not deleted still gets publishing_ reset, but no message.
    const bool shown = self && !self->closed_;
    if (self) {
        self->publishing_ = false;
        emit self->changed();
    }
    if (threw) {
        if (shown) emit self->failed(T("social_facebook_carousel_publish_failed") + QLatin1Char('\n') + thrown, T("error"));
        co_return;
    }
    if (!result.ok) {
        if (!shown) co_return;
        QString text = FacebookCarouselService::formatResultMessage(result);
        if (result.rawError) text += QLatin1Char('\n') + *result.rawError;
        emit self->failed(text, T("error"));
        co_return;
    }
    // Recorded however the sheet went: the page's last post time is the shop's, not the sheet's.
    try {
        auto recording = carousel.recordPublishSuccess(shop.id, pageId);
        co_await recording;
    } catch (const std::exception& e) {
        qWarning() << "carousel record:" << WriteGuardService::errorText(e);
    }
    if (onPublished) onPublished();
    // Tested again because the recording was awaited and onPublished() is outside code that may
    // have closed the sheet.
    if (!self || self->closed_) co_return;
    emit self->finished();
    emit self->succeeded(FacebookCarouselService::formatResultMessage(result), T("success"));
}

// Leaves a running post alone: runPublish() reads closed_ to stay silent.
void FacebookCarouselComposerState::close() {
    closed_ = true;
    watch_.remove();
}
