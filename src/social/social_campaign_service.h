#pragma once

#include "docdb/database.h"
#include "social/social_client_segment.h"

#include <QCoro/QCoroTask>
#include <QString>

class Boutique;
class SocialBulkSmsService;
class SocialClientSegmentService;
class WriteGuardService;

enum class SocialCampaignChannel { sms };

struct SocialCampaignResult {
    int successCount = 0;
    int failedCount = 0;  // a campaign reaches the whole segment or fails as a whole
};

// A campaign to one segment: its members, the paced send, then one log document.
class SocialCampaignService {
public:
    SocialCampaignService(const SocialClientSegmentService& segments, const SocialBulkSmsService& sms, docdb::Database db,
                          WriteGuardService& guard)
        : segments_(&segments), sms_(&sms), db_(std::move(db)), guard_(&guard) {}

    // Throws SocialCampaignSendError "No clients in segment" for an empty segment (nothing
    // sent), and whatever the read or the send threw; a failed send writes no log.
    QCoro::Task<SocialCampaignResult> sendCampaign(Boutique boutique, QString message, SocialClientSegment segment) const;

    // The log document as written (its "created_at" the server's time).
    static docdb::Map logDocument(const Boutique& boutique, const QString& message, int recipientCount, SocialClientSegment segment,
                                  int successCount);

private:
    void logCampaign(const Boutique& boutique, const QString& message, int recipientCount, SocialClientSegment segment,
                     int successCount) const;

    const SocialClientSegmentService* segments_;
    const SocialBulkSmsService* sms_;
    docdb::Database db_;
    WriteGuardService* guard_;
};
