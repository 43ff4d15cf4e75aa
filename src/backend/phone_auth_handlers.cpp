#include "backend/backend_handlers.h"

#include "platform/auth_service.h"
#include "session/utilisateur.h"

#include <phonenumbers/phonenumberutil.h>

#include <QRegularExpression>

namespace backend {

namespace {
using Purpose = VerificationCodes::Purpose;

const QString kPhoneNumber = QStringLiteral("phone_number");
const QString kToken = QStringLiteral("verification_token");

ApiAnswer userReply(const QString& phone, const QString& delivery) {
    docdb::Map user;
    user.insert(kPhoneNumber, docdb::Value(phone));
    ApiAnswer a;
    a.body.insert(QStringLiteral("user"), docdb::Value(user));
    a.body.insert(QStringLiteral("delivery"), docdb::Value(delivery));
    return a;
}

ApiAnswer accountNotFound() { return errorAnswer(400, QStringLiteral("account_not_found")); }
ApiAnswer phoneTaken() { return errorAnswer(400, QStringLiteral("phone_already_taken")); }
ApiAnswer badToken() { return errorAnswer(401, QStringLiteral("invalid_verification_token")); }
ApiAnswer noDomain() { return errorAnswer(503, QStringLiteral("not_configured"), BackendText::notConfigured); }
ApiAnswer badPhone() { return errorAnswer(400, QStringLiteral("invalid_request"), BackendText::noDialCode); }
ApiAnswer notANumber() { return errorAnswer(400, QStringLiteral("invalid_phone_number"), BackendText::invalidPhoneNumber); }
ApiAnswer noSms() { return errorAnswer(503, QStringLiteral("sms_not_configured"), BackendText::smsNotConfigured); }

ApiAnswer tooMany(const VerificationLimits::Refusal& r) {
    const int minutes = (r.retryAfterSecs + 59) / 60;
    const QString& text = r.code == QLatin1String("phone_locked") ? BackendText::phoneLocked : BackendText::tooManyRequests;
    ApiAnswer a = errorAnswer(429, r.code, text.arg(minutes));
    a.body.insert(QStringLiteral("retry_after"), docdb::Value(qint64(r.retryAfterSecs)));
    return a;
}

QString digitsOf(const QString& text) { return VerificationCodes::normalisePhone(text); }
}  // namespace

// The account of a verified number: the one named by all its digits, dial code included. An
// older account named by the last nine digits only is that number's when its user document
// records the same full number; the same nine digits behind another dial code are another
// person's.
QCoro::Task<std::optional<platform::AuthUser>> accountOf(std::shared_ptr<BackendContext> ctx, QString phone) {
    if (auto a = ctx->auth->byEmail(ctx->signInEmail(phone))) co_return a;
    const auto shortForm = ctx->auth->byEmail(ctx->signInEmail2(phone));
    if (!shortForm) co_return std::nullopt;
    const docdb::DocumentSnapshot doc =
        co_await ctx->db().doc(UtilisateurKeys::collection + QLatin1Char('/') + shortForm->uid).get();
    const docdb::Value recorded = doc.data().value(UtilisateurKeys::telephone);
    if (!recorded.isString() || !recorded.toString().trimmed().startsWith(QLatin1Char('+'))) co_return std::nullopt;
    if (digitsOf(recorded.toString()) != digitsOf(phone)) co_return std::nullopt;
    co_return shortForm;
}

namespace {
bool sameEmail(const QString& given, const QString& expected) {
    return given.trimmed().compare(expected, Qt::CaseInsensitive) == 0;
}

// The e-mails are the client's reading of the number: they must be the verified number's own.
std::optional<ApiAnswer> checkClientEmails(const BackendContext& ctx, const docdb::Map& m, const QString& phone) {
    const QString keys[2] = {QStringLiteral("email"), QStringLiteral("email_2")};
    const QString expected[2] = {ctx.signInEmail(phone), ctx.signInEmail2(phone)};
    for (int i = 0; i < 2; ++i) {
        const docdb::Value* v = m.find(keys[i]);
        if (!v || v->isNull()) continue;
        if (!v->isString()) return missingField(keys[i]);
        if (!sameEmail(v->toString(), expected[i]))
            return errorAnswer(422, QStringLiteral("email_mismatch"), BackendText::emailMismatch);
    }
    return std::nullopt;
}
}  // namespace

std::optional<ApiAnswer> checkNewPassword(const QString& password, const std::optional<QString>& confirmation) {
    if (confirmation && *confirmation != password) return errorAnswer(422, QStringLiteral("invalid_password"), BackendText::confirmationMismatch);
    if (password.toUcs4().size() < platform::AuthService::passwordMinLength)
        return errorAnswer(422, QStringLiteral("invalid_password"), BackendText::tooShort);
    return std::nullopt;
}

QCoro::Task<bool> hasUserDocument(std::shared_ptr<BackendContext> ctx, QString uid) {
    const docdb::DocumentReference ref = ctx->db().doc(UtilisateurKeys::collection + QLatin1Char('/') + uid);
    const docdb::DocumentSnapshot snap = co_await ref.get();
    co_return snap.exists();
}

// An international number as a phone field gives it: a leading "+" and the dial code, then 8
// to 15 digits in all, possibly grouped by blanks, dots or hyphens. Without its dial code a
// number could name the same digits in several countries; a dial code typed twice is refused
// rather than becoming an account nobody can sign in to.
bool plausiblePhone(const QString& phone) {
    static const QRegularExpression shape(QStringLiteral(R"(^\+[0-9][0-9 .\-]*$)"));
    const int digits = int(VerificationCodes::normalisePhone(phone).size());
    return shape.match(phone.trimmed()).hasMatch() && digits >= 8 && digits <= 15;
}

// A number some country gives out, by libphonenumber's plan of that country's numbers: a dial
// code that names no country ("+22 620001234" is read as "+226 20001234") sends no SMS.
bool validPhone(const QString& phone) {
    using i18n::phonenumbers::PhoneNumberUtil;
    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    i18n::phonenumbers::PhoneNumber number;
    if (util->Parse(phone.trimmed().toStdString(), "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR) return false;
    return util->IsValidNumber(number);
}

QCoro::Task<ApiAnswer> handleSendCode(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    std::optional<ApiAnswer> error;
    const auto phone = textField(parsed.map, kPhoneNumber, &error);
    if (!phone) co_return *error;
    const docdb::Value forgotValue = parsed.map.value(QStringLiteral("forgot-password"));
    if (!forgotValue.isNull() && !forgotValue.isBool())
        co_return errorAnswer(400, QStringLiteral("invalid_request"), QStringLiteral("\"forgot-password\" must be true or false."));
    const bool forgot = forgotValue.isBool() && forgotValue.toBool();
    if (!plausiblePhone(*phone)) co_return badPhone();
    if (!validPhone(*phone)) co_return notANumber();
    if (ctx->signInDomain().isEmpty()) co_return noDomain();
    if (!ctx->sms && !ctx->deps.codesToConsole) co_return noSms();
    if (auto no = ctx->limits.allowSend(*phone, req.peer)) co_return tooMany(*no);

    const auto account = co_await accountOf(ctx, *phone);
    if (forgot && !account) co_return accountNotFound();
    // An account whose records were never written is a registration to resume, not a taken number.
    if (!forgot && account) {
        const bool complete = co_await hasUserDocument(ctx, account->uid);
        if (complete) co_return phoneTaken();
    }

    const QString code = ctx->codes.issue(*phone, forgot ? Purpose::ResetPassword : Purpose::Register);
    ctx->limits.recordCode(*phone);
    if (!ctx->sms) {
        ctx->console(BackendText::consoleLine.arg(*phone, code));
        co_return userReply(*phone, QStringLiteral("console"));
    }
    const QString text = BackendText::codeSms.arg(code);
    const bool sent = co_await ctx->sms->send(*phone, text);
    if (!sent) co_return errorAnswer(503, QStringLiteral("sms_not_sent"), BackendText::smsNotSent);
    co_return userReply(*phone, QStringLiteral("sms"));
}

QCoro::Task<ApiAnswer> handleVerifyCode(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    std::optional<ApiAnswer> error;
    const auto phone = textField(parsed.map, kPhoneNumber, &error);
    const auto code = textField(parsed.map, QStringLiteral("verification_code"), &error);
    if (error) co_return *error;
    if (auto no = ctx->limits.allowCheck(*phone, req.peer)) co_return tooMany(*no);
    QString token;
    const VerificationCodes::CheckResult result = ctx->codes.check(*phone, *code, &token);
    if (result == VerificationCodes::CheckResult::Ok)
        ctx->limits.recordSuccess(*phone);
    else
        ctx->limits.recordFailure(*phone, req.peer);
    switch (result) {
    case VerificationCodes::CheckResult::Ok: {
        ApiAnswer a;
        a.body.insert(QStringLiteral("verified"), docdb::Value(true));
        a.body.insert(kToken, docdb::Value(token));
        co_return a;
    }
    case VerificationCodes::CheckResult::Expired:
        co_return errorAnswer(422, QStringLiteral("code_expired"), BackendText::codeExpired);
    case VerificationCodes::CheckResult::TooManyAttempts:
        co_return errorAnswer(422, QStringLiteral("too_many_attempts"), BackendText::tooManyAttempts);
    case VerificationCodes::CheckResult::Wrong:
    case VerificationCodes::CheckResult::NoCode:
        break;
    }
    co_return errorAnswer(422, QStringLiteral("invalid_phone_code"));
}

QCoro::Task<ApiAnswer> handleResetPassword(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    const docdb::Map& m = parsed.map;
    if (!m.has(kToken) && !req.authorization.isEmpty()) {
        ApiAnswer a = co_await resetPasswordAsManager(ctx, req, m);
        co_return a;
    }
    std::optional<ApiAnswer> error;
    const auto token = textField(m, kToken, &error);
    if (!token) co_return badToken();
    const auto password = textField(m, QStringLiteral("password"), &error);
    const auto confirmation = textField(m, QStringLiteral("password_confirmation"), &error);
    const auto phone = textField(m, kPhoneNumber, &error);
    if (error) co_return *error;
    if (auto bad = checkNewPassword(*password, confirmation)) co_return *bad;
    if (!plausiblePhone(*phone)) co_return badPhone();
    if (ctx->signInDomain().isEmpty()) co_return noDomain();
    if (auto bad = checkClientEmails(*ctx, m, *phone)) co_return *bad;
    if (!ctx->codes.consumeToken(*token, *phone, Purpose::ResetPassword)) co_return badToken();
    const auto account = co_await accountOf(ctx, *phone);
    if (!account) co_return accountNotFound();
    QCoro::Task<qint64> setting = ctx->auth->setPasswordOffThread(account->uid, *password);
    co_await setting;
    ApiAnswer a;
    a.body.insert(QStringLiteral("message"), docdb::Value(BackendText::passwordChanged));
    co_return a;
}

namespace {
ApiAnswer accountAnswer(const platform::AuthUser& account, ApiAnswer a = {}) {
    a.body.insert(QStringLiteral("uid"), docdb::Value(account.uid));
    a.body.insert(QStringLiteral("email"), docdb::Value(account.email));
    return a;
}

// The account and its records together: a batch that failed takes the account back, so that
// the number is free for the next try, unless its records came from elsewhere meanwhile.
QCoro::Task<ApiAnswer> completeRegistration(std::shared_ptr<BackendContext> ctx, Registration r, platform::AuthUser account) {
    std::optional<ApiAnswer> written;
    try {
        ApiAnswer a = co_await writeRegistrationRecords(ctx, r, account);
        written = std::move(a);
    } catch (const std::exception& e) {
        ctx->console(QStringLiteral("user/register: the records of %1 were not written: %2").arg(account.uid, QString::fromUtf8(e.what())));
    }
    if (written) co_return accountAnswer(account, *written);
    const bool complete = co_await hasUserDocument(ctx, account.uid);
    if (!complete) ctx->auth->deleteByEmail(account.email);
    co_return errorAnswer(503, QStringLiteral("unavailable"));
}
}  // namespace

// With the records' fields ("nom", "entreprise", "telephone"), the account and its records are
// made in one go; without them (older tills), the account only, its records following at
// "user/register/records".
QCoro::Task<ApiAnswer> handleRegister(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    const docdb::Map& m = parsed.map;
    std::optional<ApiAnswer> error;
    const auto token = textField(m, kToken, &error);
    if (!token) co_return badToken();
    const auto phone = textField(m, kPhoneNumber, &error);
    const auto password = textField(m, QStringLiteral("password"), &error);
    if (error) co_return *error;
    std::optional<QString> confirmation;
    if (m.has(QStringLiteral("password_confirmation"))) {
        confirmation = textField(m, QStringLiteral("password_confirmation"), &error);
        if (error) co_return *error;
    }
    if (!plausiblePhone(*phone)) co_return badPhone();
    if (auto bad = checkNewPassword(*password, confirmation)) co_return *bad;
    if (ctx->signInDomain().isEmpty()) co_return noDomain();
    const QString email = ctx->signInEmail(*phone);
    const bool withRecords = m.has(UtilisateurKeys::nom) || m.has(UtilisateurKeys::entreprise);
    Registration records;
    if (withRecords) {
        // Refused before the token is spent: a field to correct is not a new code to ask for.
        platform::AuthUser named;
        named.email = email;
        records = registrationOf(*ctx, m, named);
        if (records.error) co_return *records.error;
    }
    if (!ctx->codes.consumeToken(*token, *phone, Purpose::Register)) co_return badToken();

    // An older account of this very number (named by its last nine digits) is this number's.
    if (const auto older = co_await accountOf(ctx, *phone); older && older->email != email) co_return phoneTaken();
    const auto existing = ctx->auth->byEmail(email);
    if (!existing) {
        QCoro::Task<platform::AuthUser> making = ctx->auth->createAccountOffThread(email, *password);
        const platform::AuthUser made = co_await making;
        if (!withRecords) co_return accountAnswer(made);
        ApiAnswer a = co_await completeRegistration(ctx, records, made);
        co_return a;
    }
    const bool complete = co_await hasUserDocument(ctx, existing->uid);
    if (complete) co_return phoneTaken();
    // The token proves the number: its half-made account takes the new password and resumes,
    // and whoever made it before loses every session of it.
    QCoro::Task<qint64> setting = ctx->auth->setPasswordOffThread(existing->uid, *password);
    co_await setting;
    if (withRecords) {
        ApiAnswer a = co_await completeRegistration(ctx, records, *existing);
        co_return a;
    }
    ApiAnswer a = errorAnswer(409, QStringLiteral("phone_already_taken"));
    a.body.insert(QStringLiteral("resumable"), docdb::Value(true));
    co_return accountAnswer(*existing, a);
}

QCoro::Task<ApiAnswer> handleConfig(std::shared_ptr<BackendContext> ctx, ApiRequest) {
    ApiAnswer a;
    a.body.insert(QStringLiteral("sign_in_email_domain"), docdb::Value(ctx->signInDomain().toLower()));
    co_return a;
}

}  // namespace backend
