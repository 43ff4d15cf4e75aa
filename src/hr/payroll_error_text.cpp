/*
 * Chooses between a translated text and the failure's own words.
 */
#include "hr/payroll_error_text.h"

#include "errors/error.h"
#include "foundation/app_translations.h"

namespace PayrollErrorText {

QString of(const std::exception& error) {
    if (const auto* e = dynamic_cast<const dorvik::Error*>(&error)) {
        // The detail is shown only under the unknown-error key and when it is not empty; any other
        // key is translated.
        if (e->translationKey() != dorvik::kUnknownErrorKey || e->detail().isEmpty()) return AppTranslations::tr(e->translationKey());
        return e->detail();
    }
    const QString what = QString::fromUtf8(error.what());
    return what.isEmpty() ? AppTranslations::tr(dorvik::kUnknownErrorKey) : what;
}

}  // namespace PayrollErrorText
