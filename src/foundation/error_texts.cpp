/*
 * Picks the text to show for a failure; the exception_ptr overload rethrows it to recover the
 * exception and hands that to the other overload.
 */
#include "foundation/error_texts.h"

#include "errors/error.h"
#include "foundation/app_translations.h"

namespace ErrorTexts {

QString shown(const std::exception& error) {
    if (const auto* known = dynamic_cast<const dorvik::Error*>(&error)) {
        // An unknown error without a detail falls through to its translated sentence.
        if (known->translationKey() == dorvik::kUnknownErrorKey && !known->detail().isEmpty()) return known->detail();
        return AppTranslations::tr(known->translationKey());
    }
    return QString::fromUtf8(error.what());
}

QString shown(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return shown(e);
    } catch (...) {
    }
    // Reached only when the thrown value does not derive from std::exception.
    return AppTranslations::tr(QStringLiteral("unknown_error_occurred"));
}

}  // namespace ErrorTexts
