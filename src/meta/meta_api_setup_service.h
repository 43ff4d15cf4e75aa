#pragma once

#include "docdb/database.h"
#include "meta/meta_api_setup_status.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

class FacebookCarouselService;
class MetaFacebookOAuthService;
class MetaInstagramService;
class SocialCommerceSettingsService;
class WriteGuardService;

// The shop's Meta connection as the set-up sheet and the status card read it, and its
// disconnection. The tokens stay on the server: their markers say whether the page test can run.
class MetaApiSetupService {
public:
    // guard: none reads as if it were online (server, then cache).
    MetaApiSetupService(docdb::Database db, WriteGuardService* guard, SocialCommerceSettingsService& settings,
                        FacebookCarouselService& carousel, MetaInstagramService& instagram, MetaFacebookOAuthService& oauth);

    // None for an empty id or a missing document; a failed read fails.
    QCoro::Task<std::optional<Boutique>> fetchBoutique(QString boutiqueId) const;
    // The shop read again when it has an id; the reads' and the tests' failures propagate.
    QCoro::Task<MetaApiSetupStatus> loadStatus(Boutique boutique) const;
    // True once the back end dropped the page, its tokens and the Instagram account; every
    // failure is false.
    QCoro::Task<bool> disconnectFacebookPage(QString boutiqueId) const;
    // A failure as a screen shows it: its own message, or what is missing when the installation
    // has no Meta connection configured.
    static QString failureText(const std::exception_ptr& error);

private:
    docdb::Database db_;
    WriteGuardService* guard_;
    SocialCommerceSettingsService& settings_;
    FacebookCarouselService& carousel_;
    MetaInstagramService& instagram_;
    MetaFacebookOAuthService& oauth_;
};
