#pragma once

#include "session/boutique.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct SessionServices;
namespace platform {
class HttpClient;
}  // namespace platform

// Which feature sends a text: the back end asks the right of that feature's screen, and bounds
// its recipients and text to what the feature sends.
namespace SmsPurposes {
inline const QString receipt = QStringLiteral("receipt");            // a sale's thanks, the shop's template
inline const QString orderStatus = QStringLiteral("order_status");   // an order's new status, to its customer
inline const QString deliveryOffer = QStringLiteral("delivery_offer"); // a course offered or given to a courier
inline const QString teamReport = QStringLiteral("team_report");     // the orders of a period, to the shop's users
inline const QString dayReport = QStringLiteral("day_report");       // one's day of sales, to a user of the shop
inline const QString rentReminder = QStringLiteral("rent_reminder"); // a late rent, to its tenant
inline const QString welcome = QStringLiteral("welcome");            // a new user's access
}  // namespace SmsPurposes

// What the device sends to "sms/send". The back end chooses the account: the shop's own when
// its document holds one (then shopText is sent), else the system's (then message).
struct SmsRequest {
    QString purpose;  // SmsPurposes
    QString to;       // international form
    QString message;
    std::optional<QString> boutiqueId;
    std::optional<QString> shopText;
    std::optional<docdb::Map> commande;  // a receipt's order, whose template the back end fills
    docdb::Map toJson() const;
};

// The shop's purchase template with "$produits", "$client", "$boutique" and "$montant" filled
// from the order's stored map (its "lignes", "client" and "montant_total"), in that order.
QString fillPurchaseTemplate(const QString& tpl, const docdb::Map& commande, const Boutique& boutique);

// None when the number normalises to nothing, or when every text that could be sent is blank.
std::optional<SmsRequest> buildSmsRequest(const QString& phone, const QString& message, const Boutique* boutique,
                                          const docdb::Map* commande, const std::optional<QString>& customMessage);

// Sends through the back end with the signed-in user's id token. Yes only when the SMS API
// accepted the text; never throws.
QCoro::Task<bool> sendMessage(const SessionServices& session, QString purpose, QString phone, QString message, std::optional<Boutique> boutique = std::nullopt,
                              std::optional<docdb::Map> commande = std::nullopt,
                              std::optional<QString> customMessage = std::nullopt);

// The same from the system's account, for callers that hold the back end's requests and an
// id token rather than a session.
QCoro::Task<bool> sendSystemMessage(platform::HttpClient& http, std::function<QCoro::Task<QString>()> idToken, QString purpose,
                                    QString phone, QString message);

// Whether a text reached its numbers and, when not, what went wrong: the SMS API's status
// text as the back end passes it on, or the request's own failure.
struct SmsSendResult {
    bool sent = false;
    QString error;
    QString code;  // the back end's refusal ("shop_not_configured_sms"), empty otherwise
};

// One text to several numbers from the shop's own account, which the back end reads from the
// shop's document (the till never holds the account's token). Never throws.
QCoro::Task<SmsSendResult> sendMessageTo(const SessionServices& session, QString purpose, QStringList phones, QString message,
                                         Boutique boutique);

// One text from the shop's own account and no other, to the number exactly as stored: the
// back end refuses with "shop_not_configured_sms" when the shop lacks "sid", "token" or
// "sender_name". Never throws.
QCoro::Task<SmsSendResult> sendFromShopAccountOnly(const SessionServices& session, QString purpose, QString phone, QString message,
                                                   Boutique boutique);

// A status text to a customer from the shop's own account, to the number in the international
// form; the back end refuses a shop that lacks "sid", "token" or "sender_name" rather than send
// it from the system's. Yes only when the SMS API accepted it; never throws.
QCoro::Task<bool> sendStatusFromShopAccount(const SessionServices& session, QString phone, QString message, Boutique boutique);
