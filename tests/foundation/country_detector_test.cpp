/*
 * Tests how the user's country is found by asking six web services at once, and what is used when
 * none gives a valid answer. Small local servers play the services, each with a fixed reply, and a
 * fake clock lets the time limits pass without waiting. The order of the servers matters, because
 * the detector takes its base addresses as a list and expects a different path and reply format at
 * each position. Parsing is tested on its own first, then whole detections: the winning answer,
 * the fallbacks, the time limits, caching and shared calls.
 */
#include "clock/clock.h"
#include "foundation/country_detector.h"
#include "platform/http_client.h"
#include "support/fake_http_client.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A loopback HTTP server that answers every request with one fixed reply, or never answers.
class StandIn : public QObject {
public:
    // Port 0 lets the system choose a free port, so six servers can run side by side without
    // clashing.
    StandIn(int status, QByteArray body, bool answer = true) : status_(status), body_(std::move(body)), answer_(answer) {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // The socket is also the context object, so the handler is disconnected when the
                // socket is destroyed.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    buffer_[s] += s->readAll();
                    // A request can arrive in several pieces. The blank line marks the end of its
                    // headers, and nothing is recorded or answered before that.
                    if (!buffer_[s].contains("\r\n\r\n")) return;
                    // The first line reads like "GET /cdn-cgi/trace HTTP/1.1", so the second word
                    // is the path.
                    const QByteArray line = buffer_[s].left(buffer_[s].indexOf("\r\n"));
                    paths_ << QString::fromLatin1(line.split(' ').value(1));
                    // The path is noted before this point, so requests() also counts requests that
                    // get no answer. The timeout test depends on that.
                    if (!answer_) return;
                    s->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Length: " +
                             QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    int requests() const { return int(paths_.size()); }
    QStringList paths_;

private:
    QTcpServer server_;
    int status_;
    QByteArray body_;
    bool answer_;
    QHash<QTcpSocket*, QByteArray> buffer_;
};

// Processes events until the condition holds (the stand-ins answer on loopback at once);
// fails the test instead of hanging.
template <typename F>
::testing::AssertionResult until(F cond) {
    return waitUntil(cond, "the detection");
}

// The clock of a test: fake, so the 4 s and 6 s limits pass without waiting.
struct FakeTime {
    // Must stay above the HTTP client, which is built from it: members are initialised in the
    // order they are declared.
    platform::FakeClock clock;
    platform::NetworkHttpClient http{clock};
};

// Holds six servers and the detector that asks them. The detector is declared last and so is
// destroyed first, while the servers still exist.
struct Race {
    std::vector<std::unique_ptr<StandIn>> servers;
    std::unique_ptr<CountryDetector> detector;
    Race(FakeTime& t, std::vector<std::unique_ptr<StandIn>> s, const QString& locale = QStringLiteral("fr_SN"))
        : servers(std::move(s)) {
        QStringList bases;
        for (auto& srv : servers) bases << srv->base();
        detector = std::make_unique<CountryDetector>(t.http, t.clock, bases);
        // Fixes the locale used as the last resort, so results do not depend on the machine
        // running the tests.
        detector->setLocaleName(locale);
    }
    int requests() const {
        int n = 0;
        for (auto& s : servers) n += s->requests();
        return n;
    }
};

// Takes one status and body per service, in the detector's order. The number of entries is not
// checked here, so each test has to list all six.
std::vector<std::unique_ptr<StandIn>> six(std::initializer_list<std::pair<int, const char*>> replies) {
    std::vector<std::unique_ptr<StandIn>> v;
    for (auto [status, body] : replies) v.push_back(std::make_unique<StandIn>(status, QByteArray(body)));
    return v;
}

}  // namespace

TEST(CountryParse, NormalisesAnswersOfEachKind) {
    using namespace CountryParse;
    // Spaces are trimmed and letters raised to capitals before the code is judged. Exactly two
    // letters are accepted, so GIN and G1 are refused.
    EXPECT_EQ(normalizeIsoCountry(QStringLiteral(" gn ")), "GN");
    EXPECT_EQ(normalizeIsoCountry(QStringLiteral("GIN")), std::nullopt);
    EXPECT_EQ(normalizeIsoCountry(QStringLiteral("G1")), std::nullopt);
    EXPECT_EQ(normalizeIsoCountry(std::nullopt), std::nullopt);
    EXPECT_EQ(fromJson(R"({"country":" gn "})", "country"), "GN");
    // With the last argument set, the reply must also carry a success field that is the JSON value
    // true. The string "true" in the next line is not enough.
    EXPECT_EQ(fromJson(R"({"country_code":"FR","success":false})", "country_code", true), std::nullopt);
    EXPECT_EQ(fromJson(R"({"country_code":"FR","success":"true"})", "country_code", true), std::nullopt);
    EXPECT_EQ(fromJson(R"({"country_code":"FR","success":true})", "country_code", true), "FR");
    EXPECT_EQ(fromJson(R"(["GN"])", "country"), std::nullopt);
    EXPECT_EQ(fromJson("not json", "country"), std::nullopt);
    EXPECT_EQ(fromJson(R"({"country":12})", "country"), std::nullopt);
    EXPECT_EQ(fromPlain("sn\n"), "SN");
    // The reply is a list of name=value lines. The name must start its line, which is why xloc=SN
    // is refused below, and the last line may lack its line break.
    EXPECT_EQ(fromCloudflare("fl=1\nh=x\nloc=SN\ntls=1.3\n"), "SN");
    EXPECT_EQ(fromCloudflare("loc=ci"), "CI");
    EXPECT_EQ(fromCloudflare("ip=1\nloc=SEN\n"), std::nullopt);
    EXPECT_EQ(fromCloudflare("xloc=SN\n"), std::nullopt);
}

TEST(CountryParse, LocaleFallbackReplacesWithdrawnCodesAndDefaultsToGuinea) {
    // ZR, BU and FX are codes no longer in use and map to CD, MM and FR. A numeric region such as
    // 419 is not a country, so it gives the default, GN. In zh_Hant_TW the script part is passed
    // over to reach TW.
    const std::pair<const char*, const char*> cases[] = {
        {"fr_SN", "SN"}, {"fr-CI", "CI"}, {"fr_ZR", "CD"}, {"my_BU", "MM"}, {"fr_FX", "FR"},
        {"fr", "GN"},    {"C", "GN"},     {"", "GN"},      {"es_419", "GN"}, {"zh_Hant_TW", "TW"},
    };
    for (auto [name, code] : cases) EXPECT_EQ(CountryParse::localeCountryFallback(name), code) << name;
}

TEST(CountryDetection, FirstValidAnswerWinsAndLaterOnesAreIgnored) {
    FakeTime t;
    // Only the third reply is valid: the others have a three-letter code, a refused success field,
    // an error status or no code. The 404 carries a well-formed ML, which must not count. The
    // result is therefore the same in whatever order the replies arrive.
    Race race(t, six({{200, R"({"country":"GIN"})"},
                   {200, R"({"success":false,"country_code":"FR"})"},
                   {200, R"({"country":" gn "})"},
                   {500, ""},
                   {404, "ML"},
                   {200, "garbage"}}));
    std::optional<QString> got;
    race.detector->getCountry(nullptr, [&](const QString& c) { got = c; });
    ASSERT_TRUE(until([&] { return got.has_value(); }));
    EXPECT_EQ(*got, "GN");
    EXPECT_EQ(race.servers[2]->paths_.value(0), "/v1/ip/country.json");
}

TEST(CountryDetection, EveryLookupFailingFallsBackToTheLocaleAtOnce) {
    FakeTime t;
    Race race(t, six({{500, ""}, {500, ""}, {500, ""}, {500, ""}, {500, ""}, {500, ""}}), QStringLiteral("fr_ZR"));
    std::optional<QString> got;
    race.detector->getCountry(nullptr, [&](const QString& c) { got = c; });
    ASSERT_TRUE(until([&] { return got.has_value(); }));
    EXPECT_EQ(*got, "CD");
    EXPECT_EQ(race.requests(), 6);
    // A fresh fake clock gives the starting time. Equality shows that the fallback came when the
    // last lookup failed, not when a time limit ran out.
    EXPECT_EQ(t.clock.now(), platform::FakeClock().now());  // no time had to pass
}

// A till in Conakry on a French system with no location service: its shop's country, not France;
// asked at each call, so a sign-in after the detection still counts. A service's answer stands.
TEST(CountryDetection, WithoutAnAnswerThePreferredCountryBeatsTheLocaleAndFollowsItsSource) {
    FakeTime t;
    Race race(t, six({{500, ""}, {500, ""}, {500, ""}, {500, ""}, {500, ""}, {500, ""}}), QStringLiteral("fr_FR"));
    std::optional<QString> shop;
    // The function reads the variable by reference, so assigning the shop later changes what the
    // next call finds.
    race.detector->setPreferred([&] { return shop; });
    // Returns a value, so it cannot use ASSERT, which needs a void function. It reports the
    // failure and gives an empty text instead of reading a missing result.
    const auto ask = [&] {
        std::optional<QString> got;
        race.detector->getCountry(nullptr, [&](const QString& c) { got = c; });
        EXPECT_TRUE(until([&] { return got.has_value(); }));
        return got.value_or(QString());
    };
    EXPECT_EQ(ask(), "FR") << "no shop yet: the locale";
    shop = QStringLiteral("GN");
    // The earlier FR was a fallback and is not kept, so the same detector now gives the shop's
    // country.
    EXPECT_EQ(ask(), "GN");
    EXPECT_EQ(await(race.detector->getCountryManual()), "GN");

    // The opposite case: the shop says GN, but one service answers SN, and the service wins.
    Race answered(t, six({{200, R"({"country":"SN"})"}, {500, ""}, {500, ""}, {500, ""}, {500, ""}, {500, ""}}));
    answered.detector->setPreferred([] { return std::optional<QString>(QStringLiteral("GN")); });
    std::optional<QString> got;
    answered.detector->getCountry(nullptr, [&](const QString& c) { got = c; });
    ASSERT_TRUE(until([&] { return got.has_value(); }));
    EXPECT_EQ(*got, "SN");
}

TEST(CountryDetection, UnsuccessfulObjectDoesNotCountEvenWhenItIsTheOnlyAnswer) {
    FakeTime t;
    // Two services reply with status 200 but neither counts: one says it was unsuccessful, and the
    // other gives three letters. The locale is the default of Race, fr_SN.
    Race race(t, six({{500, ""}, {200, R"({"success":false,"country_code":"FR"})"}, {500, ""}, {500, ""}, {503, ""},
                   {200, "loc=SEN\n"}}));
    std::optional<QString> got;
    race.detector->getCountry(nullptr, [&](const QString& c) { got = c; });
    ASSERT_TRUE(until([&] { return got.has_value(); }));
    EXPECT_EQ(*got, "SN");  // the locale's region, not FR
}

TEST(CountryDetection, TraceLineDecidesWhenOthersFail) {
    FakeTime t;
    Race race(t, six({{500, ""}, {500, ""}, {500, ""}, {500, ""}, {500, ""}, {200, "ip=1.2.3.4\nloc=ml\nwarp=off"}}));
    std::optional<QString> got;
    race.detector->getCountry(nullptr, [&](const QString& c) { got = c; });
    ASSERT_TRUE(until([&] { return got.has_value(); }));
    EXPECT_EQ(*got, "ML");
    EXPECT_EQ(race.servers[5]->paths_.value(0), "/cdn-cgi/trace");
}

TEST(CountryDetection, SilentServicesTimeOutAtFourSecondsEach) {
    FakeTime t;
    std::vector<std::unique_ptr<StandIn>> silent;
    // The body GN is not sent, because the last argument keeps the server silent. The GN expected
    // at the end comes from the locale "en", which has no region.
    for (int i = 0; i < 6; ++i) silent.push_back(std::make_unique<StandIn>(200, "GN", false));
    Race race(t, std::move(silent), QStringLiteral("en"));
    std::optional<QString> got;
    race.detector->getCountry(nullptr, [&](const QString& c) { got = c; });
    // All requests must have arrived before the clock moves, otherwise the limit could pass while
    // some are still connecting.
    ASSERT_TRUE(until([&] { return race.requests() == 6; }));
    // Stops 1 ms short of 4,000 to show that the limit is not reached early. The final millisecond
    // then ends all six lookups, well before the 6-second limit of the race.
    t.clock.advance(3999);
    EXPECT_FALSE(got.has_value());
    t.clock.advance(1);
    ASSERT_TRUE(until([&] { return got.has_value(); }));
    EXPECT_EQ(*got, "GN");  // a locale without a region
}

TEST(CountryDetection, RaceEndsWithTheLocaleAtSixSeconds) {
    FakeTime t;
    FakeHttpClient never;  // no response scripted: only the 6 s limit of the race can finish it
    CountryDetector d(never, t.clock, {"http://a", "http://b", "http://c", "http://d", "http://e", "http://f"});
    d.setLocaleName(QStringLiteral("fr_CI"));
    std::optional<QString> got;
    d.getCountry(nullptr, [&](const QString& c) { got = c; });
    // No events are processed before this check, so the six requests must be sent within the call
    // itself.
    ASSERT_EQ(never.requests.size(), 6u);
    EXPECT_EQ(never.requests[0].url, QUrl("http://a/"));
    EXPECT_EQ(never.requests[0].timeoutMs, CountryDetector::lookupTimeoutMs);
    t.clock.advance(5999);
    EXPECT_FALSE(got.has_value());
    t.clock.advance(1);
    EXPECT_EQ(got, "CI");
    // Cached from now on: no new detection.
    std::optional<QString> again;
    d.getCountry(nullptr, [&](const QString& c) { again = c; });
    // The callback has already run when the call returns, with no event processing in between.
    // Callers must be ready for an answer that comes at once.
    EXPECT_EQ(again, "CI");
    EXPECT_EQ(never.requests.size(), 6u);
}

TEST(CountryDetection, CallersShareOneDetectionAndDestroyedReceiversAreSkipped) {
    FakeTime t;
    Race race(t, six({{200, R"({"country":"SN"})"}, {500, ""}, {500, ""}, {500, ""}, {500, ""}, {500, ""}}));
    int calls = 0;
    auto gone = std::make_unique<QObject>();
    race.detector->getCountry(gone.get(), [&](const QString&) { ++calls; });
    race.detector->getCountry(nullptr, [&](const QString&) { ++calls; });
    // The receiver is destroyed while the detection is still running. Its callback must be
    // dropped, which leaves one call out of two.
    gone.reset();
    // A third caller joins through the awaitable form, before any answer is in.
    auto task = race.detector->getCountryManual();
    ASSERT_TRUE(until([&] { return race.detector->detected().has_value(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(await(std::move(task)), "SN");
    // The winner may finish before the slower servers have seen their request, so the count is
    // awaited. Six in total, not eighteen, shows that the three callers shared one detection.
    ASSERT_TRUE(until([&] { return race.requests() == 6; }));
    EXPECT_EQ(race.requests(), 6);
}
