#pragma once

#include "session/boutique.h"
#include "social/social_client_segment.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class SocialCampaignService;
class SocialClientSegmentService;
class SocialPresenceService;
class WriteGuardService;

// The social hub's campaign sheet without its widgets: the segment, its count, the message
// with its default and polish, and the send that logs the campaign.
class SocialCampaignSheetState : public QObject {
    Q_OBJECT
public:
    SocialCampaignSheetState(const SocialClientSegmentService& segments, const SocialCampaignService& campaigns,
                             const SocialPresenceService& presence, docdb::Database db, WriteGuardService& guard, Boutique shop,
                             QObject* parent = nullptr);

    struct Outcome {
        bool ok = false;
        QString text;
        QString title;
        bool closeSheet = false;
    };

    // Reads the shop's own document for its SMS account, then counts the starting segment.
    QCoro::Task<void> start();

    const Boutique& shop() const { return shop_; }
    SocialClientSegment segment() const { return segment_; }
    std::optional<int> recipientCount() const { return recipientCount_; }
    // "social_campaign_recipients" filled, or empty while no count is known.
    QString recipientsText() const;
    const QString& message() const { return message_; }
    void setMessage(QString message) { message_ = std::move(message); }
    bool isSending() const { return sending_; }
    bool smsReady() const;

    // The default message: the shop's display name and public address.
    QString defaultMessage() const;
    // Changes the segment and counts it; the last count stays shown until the new one lands.
    QCoro::Task<void> setSegment(SocialClientSegment segment);
    // Counts the current segment; a count that lands after a later change is dropped, and a
    // failed count keeps the last one.
    QCoro::Task<void> refreshPreview();
    void enhance();

    // Nothing (no outcome text) for a blank message.
    QCoro::Task<Outcome> send();

signals:
    void changed();

private:
    const SocialClientSegmentService& segments_;
    const SocialCampaignService& campaigns_;
    const SocialPresenceService& presence_;
    docdb::Database db_;
    WriteGuardService& guard_;
    Boutique shop_;
    std::optional<Boutique> ownShop_;
    SocialClientSegment segment_ = SocialClientSegment::inactive30Days;
    std::optional<int> recipientCount_;
    QString message_;
    bool sending_ = false;
    quint64 previewSeq_ = 0;
};
