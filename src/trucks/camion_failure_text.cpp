/*
 * Tests the exception's real type, so that a dorvik::Error with an empty key falls back to its
 * UTF-8 message like other exceptions.
 */
#include "trucks/camion_failure_text.h"

#include "errors/error.h"
#include "foundation/app_translations.h"

QString camionFailureText(const std::exception& error) {
    if (const auto* e = dynamic_cast<const dorvik::Error*>(&error); e && !e->translationKey().isEmpty())
        return AppTranslations::tr(e->translationKey());
    return QString::fromUtf8(error.what());
}
