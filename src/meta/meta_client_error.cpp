#include "meta/meta_client_error.h"

#include "meta/meta_callable_keys.h"
#include "session/callable_functions.h"

MetaClientError::MetaClientError(QString message, bool notConfigured)
    : dorvik::Error(QStringLiteral("meta-client"), QString(), std::move(message), QStringLiteral("meta")), notConfigured_(notConfigured) {}

bool metaNotConfigured(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const MetaClientError& e) {
        return e.notConfigured();
    } catch (const CallableError& e) {
        return e.details().isMap() && e.details().toMap().value(MetaCallableKeys::reason) == docdb::Value(MetaCallableKeys::notConfigured);
    } catch (...) {
        // Only a question about the error: any other failure is not a missing configuration,
        // and the caller still holds it to report.
        return false;
    }
}
