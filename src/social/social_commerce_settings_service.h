#pragma once

#include "docdb/database.h"
#include "social/social_commerce_settings.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class CallableFunctions;
class WriteGuardService;

// Reads, follows, saves and clears a shop's social settings ("social_commerce/<shop id>").
// Saves never wait for the server; clearing the Facebook connection is the back end's, since
// its token fields are not a device's to touch.
class SocialCommerceSettingsService {
public:
    SocialCommerceSettingsService(docdb::Database db, WriteGuardService& guard, CallableFunctions& callable);

    // The default for an empty id, without a read; a failed read fails.
    QCoro::Task<SocialCommerceSettings> get(QString boutiqueId) const;
    // Each snapshot of the document; an empty id gives the default once and follows nothing.
    // A snapshot that does not read (a date of the wrong kind) and a listener's error go to onError.
    docdb::ListenerRegistration watch(const QString& boutiqueId, std::function<void(const SocialCommerceSettings&)> onNext,
                                      std::function<void(const QString& error)> onError = {}) const;
    // Merges settings.toFirestore(); nothing for an empty id.
    void save(const QString& boutiqueId, const SocialCommerceSettings& settings) const;
    // Asks the back end to drop the page, business and Instagram fields with both tokens; the
    // catalogue id, the referral settings and the last post times stay. Nothing for an empty id;
    // the back end's refusal fails.
    QCoro::Task<void> clearFacebookConnection(QString boutiqueId) const;

    docdb::DocumentReference document(const QString& boutiqueId) const;

private:
    docdb::Database db_;
    WriteGuardService& guard_;
    CallableFunctions& callable_;
};
