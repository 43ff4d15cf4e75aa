/*
 * Composes a failure's text when it is created and tests failures for a code, whether caught by
 * reference or held in an exception_ptr.
 */
#include "errors/error.h"

namespace dorvik {

Error::Error(QString code, QString translationKey, QString detail, QString domain)
    : code_(std::move(code)), key_(std::move(translationKey)), detail_(std::move(detail)) {
    const QString tag = domain.isEmpty() ? code_ : domain + QLatin1Char('/') + code_;
    // Stored as bytes because what() returns a bare pointer, which must stay valid as long as the
    // error does.
    what_ = (QLatin1Char('[') + tag + QStringLiteral("] ") + detail_).toUtf8();
}

bool hasCode(const std::exception& error, QAnyStringView code) {
    const auto* e = dynamic_cast<const Error*>(&error);
    return e && QAnyStringView::compare(e->code(), code) == 0;
}

bool hasCode(const std::exception_ptr& error, QAnyStringView code) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return hasCode(e, code);
    } catch (...) {
        return false;  // not of the family: it carries no code
    }
}

}  // namespace dorvik
