/*
 * Picks and words the screens offered for the customer display, working only on the targets passed
 * in and keeping no state.
 */
#include "customer_display/customer_display_picker_model.h"

#include "foundation/app_translations.h"

#include <QStringList>

#include <cmath>

namespace CustomerDisplayPickerModel {

// The first screen that is not primary wins: of primary A, then B and C, it is B. A lone primary
// is taken itself, and an empty list gives an empty id.
QString preselectedId(const CustomerDisplayTargets& targets) {
    for (const CustomerDisplayTarget& t : targets)
        if (!t.isPrimary) return t.id;
    return targets.empty() ? QString() : targets.front().id;
}

QString title(const CustomerDisplayTarget& target) {
    const QString name = target.name.value_or(QString()).trimmed();
    if (!name.isEmpty()) return name;
    return AppTranslations::trParams(QStringLiteral("customer_display_screen_n"),
                                     {{QStringLiteral("number"), QString::number(target.index)}});
}

QString subtitle(const CustomerDisplayTarget& target) {
    QStringList parts;
    if (target.isPrimary) parts << AppTranslations::tr(QStringLiteral("customer_display_screen_primary"));
    // An unknown size is left out; 1919.6 by 1080 reads 1920 × 1080.
    if (target.width > 0 && target.height > 0)
        parts << QStringLiteral("%1 × %2").arg(std::llround(target.width)).arg(std::llround(target.height));
    return parts.join(QStringLiteral(" · "));
}

std::optional<CustomerDisplayTarget> chosen(const CustomerDisplayTargets& targets, const QString& selectedId) {
    for (const CustomerDisplayTarget& t : targets)
        if (t.id == selectedId) return t;
    // An id no longer listed falls back to the first target, even a primary one.
    if (targets.empty()) return std::nullopt;
    return targets.front();
}

}  // namespace CustomerDisplayPickerModel
