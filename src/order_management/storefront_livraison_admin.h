#pragma once

#include "ledger/ledger_batch.h"
#include "orders/boutique_livreur.h"
#include "orders/commande.h"
#include "session/boutique.h"
#include "session/sms_message.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Handing an online delivery to one of the shop's delivery people, or offering it to all of
// them. Both re-read the order where they decide, and text the people their links from the
// shop's own account; a failed text never undoes the write.
namespace StorefrontLivraisonAdmin {

inline const QString offresCollection = QStringLiteral("livraison_offres");

struct AssignResult {
    bool success = false;
    QString error;     // "livreur_not_found", "livreur_invalid", "not_delivery", "already_assigned", "already_delivered"
    bool smsSent = false;
    QString smsError;  // "sms_api_not_configured", "invalid_phone", "api_error"
};

struct DispatchResult {
    bool success = false;
    QString error;  // "not_delivery", "already_assigned", "no_livreurs", "write_refused"
    int livreursCount = 0;
    int smsSent = 0;
    int withoutPhone = 0;
    bool smsReady = false;  // the shop's own SMS account is set up
};

// One text to one number from the shop's own account.
using Texter = std::function<QCoro::Task<SmsSendResult>(QString phone, QString message, Boutique shop)>;
// Through the session's back end; without a session, a texter that sends nothing.
Texter defaultTexter(const SessionServices* session);

// 12 random bytes as 24 lower-case hex digits; never logged.
QString randomToken();

// The delivery people's course and accept links, on the deployment's storefront host; empty
// without one.
struct Links {
    QString host;
    QString course(const QString& token) const;
    QString accept(const QString& token) const;
};

// Refuses a person of another shop or inactive, an order that is no online delivery, held by
// another person or delivered; otherwise, in one transaction that re-reads the order, expires
// its pending offers and gives it to the person ("en_livraison"), then texts the person.
QCoro::Task<AssignResult> assign(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock, Boutique shop, Commande order,
                                 BoutiqueLivreur livreur, Links links, Texter texter);

// Refuses an order that is no online delivery or already held, or a shop without an active
// delivery person; otherwise expires the pending offers and, in one ledger batch committed
// through committer, writes one offer per active person and marks the order waiting for one,
// then texts each person with a phone. A batch refused within the commit's wait is
// "write_refused", and nobody is texted.
QCoro::Task<DispatchResult> dispatchToAll(docdb::Database db, WriteGuardService& guard, LedgerCommitter committer,
                                          const platform::Clock& clock, Boutique shop, Commande order,
                                          std::optional<Utilisateur> user, Links links, Texter texter);

// The translated message of a refusal code.
QString errorMessage(const QString& code);

}  // namespace StorefrontLivraisonAdmin
