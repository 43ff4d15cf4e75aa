/*
 * Builds the body of a text message, posts it to one back-end route and turns whatever comes back,
 * failures included, into a plain result. Single texts go through buildSmsRequest, which may
 * refuse them, then postRequest, which reduces the outcome to yes or no. The sends from the shop's
 * own account fill their body by hand and go straight to postSms, so the caller's number and text
 * get no check there unless sendStatusFromShopAccount makes it first. The HTTP client and the auth
 * service are held by reference across suspensions and must outlive the returned task.
 */
#include "session/sms_message.h"

#include "errors/error.h"
#include "foundation/money.h"
#include "foundation/sms_phone.h"
#include "platform/auth_service.h"
#include "session/api_service.h"
#include "session/session_services.h"
#include "session/sms_request_keys.h"

namespace {
const QString kPath = QStringLiteral("sms/send");
}

docdb::Map SmsRequest::toJson() const {
    docdb::Map m;
    m.insert(SmsRequestKeys::purpose, docdb::Value(purpose));
    m.insert(SmsRequestKeys::to, docdb::Value(to));
    m.insert(SmsRequestKeys::message, docdb::Value(message));
    // An unset optional leaves its key out of the body altogether instead of sending a null.
    if (boutiqueId) m.insert(SmsRequestKeys::boutiqueId, docdb::Value(*boutiqueId));
    if (shopText) m.insert(SmsRequestKeys::shopText, docdb::Value(*shopText));
    if (commande) m.insert(SmsRequestKeys::commande, docdb::Value(*commande));
    return m;
}

namespace {
// The product names of the lines, in order ("nom" of each line's "produit").
QStringList productNames(const docdb::Map& commande) {
    QStringList names;
    const docdb::Value lignes = commande.value(QStringLiteral("lignes"));
    if (!lignes.isArray()) return names;
    for (const docdb::Value& l : lignes.toArray()) {
        // A line that is no map, or whose product has no text name, adds nothing, so the joined
        // list shows no empty places between commas.
        const docdb::Value produit = l.isMap() ? l.toMap().value(QStringLiteral("produit")) : docdb::Value();
        const docdb::Value nom = produit.isMap() ? produit.toMap().value(QStringLiteral("nom")) : docdb::Value();
        if (nom.isString()) names << nom.toString();
    }
    return names;
}

QString clientName(const docdb::Map& commande) {
    const docdb::Value client = commande.value(QStringLiteral("client"));
    const docdb::Value nom = client.isMap() ? client.toMap().value(QStringLiteral("nom")) : docdb::Value();
    return nom.isString() ? nom.toString() : QString();
}
}  // namespace

QString fillPurchaseTemplate(const QString& tpl, const docdb::Map& commande, const Boutique& boutique) {
    QString text = tpl;
    // Each replacement scans the text as the previous ones left it, so the order of these steps is
    // part of the result. With the products Pain and Lait and the client Awa, "$client :
    // $produits" becomes "Awa : Pain, Lait". A client without a text name leaves an empty string
    // in its place.
    text.replace(QStringLiteral("$produits"), productNames(commande).join(QStringLiteral(", ")));
    text.replace(QStringLiteral("$client"), clientName(commande));
    text.replace(QStringLiteral("$boutique"), boutique.nom);
    // An order without a total is formatted as 0 in the shop's currency.
    text.replace(QStringLiteral("$montant"),
                 Money::moneyFormat(commande.value(QStringLiteral("montant_total"), docdb::Value(0)), boutique.devise));
    return text;
}

std::optional<SmsRequest> buildSmsRequest(const QString& phone, const QString& message, const Boutique* boutique,
                                          const docdb::Map* commande, const std::optional<QString>& customMessage) {
    // The normalised number is what gets sent; the number as typed is not kept in the request.
    const auto to = normalizeSmsPhoneNumber(phone);
    if (!to || to->isEmpty()) return std::nullopt;
    SmsRequest r;
    r.to = *to;
    r.message = message;
    if (boutique) {
        r.boutiqueId = boutique->id;
        // The first usable text wins: a custom message that is not blank, then the shop's template
        // when there is an order to fill it from, then the plain message. A custom message of two
        // spaces therefore still yields the filled template.
        if (customMessage && !customMessage->trimmed().isEmpty())
            r.shopText = customMessage->trimmed();
        else if (boutique->modeleMessageAchat && commande)
            r.shopText = fillPurchaseTemplate(*boutique->modeleMessageAchat, *commande, *boutique);
        else
            r.shopText = message;
    }
    // One usable text is enough. A blank message with a shop and the custom text "Merci" passes,
    // while the same call without a shop gives none, because the custom text is read only for a
    // shop. The purpose is left empty here, for the caller to set.
    const bool anyText = !message.trimmed().isEmpty() || (r.shopText && !r.shopText->trimmed().isEmpty());
    if (!anyText) return std::nullopt;
    return r;
}

namespace {
using IdToken = std::function<QCoro::Task<QString>()>;

// The function captures the auth service alone, not the session, and asks for the token when it is
// called, not when it is made.
IdToken idTokenOf(const SessionServices& session) {
    platform::AuthService& auth = session.auth;
    return [&auth] { return auth.idToken(); };
}

// The token function and the body are taken by value so that the coroutine owns them while it is
// suspended.
QCoro::Task<SmsSendResult> postSms(platform::HttpClient& http, IdToken idToken, docdb::Map body) {
    try {
        // Asked for inside the try, so a failure to get a token also ends as an unsent result
        // instead of an exception.
        const QString token = co_await idToken();
        ApiService api(http);
        const ApiReply reply = co_await api.post(kPath, std::move(body), token);
        const docdb::Value sent = reply.body.isMap() ? reply.body.toMap().value(QStringLiteral("sent")) : docdb::Value();
        // Only a boolean true counts as sent. Any other successful reply is unsent with an empty
        // error, which postRequest does not log.
        if (sent.isBool() && sent.toBool()) co_return SmsSendResult{true, {}, {}};
        co_return SmsSendResult{false, QString(), {}};
    } catch (const ApiHttpFailure& e) {
        // The failure may carry no reply, or one whose body is no map; both give an empty map, and
        // the lookups below then fall through. The error text is the gateway's status, else the
        // back end's message, else the failure's own detail.
        const auto& reply = e.reply();
        const docdb::Map answer = reply && reply->body.isMap() ? reply->body.toMap() : docdb::Map();
        const docdb::Value status = answer.value(QStringLiteral("gateway_status"));
        const docdb::Value message = answer.value(QStringLiteral("message"));
        const docdb::Value code = answer.value(QStringLiteral("error"));
        co_return SmsSendResult{false, status.isString() ? status.toString() : message.isString() ? message.toString() : e.detail(),
                                code.isString() ? code.toString() : QString()};
    } catch (const dorvik::Error& e) {
        co_return SmsSendResult{false, e.detail(), {}};
    } catch (const std::exception& e) {
        co_return SmsSendResult{false, QString::fromUtf8(e.what()), {}};
    }
}

QCoro::Task<bool> postRequest(platform::HttpClient& http, IdToken idToken, std::optional<SmsRequest> request) {
    // A refused request ends here, before a token is asked for or anything is posted.
    if (!request) co_return false;
    const SmsSendResult r = co_await postSms(http, std::move(idToken), request->toJson());
    // A receipt's SMS never stops the sale; the failure is said in the log.
    if (!r.sent && !r.error.isEmpty()) qWarning("sms: the message was not sent: %s", qPrintable(r.error));
    co_return r.sent;
}
}  // namespace

QCoro::Task<bool> sendMessage(const SessionServices& session, QString purpose, QString phone, QString message,
                              std::optional<Boutique> boutique, std::optional<docdb::Map> commande,
                              std::optional<QString> customMessage) {
    // The pointers refer to this coroutine's own parameters, and buildSmsRequest copies what it
    // needs before it returns.
    auto request = buildSmsRequest(phone, message, boutique ? &*boutique : nullptr, commande ? &*commande : nullptr,
                                   customMessage);
    if (request) {
        request->purpose = purpose;
        // A receipt's text is the shop's template, filled by the back end from the order.
        if (purpose == SmsPurposes::receipt && commande) request->commande = *commande;
    }
    co_return co_await postRequest(session.http, idTokenOf(session), std::move(request));
}

QCoro::Task<bool> sendSystemMessage(platform::HttpClient& http, std::function<QCoro::Task<QString>()> idToken, QString purpose,
                                    QString phone, QString message) {
    // Without a shop the request has neither a shop id nor a shop text, so a blank message is
    // refused.
    auto request = buildSmsRequest(phone, message, nullptr, nullptr, std::nullopt);
    if (request) request->purpose = purpose;
    co_return co_await postRequest(http, std::move(idToken), std::move(request));
}

QCoro::Task<SmsSendResult> sendMessageTo(const SessionServices& session, QString purpose, QStringList phones, QString message,
                                         Boutique boutique) {
    // Here "to" is an array, where SmsRequest sends a single string. The numbers go as given,
    // without normalisation, and an empty list is still posted as an empty array.
    docdb::Array to;
    for (const QString& p : phones) to.push_back(docdb::Value(p));
    docdb::Map body;
    body.insert(SmsRequestKeys::purpose, docdb::Value(purpose));
    body.insert(SmsRequestKeys::to, docdb::Value(std::move(to)));
    body.insert(SmsRequestKeys::message, docdb::Value(message));
    body.insert(SmsRequestKeys::boutiqueId, docdb::Value(boutique.id));
    // The same words fill both text fields, so the text does not depend on the account chosen.
    body.insert(SmsRequestKeys::shopText, docdb::Value(message));
    co_return co_await postSms(session.http, idTokenOf(session), std::move(body));
}

QCoro::Task<SmsSendResult> sendFromShopAccountOnly(const SessionServices& session, QString purpose, QString phone, QString message,
                                                   Boutique boutique) {
    docdb::Map body;
    body.insert(SmsRequestKeys::purpose, docdb::Value(purpose));
    body.insert(SmsRequestKeys::to, docdb::Value(phone));
    body.insert(SmsRequestKeys::message, docdb::Value(message));
    body.insert(SmsRequestKeys::boutiqueId, docdb::Value(boutique.id));
    // This flag takes the place of a shop text: the body carries only the plain message.
    body.insert(SmsRequestKeys::shopAccountOnly, docdb::Value(true));
    co_return co_await postSms(session.http, idTokenOf(session), std::move(body));
}

QCoro::Task<bool> sendStatusFromShopAccount(const SessionServices& session, QString phone, QString message, Boutique boutique) {
    const auto to = normalizeSmsPhoneNumber(phone);
    // The checks buildSmsRequest would make are repeated here, since this path does not use it.
    if (!to || to->isEmpty() || message.trimmed().isEmpty()) co_return false;
    const SmsSendResult r = co_await sendFromShopAccountOnly(session, SmsPurposes::orderStatus, *to, std::move(message), std::move(boutique));
    // The caller gets only yes or no; the error and the code stop here.
    co_return r.sent;
}
