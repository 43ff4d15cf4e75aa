/*
 * Gives the request handlers their common helpers: choosing a configured dependency or its
 * fallback, building error answers, reading JSON bodies and turning a phone number into its
 * sign-in e-mails. Bad input comes back as a ready 400 answer instead of an exception, so a
 * handler can return it as it is.
 */
#include "backend/backend_context.h"

#include "docdb/json.h"
#include "foundation/record_fields.h"
#include "platform/deployment_settings.h"
#include "platform/file_storage.h"

#include <cstdio>

namespace backend {

void BackendContext::console(const QString& line) const {
    if (deps.console) {
        deps.console(line);
        return;
    }
    // Flushed line by line, since standard output into a pipe or file is otherwise held in a
    // buffer.
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

platform::FileStorage* BackendContext::storage() const {
    if (deps.files) return deps.files.get();  // a shared server keeps them with the devices' files
    return deps.pictures.get();
}

ApiAnswer errorAnswer(int status, const QString& code, const QString& message) {
    ApiAnswer a;
    a.status = status;
    a.body.insert(QStringLiteral("error"), docdb::Value(code));
    if (!message.isEmpty()) a.body.insert(QStringLiteral("message"), docdb::Value(message));
    return a;
}

ApiAnswer missingField(const QString& key) {
    return errorAnswer(400, QStringLiteral("invalid_request"),
                       QStringLiteral("The field \"%1\" is missing or is not a text.").arg(key));
}

ParsedBody parseBody(const QByteArray& body) {
    ParsedBody out;
    QString err;
    const docdb::Value v = docdb::json::read(body, &err);
    // A lone number or an array can be valid JSON without being an object, so the kind is checked
    // besides the parse error.
    if (!err.isEmpty() || !v.isMap())
        out.error = errorAnswer(400, QStringLiteral("invalid_request"), QStringLiteral("The body must be a JSON object."));
    else
        out.map = v.toMap();
    return out;
}

std::optional<QString> textField(const docdb::Map& map, const QString& key, std::optional<ApiAnswer>* error) {
    const docdb::Value* v = map.find(key);
    if (!v || !v->isString()) {
        // An error already set is kept, so several fields can be read with one error variable and
        // the first bad one is reported.
        if (error && !*error) *error = missingField(key);
        return std::nullopt;
    }
    return v->toString();
}

QString entrepriseIdOf(const docdb::Map& record) {
    const docdb::Value* v = record.findPath(records::entrepriseIdPath);
    return v && v->isString() ? v->toString() : QString();
}

QString BackendContext::signInDomain() const {
    const QString own = deps.signInDomain.trimmed();
    if (!own.isEmpty()) return own;
    return settings().value(platform::Setting::signInEmailDomain).trimmed();
}

namespace {
QString digitsOf(const QString& phone) {
    QString d;
    for (QChar c : phone)
        if (c.isDigit()) d += c;
    return d;
}
QString emailFor(const QString& local, const QString& domain) {
    // Without this check a phone with no digits would yield "@" and the domain.
    if (local.isEmpty() || domain.isEmpty()) return {};
    return (local + QLatin1Char('@') + domain).toLower();
}
}  // namespace

QString BackendContext::signInEmail(const QString& phone) const { return emailFor(digitsOf(phone), signInDomain()); }
// "+999 123 456 789" has the digits 999123456789, of which this keeps 123456789, without the dial
// code. With nine digits or fewer, both e-mails are the same.
QString BackendContext::signInEmail2(const QString& phone) const { return emailFor(digitsOf(phone).right(9), signInDomain()); }

}  // namespace backend
