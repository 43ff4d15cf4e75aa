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

// The delivery people's course and accept links on the shop's live custom domain, else on the
// deployment's public storefront host (`storefront/public_host`) with the shop's slug.
struct Links {
    QString host;
    QString course(const Boutique& shop, const QString& token) const;
    QString accept(const Boutique& shop, const QString& token) const;
};

// The offer's text: the storefront's "livreur_proposition" template, else the default one, with
// $livreur, $boutique (the storefront title, else the shop's name), $numero, $montant, $adresse
// ("—" without one) and $lien replaced in that order.
QString buildLivreurPropositionSmsMessage(const QString& link, const Boutique& shop, const Commande& order,
                                          const BoutiqueLivreur& livreur);
// The assignment's text: the same template when the storefront sets one, else the fixed French text.
QString buildLivreurAssignationSmsMessage(const Boutique& shop, const Commande& order, const QString& link,
                                          const BoutiqueLivreur& livreur);

// Refuses a person of another shop or inactive, an order that is no online delivery, held by
// another person or delivered; otherwise, in one transaction that re-reads the order, expires
// its pending offers and gives it to the person ("en_livraison"), the patch as Commande::update
// writes it (the user stamped as cashier of an online order, the profit figures), then texts
// the person.
QCoro::Task<AssignResult> assign(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock, Boutique shop, Commande order,
                                 BoutiqueLivreur livreur, std::optional<Utilisateur> user, Links links, Texter texter);

// Refuses an order that is no online delivery or already held, or a shop without an active
// delivery person; otherwise expires the pending offers and, in one ledger batch committed
// through committer, writes one offer per active person and marks the order waiting for one,
// then texts each person with a phone. A batch refused within the commit's wait is
// "write_refused", and nobody is texted; a batch only queued (offline) texts nobody either, as
// the links would lead to offers the storefront cannot see yet.
QCoro::Task<DispatchResult> dispatchToAll(docdb::Database db, WriteGuardService& guard, LedgerCommitter committer,
                                          const platform::Clock& clock, Boutique shop, Commande order,
                                          std::optional<Utilisateur> user, Links links, Texter texter);

// The translated message of a refusal code.
QString errorMessage(const QString& code);

}  // namespace StorefrontLivraisonAdmin
