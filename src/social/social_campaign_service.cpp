/*
 * Sends one SMS campaign to a client segment and records it. sendCampaign reads the segment's
 * members, awaits the send and only then writes the log, so a throw from the read or the send
 * leaves no log document. The log is best effort: an exception while writing it ends in a warning
 * and the result still reports success.
 */
#include "social/social_campaign_service.h"

#include "foundation/offline_safe.h"
#include "session/boutique.h"
#include "social/social_bulk_sms_service.h"
#include "social/social_campaign_keys.h"
#include "social/social_client_segment_service.h"

#include <QtGlobal>

docdb::Map SocialCampaignService::logDocument(const Boutique& boutique, const QString& message, int recipientCount,
                                              SocialClientSegment segment, int successCount) {
    namespace K = SocialCampaignKeys;
    // The id may be stored as text or as a number, and the log holds text either way: 42 becomes
    // "42", and a value of another type gives an empty string.
    const docdb::Value entreprise = boutique.entreprise.value(QStringLiteral("id"));
    QString entrepriseId;
    if (entreprise.isString()) entrepriseId = entreprise.toString();
    else if (entreprise.isNumber()) entrepriseId = QString::number(entreprise.toInt());
    docdb::Map m;
    m.insert(K::boutiqueId, docdb::Value(boutique.id));
    m.insert(K::entrepriseId, docdb::Value(entrepriseId));
    m.insert(K::segment, docdb::Value(socialSegmentName(segment)));
    m.insert(K::channel, docdb::Value(K::channelSms));
    m.insert(K::message, docdb::Value(message));
    m.insert(K::recipientCount, docdb::Value(qint64(recipientCount)));
    m.insert(K::successCount, docdb::Value(qint64(successCount)));
    // Fixed at 0, as a failed send throws before the log is built.
    m.insert(K::failedCount, docdb::Value(qint64(0)));
    m.insert(K::createdAt, docdb::FieldValue::serverTimestamp());
    return m;
}

void SocialCampaignService::logCampaign(const Boutique& boutique, const QString& message, int recipientCount,
                                        SocialClientSegment segment, int successCount) const {
    // The campaign went out: its log failing must not say otherwise.
    try {
        guardedAdd(*guard_, db_.collection(SocialCampaignKeys::collection),
                   logDocument(boutique, message, recipientCount, segment, successCount));
    } catch (const std::exception& e) {
        qWarning("social: the campaign log was not written: %s", e.what());
    }
}

QCoro::Task<SocialCampaignResult> SocialCampaignService::sendCampaign(Boutique boutique, QString message,
                                                                      SocialClientSegment segment) const {
    auto reading = segments_->getSegment(boutique, segment);
    std::vector<Customer> recipients = co_await reading;
    // Raised as the send's own error type, so a caller can show its text like that of a refused
    // send.
    if (recipients.empty()) throw SocialCampaignSendError(QStringLiteral("No clients in segment"));
    // Counted before the move below, which gives the list away to the send.
    const int count = int(recipients.size());
    auto sending = sms_->sendBulkSMS(boutique, std::move(recipients), message);
    co_await sending;
    logCampaign(boutique, message, count, segment, count);
    co_return SocialCampaignResult{count, 0};
}
