#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Clock;
class DeploymentSettings;
class HttpClient;
class Timer;
}  // namespace platform

// The answers of the IP-to-country services, read as country codes.
namespace CountryParse {
std::optional<QString> normalizeIsoCountry(const std::optional<QString>& text);
std::optional<QString> fromJson(const QByteArray& body, const QString& field, bool requireSuccess = false);
std::optional<QString> fromPlain(const QByteArray& body);
std::optional<QString> fromCloudflare(const QByteArray& body);
// The region of a locale name ("fr_GN", "en-US"), withdrawn codes replaced; "GN" when none.
QString localeCountryFallback(const QString& localeName);
}  // namespace CountryParse

// Finds once per run the country the device is in: six lookups race, the first valid answer
// wins; when none answers, the locale decides. Every caller shares the one detection.
class CountryDetector : public QObject {
    Q_OBJECT
public:
    static constexpr int lookupTimeoutMs = 4000;
    static constexpr int raceTimeoutMs = 6000;

    // bases: the six services' base addresses in lookup order (an empty one fails at once).
    // http and clock (the race's limit) outlive the detector.
    CountryDetector(platform::HttpClient& http, platform::Clock& clock, QStringList bases, QObject* parent = nullptr);
    ~CountryDetector() override;
    // The deployment's six service addresses, in lookup order.
    static QStringList servicesOf(const platform::DeploymentSettings& settings);

    // Calls done with the country (at once when known). The receiver guards the call: when it
    // is destroyed first, done is never called.
    void getCountry(QObject* receiver, std::function<void(const QString&)> done);
    QCoro::Task<QString> getCountryManual();

    std::optional<QString> detected() const { return detected_; }
    bool running() const { return running_; }

    // The locale name the fallback reads (the system locale unless a test sets it).
    void setLocaleName(const QString& name) { localeName_ = name; }
    QString localeFallback() const;
    // Where no service answered, a better guess than the locale: the country of the shop in use
    // (its phone's), asked each time a caller wants the country, so that it follows a sign-in.
    void setPreferred(std::function<std::optional<QString>()> preferred) { preferred_ = std::move(preferred); }

signals:
    void countryDetected(const QString& code);

private:
    struct Waiter {
        QPointer<QObject> receiver;
        bool guarded;
        std::function<void(const QString&)> done;
    };
    void start();
    void lookupEnded(std::optional<QString> code);
    void finish(const QString& code);

    platform::HttpClient* http_;
    platform::Clock* clock_;
    QStringList bases_;
    std::optional<QString> localeName_;
    std::function<std::optional<QString>()> preferred_;
    std::optional<QString> detected_;
    bool answered_ = false;  // by a service, not by a guess
    QString current() const;
    bool running_ = false;
    int pending_ = 0;
    std::unique_ptr<platform::Timer> raceTimer_;
    std::vector<Waiter> waiters_;
};
