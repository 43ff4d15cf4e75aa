/*
 * Turns a stored exception into display text by rethrowing it and sorting what comes out by type.
 */
#include "catalogue/failure_text.h"

#include "errors/error.h"
#include "foundation/app_translations.h"

namespace CatalogueFeedback {

QString failureText(const std::exception_ptr& error) {
    try {
        // rethrow_exception requires a non-null pointer, so error must hold an exception.
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        return ::tr(e.translationKey());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return ::tr(dorvik::kUnknownErrorKey);
}

}  // namespace CatalogueFeedback
