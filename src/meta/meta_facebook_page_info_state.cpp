/*
 * Drives the page information sheet: a refresh starts one background load, which asks the page
 * service for the page and leaves either a page or an error text behind. changed() is emitted
 * before the wait, for the spinner, and again after it, for the outcome. The followers, likes and
 * row texts are worked out on demand from the stored page. Links take a separate path that checks
 * the address, then hands it to the browser.
 */
#include "meta/meta_facebook_page_info_state.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "meta/meta_facebook_page_info_result.h"
#include "meta/meta_facebook_page_service.h"
#include "platform/browser_launcher.h"

#include <QLocale>
#include <QUrl>

MetaFacebookPageInfoState::MetaFacebookPageInfoState(MetaFacebookPageService& service, platform::BrowserLauncher& browser, Boutique shop,
                                                     QObject* parent)
    : QObject(parent), service_(service), browser_(browser), shop_(std::move(shop)) {}

void MetaFacebookPageInfoState::refresh() {
    // running_ is the guard rather than loading_, which starts out true for the first frame:
    // testing loading_ here would keep the first fetch from ever starting.
    if (running_) return;
    runInBackground(load(QPointer<MetaFacebookPageInfoState>(this)), logBackgroundFailure(QStringLiteral("meta.page_info")));
}

// Static, with the object held by a QPointer, because the coroutine can outlive the sheet: a
// destroyed object then reads as null, where a member coroutine would be left with a dangling
// this.
QCoro::Task<void> MetaFacebookPageInfoState::load(QPointer<MetaFacebookPageInfoState> self) {
    if (!self) co_return;
    self->running_ = true;
    self->loading_ = true;
    self->error_.reset();
    emit self->changed();
    MetaFacebookPageInfoResult result;
    std::optional<QString> readFailure;
    try {
        auto fetching = self->service_.fetchPageInfo(self->shop_);
        result = co_await fetching;
    } catch (const std::exception& e) {
        // The settings could not be read: said in the sheet rather than a spinner for ever.
        const auto* own = dynamic_cast<const dorvik::Error*>(&e);
        // A known translation key gives its text; any other error gives an empty string, which the
        // blank test below drops, so only the general message shows.
        readFailure = own && AppTranslations::contains(AppTranslations::locale(), own->translationKey())
                          ? AppTranslations::tr(own->translationKey())
                          : QString();
        result = MetaFacebookPageInfoResult::refused(QStringLiteral("meta_facebook_page_info_failed"), readFailure);
    }
    // The object may have been destroyed during the wait, so it is tested again before a member is
    // touched.
    if (!self) co_return;
    self->running_ = false;
    self->loading_ = false;
    if (result.ok && result.info) {
        self->info_ = std::move(result.info);
    } else {
        // A failed refresh also drops the page of an earlier success, so a page and an error are
        // never held together.
        self->info_.reset();
        QString text = AppTranslations::tr(result.messageKey);
        const QString detail = result.detail.value_or(QString()).trimmed();
        if (!detail.isEmpty()) text += QLatin1Char('\n') + detail;
        self->error_ = text;
    }
    emit self->changed();
}

bool MetaFacebookPageInfoState::isOpenableUrl(const std::optional<QString>& url) {
    if (!url) return false;
    const QString text = url->trimmed();
    if (text.isEmpty()) return false;
    const QUrl u(text, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

bool MetaFacebookPageInfoState::openUrl(const std::optional<QString>& url) {
    // An address that fails the check returns quietly; openFailed is kept for links that were
    // handed to the browser.
    if (!isOpenableUrl(url)) return false;
    try {
        if (browser_.open(QUrl(url->trimmed(), QUrl::StrictMode))) return true;
    } catch (const std::exception&) {
        // The desktop had no application for it: told like a refusal.
    }
    emit openFailed();
    return false;
}

QString MetaFacebookPageInfoState::formatCount(qint64 n) {
    // 1'540 gives 1.54 and shows as "1.5k". The unit is chosen before rounding, which is why
    // 999'999 becomes "1000.0k" and not "1.0M".
    if (n >= 1'000'000) return QString::number(double(n) / 1'000'000.0, 'f', 1) + QLatin1Char('M');
    if (n >= 1'000) return QString::number(double(n) / 1'000.0, 'f', 1) + QLatin1Char('k');
    return QString::number(n);
}

QString MetaFacebookPageInfoState::countText(const std::optional<qint64>& n) { return n ? formatCount(*n) : QStringLiteral("—"); }

QString MetaFacebookPageInfoState::followersText() const {
    if (!info_) return countText(std::nullopt);
    // The likes stand in when the follower count is missing; a follower count of 0 is present and
    // shows as 0.
    return countText(info_->followersCount ? info_->followersCount : info_->fanCount);
}

QString MetaFacebookPageInfoState::likesText() const { return countText(info_ ? info_->fanCount : std::nullopt); }

QString MetaFacebookPageInfoState::recentText() const { return QString::number(info_ ? qint64(info_->posts.size()) : 0); }

std::vector<MetaFacebookPageInfoState::DetailRow> MetaFacebookPageInfoState::detailRows() const {
    std::vector<DetailRow> rows;
    if (!info_) return rows;
    const auto present = [](const std::optional<QString>& v) { return v && !v->trimmed().isEmpty(); };
    rows.push_back({QStringLiteral("meta_facebook_page_info_id"), info_->id});
    if (present(info_->category)) rows.push_back({QStringLiteral("meta_facebook_page_info_category"), *info_->category});
    if (present(info_->username)) rows.push_back({QStringLiteral("meta_facebook_page_info_username"), QLatin1Char('@') + *info_->username});
    if (present(info_->website)) rows.push_back({QStringLiteral("meta_facebook_page_info_website"), *info_->website, true});
    return rows;
}

QString MetaFacebookPageInfoState::postText(const MetaFacebookPagePost& post) {
    const QString m = post.message.value_or(QString()).trimmed();
    return m.isEmpty() ? AppTranslations::tr(QStringLiteral("meta_facebook_page_info_post_no_text")) : m;
}

QString MetaFacebookPageInfoState::postDateText(const MetaFacebookPagePost& post, const QString& locale) {
    if (!post.createdTime) return {};
    // Converted before the day is taken: near midnight the local day can differ from the one
    // Facebook wrote.
    const QDateTime local = post.createdTime->toLocalTime();
    const QLocale l(locale);
    // The locale's abbreviated date: "15 janv. 2024" in French, "Jan 15, 2024" in English.
    const QString day = l.language() == QLocale::English ? l.toString(local.date(), QStringLiteral("MMM d, yyyy"))
                                                         : l.toString(local.date(), QStringLiteral("d MMM yyyy"));
    return day + QLatin1Char(' ') + local.toString(QStringLiteral("HH:mm"));
}
