#pragma once

#include <QCoro/QCoroTask>
#include <QString>

struct SessionServices;
namespace platform {
class DeploymentSettings;
class KeyValueStore;
}  // namespace platform

// The domain of the sign-in e-mails built from phone numbers is the back end's: a till pointed
// at a shared server learns it there ("config", or an e-mail the server answered) and keeps it
// in the local store for the next start and for the times the server cannot be reached. Each
// answer counts for the API address it came from only. Before any answer: the deployment's
// setting (the embedded profile's, which the embedded back end reads too).
namespace SignInDomain {

inline constexpr int kAskTimeoutMs = 5000;

// Takes what the local store kept and the deployment's setting, when the session's services
// are made (the application's start, a test's world); current() answers from them until the
// back end says.
void prime(const platform::KeyValueStore& store, const platform::DeploymentSettings& settings);
QString current();
// Asks the back end unless it answered already in this run; the domain to use either way.
QCoro::Task<QString> ensure(const SessionServices& session);
// Keeps what the back end at the present API address said.
void learn(platform::KeyValueStore& store, const QString& domain);
void learnFromEmail(platform::KeyValueStore& store, const QString& email);
// Tests: forgets this run's answer (the kept one stays in the local store).
void forgetForTests();

}  // namespace SignInDomain

namespace SignInDomainApi {
inline const QString path = QStringLiteral("config");
inline const QString domain = QStringLiteral("sign_in_email_domain");
}  // namespace SignInDomainApi
