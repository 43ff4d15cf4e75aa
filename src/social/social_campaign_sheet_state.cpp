/*
 * Holds the state behind a campaign screen: a chosen customer segment, how many customers it has,
 * an SMS text and whether a send is running. start() loads the shop again with its secrets and
 * then counts; setSegment() recounts; send() hands the shop, text and segment to the campaign
 * service. Observers learn of changes through changed() and read the values back through the
 * getters. The coroutines can outlive the object, so each keeps a QPointer to it where it touches
 * members after a wait.
 */
#include "social/social_campaign_sheet_state.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "social/social_campaign_service.h"
#include "social/social_client_segment_service.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"
#include "social/social_sms_readiness.h"

#include <QPointer>

SocialCampaignSheetState::SocialCampaignSheetState(const SocialClientSegmentService& segments, const SocialCampaignService& campaigns,
                                                   const SocialPresenceService& presence, docdb::Database db, WriteGuardService& guard,
                                                   Boutique shop, QObject* parent)
    : QObject(parent), segments_(segments), campaigns_(campaigns), presence_(presence), db_(std::move(db)), guard_(guard),
      shop_(std::move(shop)) {
    message_ = defaultMessage();
}

QString SocialCampaignSheetState::defaultMessage() const {
    const QString url = presence_.shopUrl(shop_);
    const QString shop = SocialPresenceService::displayName(shop_);
    // Without a public address the message invites to the shop, never to a link that is not there.
    if (url.trimmed().isEmpty()) return trParams(trKey("social_campaign_default_message_no_url"), {{"shop", shop}});
    return trParams(trKey("social_campaign_default_message"), {{"shop", shop}, {"url", url}});
}

QString SocialCampaignSheetState::recipientsText() const {
    if (!recipientCount_) return {};
    return CountText::tr(trKey("social_campaign_recipients"), *recipientCount_);
}

// Judges the shop read with its secrets once start() has loaded it, and the constructor's copy
// until then or if that read failed. send() makes the same choice, so the check and the send use
// the same shop.
bool SocialCampaignSheetState::smsReady() const { return socialSmsReady(ownShop_ ? *ownShop_ : shop_); }

QCoro::Task<void> SocialCampaignSheetState::start() {
    QPointer<SocialCampaignSheetState> self(this);
    try {
        auto own = Boutique::loadWithSecrets(db_, guard_, shop_.id);
        std::optional<Boutique> read = co_await own;
        // The object may be destroyed while the read is suspended; from here on, no member may be
        // touched before this test.
        if (!self) co_return;
        ownShop_ = std::move(read);
        emit changed();
    } catch (const std::exception& e) {
        qWarning("social: the shop's SMS account was not read: %s", e.what());
    }
    // A failed read is only logged and control still arrives here, so the segment is counted even
    // when the shop's own document could not be loaded.
    if (!self) co_return;
    auto counting = refreshPreview();
    co_await counting;
}

QCoro::Task<void> SocialCampaignSheetState::setSegment(SocialClientSegment segment) {
    segment_ = segment;
    emit changed();
    auto counting = refreshPreview();
    co_await counting;
}

QCoro::Task<void> SocialCampaignSheetState::refreshPreview() {
    QPointer<SocialCampaignSheetState> self(this);
    // Each call takes the next number. If call 1 is still reading when call 2 starts, previewSeq_
    // is 2, so call 1 finds 1 != 2 on return and leaves the count alone, whichever finishes first.
    const quint64 seq = ++previewSeq_;
    try {
        auto reading = segments_.getSegment(shop_, segment_);
        const std::vector<Customer> members = co_await reading;
        // A count overtaken by a later segment belongs to a segment no longer shown.
        if (!self || seq != previewSeq_) co_return;
        recipientCount_ = int(members.size());
        emit changed();
    } catch (const std::exception& e) {
        qWarning("social: the segment was not counted: %s", e.what());
    }
}

void SocialCampaignSheetState::enhance() {
    message_ = SocialCaptionEnhancerService::enhanceSms(message_);
    emit changed();
}

QCoro::Task<SocialCampaignSheetState::Outcome> SocialCampaignSheetState::send() {
    const QString text = message_.trimmed();
    // The sending_ test and the assignment below run without a suspension between them, so a
    // second call during a send gets the empty outcome and starts nothing.
    if (text.isEmpty() || sending_) co_return Outcome{};
    const QString error = AppTranslations::tr(QStringLiteral("error"));
    if (!smsReady()) co_return Outcome{false, AppTranslations::tr(QStringLiteral("social_campaign_channel_unavailable")), error, false};
    QPointer<SocialCampaignSheetState> self(this);
    sending_ = true;
    emit changed();
    Outcome outcome;
    try {
        auto sending = campaigns_.sendCampaign(ownShop_ ? *ownShop_ : shop_, text, segment_);
        const SocialCampaignResult r = co_await sending;
        // ok means that sendCampaign() returned without throwing; single failed messages do not
        // make it false but appear as the failed count in the text.
        outcome = Outcome{true,
                          CountText::trParams(trKey("social_campaign_sent"), QStringLiteral("failed"), r.failedCount,
                                              {{"success", QString::number(r.successCount)}}),
                          AppTranslations::tr(QStringLiteral("success")), true};
    } catch (const std::exception& e) {
        outcome = Outcome{false, QString::fromUtf8(e.what()), error, false};
    }
    // The outcome is a local of the coroutine, so the caller still receives it when the sheet is
    // gone; only the flag and the signal need the object.
    if (self) {
        sending_ = false;
        emit changed();
    }
    co_return outcome;
}
