/*
 * Asks six IP-to-country services at once and settles on one two-letter code for the life of the
 * detector. The first getCountry or getCountryManual starts the lookups; each reply is parsed by
 * CountryParse and reported to lookupEnded. The first valid code, the last failure or the race
 * timer calls finish, which stores the result, runs the waiting callbacks and emits
 * countryDetected. Until a service has answered, current() lets the preferred country take the
 * place of the locale's guess.
 */
#include "foundation/country_detector.h"

#include "clock/clock.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

// ---- Parsing

namespace CountryParse {

std::optional<QString> normalizeIsoCountry(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed().toUpper();
    // Only the shape is checked, after trimming and upper-casing: " gn" gives "GN", "GIN" gives
    // nothing, and two letters that belong to no country still pass.
    static const QRegularExpression two(QStringLiteral("^[A-Z]{2}$"));
    if (!two.match(t).hasMatch()) return std::nullopt;
    return t;
}

std::optional<QString> fromJson(const QByteArray& body, const QString& field, bool requireSuccess) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject obj = doc.object();
    // Needs a real JSON true: a missing "success" or the string "true" rejects the reply.
    if (requireSuccess && !(obj.value(QStringLiteral("success")).isBool() && obj.value(QStringLiteral("success")).toBool()))
        return std::nullopt;
    const QJsonValue v = obj.value(field);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    QString text;
    // Numbers and booleans become text only to fail the two-letter check: 224 turns into "224" and
    // yields nothing.
    if (v.isString()) text = v.toString();
    else if (v.isDouble()) text = QString::number(v.toDouble());
    else if (v.isBool()) text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else return std::nullopt;  // an object or a list is never a code
    return normalizeIsoCountry(text);
}

std::optional<QString> fromPlain(const QByteArray& body) { return normalizeIsoCountry(QString::fromUtf8(body)); }

std::optional<QString> fromCloudflare(const QByteArray& body) {
    // The pair must fill a whole line, so "xloc=FR" and "loc=FRA" do not match.
    static const QRegularExpression loc(QStringLiteral("(?:^|\\n)loc=([A-Za-z]{2})(?:\\n|$)"));
    const auto m = loc.match(QString::fromUtf8(body));
    if (!m.hasMatch()) return std::nullopt;
    return normalizeIsoCountry(m.captured(1));
}

QString localeCountryFallback(const QString& localeName) {
    // The region is what follows the language: "fr_GN", "fr-GN", "zh_Hant_TW".
    QString region;
    const QStringList parts = QString(localeName).split(QRegularExpression(QStringLiteral("[_\\-.@]")));
    // Starts at 1 to skip the language, and takes the first two-character part: "zh_Hant_TW" skips
    // "Hant" and gives "TW", while "C" has no region and ends at "GN".
    for (int i = 1; i < parts.size(); ++i)
        if (parts[i].size() == 2) {
            region = parts[i];
            break;
        }
    static const QHash<QString, QString> withdrawn = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    // A code not in the table is kept as it is; "fr_ZR" becomes "CD".
    region = withdrawn.value(region.toUpper(), region);
    return normalizeIsoCountry(region).value_or(QStringLiteral("GN"));
}

}  // namespace CountryParse

// ---- The shared detection

namespace {
struct Lookup {
    const char* path;
    enum Kind { Json, Plain, Trace } kind;
    const char* field;
    bool requireSuccess;
};
// Row i is joined to bases_[i], so this order must stay that of the base addresses, and the length
// must match the 6 in start().
const Lookup lookups[6] = {
    {"/", Lookup::Json, "country", false},
    {"/", Lookup::Json, "country_code", true},
    {"/v1/ip/country.json", Lookup::Json, "country", false},
    {"/api/json", Lookup::Json, "countryCode", false},
    {"/country_code/", Lookup::Plain, nullptr, false},
    {"/cdn-cgi/trace", Lookup::Trace, nullptr, false},
};

QUrl lookupUrl(const QString& base, const char* path) {
    if (base.trimmed().isEmpty()) return QUrl();
    // Trailing slashes are dropped because each path brings its own; an empty QUrl tells start()
    // there is nothing to ask.
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    return QUrl(b + QString::fromLatin1(path));
}
}  // namespace

CountryDetector::CountryDetector(platform::HttpClient& http, platform::Clock& clock, QStringList bases, QObject* parent)
    : QObject(parent), http_(&http), clock_(&clock), bases_(std::move(bases)) {}

QStringList CountryDetector::servicesOf(const platform::DeploymentSettings& settings) {
    QStringList bases;
    for (const QString& key : platform::Setting::ipCountryServices) bases << settings.value(key);
    return bases;
}

CountryDetector::~CountryDetector() = default;

QString CountryDetector::localeFallback() const {
    return CountryParse::localeCountryFallback(localeName_.value_or(QLocale::system().name()));
}

QString CountryDetector::current() const {
    // Needs detected_ to be set, since it is dereferenced here. A service's answer beats the
    // preferred country, which in turn beats the locale.
    if (answered_ || !preferred_) return *detected_;
    const std::optional<QString> preferred = preferred_();
    return preferred && !preferred->isEmpty() ? *preferred : *detected_;
}

void CountryDetector::getCountry(QObject* receiver, std::function<void(const QString&)> done) {
    if (detected_) {
        done(current());
        return;
    }
    // Whether a receiver was given is kept apart, since a QPointer to a destroyed object is null
    // just like one that never had a receiver.
    waiters_.push_back({QPointer<QObject>(receiver), receiver != nullptr, std::move(done)});
    if (!running_) start();
}

QCoro::Task<QString> CountryDetector::getCountryManual() {
    if (detected_) co_return current();
    if (!running_) start();
    // Checked again before waiting: had the detection ended inside start(), the signal would
    // already be gone and the coroutine would never resume.
    if (detected_) co_return current();
    co_await qCoro(this, &CountryDetector::countryDetected);
    co_return current();
}

void CountryDetector::start() {
    // Never set back to false, so the lookups start once per detector.
    running_ = true;
    // Counted up front so that a lookup ending at once cannot look like the last one.
    pending_ = 6;
    // Longer than a lookup's own 4000 ms limit, so it is the backstop for lookups that have not
    // reported their end by 6000 ms.
    raceTimer_ = clock_->singleShot(raceTimeoutMs, [this] { finish(localeFallback()); });
    for (int i = 0; i < 6; ++i) {
        const Lookup lk = lookups[i];
        // value(i) gives an empty string past the end of a short list, which then counts as a
        // failed lookup.
        const QUrl url = lookupUrl(bases_.value(i), lk.path);
        QPointer<CountryDetector> self(this);
        auto handle = [self, lk](int status, QByteArray body) {
            if (!self) return;
            std::optional<QString> code;
            if (status == 200) {
                if (lk.kind == Lookup::Json) code = CountryParse::fromJson(body, QString::fromLatin1(lk.field), lk.requireSuccess);
                else if (lk.kind == Lookup::Plain) code = CountryParse::fromPlain(body);
                else code = CountryParse::fromCloudflare(body);
            }
            self->lookupEnded(code);
        };
        if (url.isEmpty()) {
            // Queued, so the failure is counted after this loop has started the other lookups.
            // With six empty addresses the locale is used without waiting for the race timer.
            QMetaObject::invokeMethod(this, [handle] { handle(0, QByteArray()); }, Qt::QueuedConnection);
            continue;
        }
        // Detached: the answer comes back through handle, which checks the detector still lives.
        [](platform::HttpClient* http, QUrl url, decltype(handle) handle) -> QCoro::Task<void> {
            platform::HttpRequest req;
            req.url = std::move(url);
            req.timeoutMs = lookupTimeoutMs;
            const platform::HttpResponse res = co_await http->send(std::move(req));
            // Status 0 stands for no reply, so handle skips parsing and reports a failure.
            handle(res.replied() ? res.status : 0, res.replied() ? res.body : QByteArray());
        }(http_, url, handle);
    }
}

void CountryDetector::lookupEnded(std::optional<QString> code) {
    --pending_;
    if (detected_) return;  // a late answer only changes the count
    if (code) {
        // Set before finish, which calls current(): otherwise the preferred country would replace
        // the service's answer.
        answered_ = true;
        // Five failures bring pending_ from 6 to 1 and decide nothing; a sixth brings it to 0 and
        // the locale decides.
        finish(*code);
    } else if (pending_ <= 0) {
        finish(localeFallback());
    }
}

void CountryDetector::finish(const QString& code) {
    if (detected_) return;
    // Stored before the callbacks run, so one that calls getCountry again is answered at once and
    // does not join the list.
    detected_ = code;
    if (raceTimer_) raceTimer_->cancel();
    // Moved out first, so the loop below walks a list that no callback can change.
    auto waiters = std::move(waiters_);
    waiters_.clear();
    const QString given = current();
    for (const Waiter& w : waiters)
        if (!w.guarded || w.receiver) w.done(given);
    emit countryDetected(given);
}
