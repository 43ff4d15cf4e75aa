#pragma once

#include "backend/account_limits.h"
#include "backend/backend_server.h"
#include "backend/display_pairing_limits.h"
#include "clock/clock.h"
#include "backend/djomy_payout_executor.h"
#include "backend/verification_codes.h"
#include "backend/sms_send_limits.h"
#include "backend/sms_campaign_limits.h"
#include "backend/verification_limits.h"
#include "docdb/database.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"
#include "platform/local_auth_admin.h"
#include "platform/id_token.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <optional>

namespace backend {

// One request as the handlers see it, copied out of the server's request (which does not
// outlive the route call).
struct ApiRequest {
    QByteArray body;
    QByteArray authorization;
    QString pathArg;  // the <email> of DELETE user/<email>
    QString peer;     // the client's address
};

struct ApiAnswer {
    int status = 200;
    docdb::Map body;
};

// What every handler shares; kept alive by each running handler, so a request in flight
// survives the server that took it.
struct BackendContext {
    // The limits and codes count time on clock, the server's (deps.clock once the deps are in).
    explicit BackendContext(platform::Clock& clock)
        : codes(clock), limits(clock), displayPairing(clock), smsLimits(clock), accountLimits(clock), smsCampaignLimits(clock) {
        accountLimitsThread.setMaxThreadCount(1);
    }

    BackendDeps deps;
    std::shared_ptr<platform::LocalAuthAdmin> auth;
    std::shared_ptr<SmsSender> sms;  // null: codes go to the console
    VerificationCodes codes;
    VerificationLimits limits;
    DisplayPairingLimits displayPairing;
    SmsSendLimits smsLimits;
    AccountLimits accountLimits;
    // The one thread accountLimits is used on: its counts may be rows of the deployment's
    // database, and a flood of refused sign-ins waits here, not ahead of every other request
    // on the listener's thread.
    QThreadPool accountLimitsThread;
    SmsCampaignLimits smsCampaignLimits;
    // The id-token key lives here: the back end issues the tokens it checks.
    std::shared_ptr<const platform::IdTokenSigner> signer;
    // Loaded when the deps name no settings.
    platform::DeploymentSettings ownSettings;
    // Made when the deps name no HTTP client.
    std::unique_ptr<platform::HttpClient> ownHttp;

    docdb::Database db() const { return docdb::Database(deps.db); }
    platform::Clock& clock() const { return *deps.clock; }
    const platform::DeploymentSettings& settings() const { return deps.settings ? *deps.settings : ownSettings; }
    platform::HttpClient& http() const { return deps.http ? *deps.http : *ownHttp; }
    const platform::IdTokenSigner& tokens() const { return *signer; }
    // Null when the deployment has no file storage.
    platform::FileStorage* storage() const;
    DjomyPayoutExecutor& payouts() const { return *deps.payouts; }
    void console(const QString& line) const;

    // The deployment's sign-in domain, and the two sign-in e-mails of a number at it: all its
    // digits, and its last nine. Empty when the number has no digit or there is no domain.
    QString signInDomain() const;
    QString signInEmail(const QString& phone) const;
    QString signInEmail2(const QString& phone) const;
};

// Error replies carry a code ("error") and, when useful, a readable "message".
ApiAnswer errorAnswer(int status, const QString& code, const QString& message = QString());
inline ApiAnswer forbidden(const QString& code) { return errorAnswer(403, code); }

// The body as a JSON object, or the 400 to answer.
struct ParsedBody {
    docdb::Map map;
    std::optional<ApiAnswer> error;
};
ParsedBody parseBody(const QByteArray& body);

// A present text field; an absent one or one of another kind gives the 400 to answer.
std::optional<QString> textField(const docdb::Map& map, const QString& key, std::optional<ApiAnswer>* error);
ApiAnswer missingField(const QString& key);

// The "entreprise"."id" of a user or shop document; empty when it has none.
QString entrepriseIdOf(const docdb::Map& record);

}  // namespace backend
