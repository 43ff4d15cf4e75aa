/*
 * Turns a held failure into log text by rethrowing and catching it, since an exception_ptr gives
 * no direct access to its content.
 */
#include "errors/what_of.h"

namespace dorvik {

QString whatOf(const std::exception_ptr& error) {
    if (!error) return QStringLiteral("no failure");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("a failure that is no exception");
    }
}

}  // namespace dorvik
