/*
 * Looks up DNS records through an HTTP resolver and judges from them whether a custom domain is
 * verified and points at the hosting service. The checks see only the DnsResolver interface and
 * await their lookups one after another, stopping at the first answer that settles the matter. As
 * a failed lookup reads like an empty answer, a "not pointing yet" message can also mean that the
 * resolver gave no usable reply.
 */
#include "foundation/storefront_dns_check.h"

#include "docdb/json.h"
#include "foundation/record_fields.h"
#include "foundation/storefront_host.h"
#include "platform/http_client.h"

#include <QHostAddress>
#include <QUrlQuery>

// Debug lines off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(lcStorefrontDomain, "dorvik.storefront.domain", QtInfoMsg)

std::optional<docdb::Map> DohDnsResolver::parseResponseBody(const QByteArray& body) {
    const QByteArray text = body.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QString error;
    const docdb::Value v = docdb::json::read(text, &error);
    if (!error.isEmpty()) {
        // The body is cut before logging, so that a long error page does not fill the log.
        qCDebug(lcStorefrontDomain).noquote() << QStringLiteral("Réponse non-JSON: ") + StorefrontDnsCheck::truncateRaw(QString::fromUtf8(text));
        return std::nullopt;
    }
    if (!v.isMap()) return std::nullopt;
    return v.toMap();
}

QCoro::Task<QStringList> DohDnsResolver::resolve(QString name, QString type) {
    QStringList out;
    const QUrl base(url_.trimmed());
    // Answers in clear could be forged on the way: plain http only to this machine.
    const bool loopback = base.host() == QLatin1String("localhost") || QHostAddress(base.host()).isLoopback();
    const bool secure = base.scheme() == QLatin1String("https") || (base.scheme() == QLatin1String("http") && loopback);
    // Refused before anything is sent, so the name looked up does not leave over an address that
    // fails the test.
    if (url_.trimmed().isEmpty() || !base.isValid() || !secure) co_return out;
    QUrl url = base;
    // Starts from the query already in the configured address, so parameters set there are kept
    // beside name and type.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("name"), name);
    query.addQueryItem(QStringLiteral("type"), type);
    url.setQuery(query);
    platform::HttpRequest request;
    request.url = url;
    request.headers.push_back({"Accept", "application/dns-json, text/plain"});
    request.timeoutMs = kTimeoutMs;
    request.maxBodyBytes = 1024 * 1024;
    QCoro::Task<platform::HttpResponse> sending = http_->send(std::move(request));
    const platform::HttpResponse response = co_await sending;
    // A status below 500 goes on to parsing: a 4xx reply yields records only if its body is a JSON
    // object with an "Answer" array.
    if (!response.replied() || response.status >= 500) {
        qCDebug(lcStorefrontDomain).noquote() << QStringLiteral("dnsResolve:") + type << name;
        co_return out;
    }
    const std::optional<docdb::Map> parsed = parseResponseBody(response.body);
    if (!parsed) co_return out;
    const docdb::Value answers = parsed->value(QStringLiteral("Answer"));
    if (!answers.isArray()) co_return out;
    for (const docdb::Value& entry : answers.toArray()) {
        if (!entry.isMap()) continue;
        const docdb::Value data = entry.toMap().value(QStringLiteral("data"));
        QString text;
        if (data.isString()) text = data.toString();
        else if (data.isNumber()) text = records::textForm(data).value_or(QString());
        if (!text.isEmpty()) out << text;
    }
    co_return out;
}

namespace StorefrontDnsCheck {

namespace {
// A CNAME answer naming the hosting service; an empty marker recognises nothing.
bool dnsCheckPointsAtHosting(const StorefrontHostingConfig& hosting, QString answer) {
    answer = answer.toLower();
    if (answer.endsWith(QLatin1Char('.'))) answer.chop(1);
    // The empty test is needed because every string contains the empty one: without it a
    // deployment that names no marker would accept any CNAME.
    const auto has = [&answer](const QString& marker) { return !marker.isEmpty() && answer.contains(marker.toLower()); };
    return has(hosting.hostingSuffix) || has(hosting.legacyHostingMarker);
}

const QString kDnsCheckWaitAfterChange = QStringLiteral(" Attendez 5–30 min après modification, puis revérifiez.");
}  // namespace

QString truncateRaw(const QString& text) {
    if (text.size() <= 280) return text;
    return text.left(280) + QStringLiteral("…");
}

QCoro::Task<bool> verifyTxtRecord(DnsResolver& dns, QString domain, QString token) {
    // The domain goes into the lookup name as passed, without normalizeDomain, so the caller gives
    // the bare name. For token abc, the answer "dorvik-verify=abc" matches once its quotes are
    // gone.
    const QString expected = QStringLiteral("dorvik-verify=") + token;
    QCoro::Task<QStringList> lookup = dns.resolve(QStringLiteral("_dorvik-verify.") + domain, QStringLiteral("TXT"));
    const QStringList answers = co_await lookup;
    for (const QString& a : answers) {
        QString bare = a;
        bare.remove(QLatin1Char('"'));
        if (bare.trimmed().contains(expected)) co_return true;
    }
    co_return false;
}

// DNS allows no other data beside a CNAME on the same name, so one MX or TXT record is enough. TXT
// is asked only when there is no MX, which saves a lookup.
QCoro::Task<bool> apexBlocksCname(DnsResolver& dns, QString name) {
    QCoro::Task<QStringList> mx = dns.resolve(name, QStringLiteral("MX"));
    const QStringList mail = co_await mx;
    if (!mail.isEmpty()) co_return true;
    QCoro::Task<QStringList> txt = dns.resolve(name, QStringLiteral("TXT"));
    const QStringList texts = co_await txt;
    co_return !texts.isEmpty();
}

QString dnsSetupHint(const StorefrontHostingConfig& hosting, const QString& domain) {
    const QString d = StorefrontHost::normalizeDomain(domain);
    if (StorefrontHost::isApexDomain(d))
        return QStringLiteral("Dans la zone DNS de ") + d + QStringLiteral(", ajoutez CNAME www → ") + hosting.cnameTarget +
               QStringLiteral(" et A @ → ") + hosting.ipv4Address + QStringLiteral(".");
    return QStringLiteral("Cas le plus courant — zone ") + StorefrontHost::parentZone(d).value_or(QString()) + QStringLiteral(" : CNAME ") +
           StorefrontHost::parentZoneHostLabel(d).value_or(QString()) + QStringLiteral(" → ") + hosting.cnameTarget +
           QStringLiteral(". Si votre hébergeur utilise une zone dédiée à ") + d + QStringLiteral(" (mail sur @), créez plutôt : A @ → ") +
           hosting.ipv4Address + QStringLiteral(" et TXT @ → ") + hosting.siteTxtValue + QStringLiteral(".");
}

QCoro::Task<QString> hostingDnsPendingMessage(DnsResolver& dns, StorefrontHostingConfig hosting, QString domain) {
    const QString d = StorefrontHost::normalizeDomain(domain);
    const bool apex = StorefrontHost::isApexDomain(d);
    QStringList names{d};
    if (apex) names << QStringLiteral("www.") + d;
    for (const QString& name : names) {
        QCoro::Task<QStringList> lookup = dns.resolve(name, QStringLiteral("CNAME"));
        const QStringList cnames = co_await lookup;
        for (const QString& c : cnames)
            if (dnsCheckPointsAtHosting(hosting, c)) co_return QString();
        // Reached when none of this name's CNAMEs points at the hosting. The first is quoted and
        // the check ends, without asking the remaining name or the A records.
        if (!cnames.isEmpty())
            co_return QStringLiteral("Le CNAME de ") + name + QStringLiteral(" pointe vers « ") + cnames.first() + QStringLiteral(" » au lieu de ") +
                hosting.cnameTarget + QStringLiteral(".");
    }
    QCoro::Task<QStringList> lookupA = dns.resolve(d, QStringLiteral("A"));
    const QStringList addresses = co_await lookupA;
    if (!addresses.isEmpty()) {
        // One matching address among several is enough. Without a configured ipv4Address nothing
        // can match, and the found addresses are reported.
        if (!hosting.ipv4Address.isEmpty() && addresses.contains(hosting.ipv4Address)) co_return QString();
        // Host and domain are the same name here, so in parent mode boutique.exemple.com gives
        // "boutique" and an apex gives "@".
        const QString label = StorefrontHost::registrarHostLabel(d, d, StorefrontDnsZoneMode::parent);
        // The subdomain text insists on editing the existing record, because a second A record
        // would leave the old address being served as well.
        if (!apex)
            co_return QStringLiteral("L'enregistrement A sur « ") + label + QStringLiteral(" » pointe vers ") + addresses.join(QStringLiteral(", ")) +
                QStringLiteral(" au lieu de ") + hosting.ipv4Address +
                QStringLiteral(". Modifiez l'enregistrement A existant (ne pas en ajouter un second) : A ") + label + QStringLiteral(" → ") +
                hosting.ipv4Address + QStringLiteral(". Conservez les enregistrements mail (MX, TXT SPF).");
        co_return QStringLiteral("L'enregistrement A pointe vers ") + addresses.first() + QStringLiteral(" au lieu de ") + hosting.ipv4Address +
            QStringLiteral(".");
    }
    // From here on neither a CNAME nor an A record was found. Only a subdomain is tested for
    // blocking records, since the hint for an apex puts no CNAME on the name itself.
    if (!apex) {
        QCoro::Task<bool> blocking = apexBlocksCname(dns, d);
        const bool blocked = co_await blocking;
        if (blocked)
            co_return QStringLiteral("Impossible d'utiliser un CNAME sur ") + d +
                QStringLiteral(" : des enregistrements mail (MX) ou TXT existent déjà sur ce nom. ") + dnsSetupHint(hosting, d) + kDnsCheckWaitAfterChange;
    }
    co_return QStringLiteral("Le domaine ne pointe pas encore vers Dorvik. ") + dnsSetupHint(hosting, d) + kDnsCheckWaitAfterChange;
}

}  // namespace StorefrontDnsCheck
