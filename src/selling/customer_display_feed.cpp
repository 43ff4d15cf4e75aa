/*
 * Passes one shop's cart, thank-you and opening calls on to the shared display services. The cart
 * and thank-you calls catch a standard exception, log it and return normally, so the selling code
 * that called them carries on. Opening is a coroutine and gives its caller whatever the services
 * answer.
 */
#include "selling/customer_display_feed.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcDisplayFeed, "dorvik.selling.display")
}

CustomerDisplayFeed::CustomerDisplayFeed(std::shared_ptr<DisplayServices> displays, Boutique shop)
    : displays_(std::move(displays)), shop_(std::move(shop)) {}

void CustomerDisplayFeed::publishCart(bool venteEnGros, const QList<Panier>& lines, qint64 reduction, qint64 total) const {
    try {
        displays_->publishCart(shop_, venteEnGros, lines, reduction, total);
    } catch (const std::exception& e) {
        qCWarning(lcDisplayFeed) << "cart not shown:" << e.what();
    }
}

void CustomerDisplayFeed::thankYou(qint64 amount, const QString& numero) const {
    try {
        displays_->showThankYou(shop_, amount, numero);
    } catch (const std::exception& e) {
        qCWarning(lcDisplayFeed) << "thank-you not shown:" << e.what();
    }
}

QCoro::Task<std::optional<CustomerDisplayOpenResult>> CustomerDisplayFeed::openOnLaunch() const {
    // The frame holds its own copies: the screen may be gone before the display answers.
    const std::shared_ptr<DisplayServices> displays = displays_;
    // A copy of shop_, not a reference to it, because the feed itself may be destroyed while the
    // coroutine is suspended.
    const Boutique shop = shop_;
    co_return co_await displays->openOnLaunch(shop);
}

void CustomerDisplayFeed::ensureRemoteSync() const { displays_->ensureRemoteSync(shop_); }
