#pragma once

#include "foundation/app_translations.h"

#include <QString>

#include <functional>

// A rule's translation key as the text under the field (empty stays empty).
inline QString authFieldMessage(const QString& key) { return key.isEmpty() ? QString() : AppTranslations::tr(key); }

// A validator for MakeForm fields built from a rule that answers a key.
inline std::function<QString(const QString&)> authValidator(std::function<QString(const QString&)> rule) {
    return [rule = std::move(rule)](const QString& text) { return authFieldMessage(rule(text)); };
}
