/*
 * Runs each way of sharing a product through run(), which waits for the action, then calls
 * onShared and asks for the panel to close. The Instagram post adds the blocking wait and the
 * outcome messages around the service call. Since the panel can go away during a wait, each
 * resumption checks that it is still there before it touches a member.
 */
#include "meta/product_share_panel_state.h"

#include "foundation/app_translations.h"
#include "meta/meta_instagram_service.h"
#include "meta/meta_product_card.h"
#include "social/social_pdf_services.h"
#include "social/social_share_service.h"

ProductSharePanelState::ProductSharePanelState(Services services, Args args, QObject* parent)
    : QObject(parent), services_(std::move(services)), args_(std::move(args)) {}

QString ProductSharePanelState::priceText() const { return SocialShareService::publicPriceText(args_.shop, args_.product); }

// A colour text that QColor cannot read, an empty one included, falls back to a fixed green.
QColor ProductSharePanelState::accent() const {
    const QColor c(args_.shop.siteWeb.couleurPrincipale);
    return c.isValid() ? c : QColor(0x00, 0x66, 0x33);
}

bool ProductSharePanelState::hasPublicImage() const { return !MetaProductCard::usableImage(args_.product.image).isEmpty(); }

QCoro::Task<void> ProductSharePanelState::run(QCoro::Task<void> action) {
    QPointer<ProductSharePanelState> self(this);
    co_await action;
    // self is tested before closed_, which is a member and cannot be read once the object is gone.
    // A throwing action leaves at the co_await above and never gets here.
    if (!self || closed_) co_return;
    if (args_.onShared) args_.onShared();
    emit closeRequested();
}

bool ProductSharePanelState::offersLink() const { return services_.share.hasPublicAddress(args_.shop); }

QCoro::Task<void> ProductSharePanelState::copyLink() {
    auto running = run(services_.share.shareProductLink(args_.shop, args_.product));
    co_await running;
}

QCoro::Task<void> ProductSharePanelState::shareCard() {
    auto running = run(services_.cards.shareProductCard(args_.shop, args_.product));
    co_await running;
}

QCoro::Task<void> ProductSharePanelState::publishToInstagram() {
    auto running = run(instagramPost());
    co_await running;
}

QCoro::Task<void> ProductSharePanelState::instagramPost() {
    QPointer<ProductSharePanelState> self(this);
    // A copy of the callback, as the panel may be deleted during the post and the wait must still
    // be taken down.
    std::function<void(bool)> wait = services_.wait;
    if (wait) wait(true);
    InstagramPublishResult result;
    try {
        auto posting = services_.instagram.publishProduct(args_.shop, args_.product);
        result = co_await posting;
    } catch (...) {
        // The wait is lifted before the error goes on; otherwise the window would stay blocked.
        if (wait) wait(false);
        throw;
    }
    if (wait) wait(false);
    if (!self || closed_) co_return;
    if (result.ok) {
        emit succeeded(trParams(result.messageKey, result.params), T("success"));
        co_return;
    }
    // Without an account the person is sent to the Meta set-up, not shown the bare outcome.
    QString text = result.messageKey == QLatin1String("meta_instagram_not_connected") ? T("meta_instagram_share_not_connected")
                                                                                       : trParams(result.messageKey, result.params);
    // The raw error follows the translated text on a line of its own.
    if (result.rawError) text += QLatin1Char('\n') + *result.rawError;
    emit failed(text, T("error"));
}

void ProductSharePanelState::openFacebookCarousel() {
    emit closeRequested();
    // Only this product's id is passed, so the composer starts with one choice; without a composer
    // callback the panel just closes.
    if (services_.openComposer)
        services_.openComposer(args_.publishedProducts, QStringList{args_.product.id}, args_.onShared);
}
