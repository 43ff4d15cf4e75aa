/*
 * Builds a translation key from an identifier, asks for its text, and falls back to spacing out
 * the identifier.
 */
#include "roles/permission_labels.h"

#include "foundation/app_translations.h"

namespace PermissionLabels {

namespace {
QString translatedOr(const QString& key, const QString& identifier) {
    const QString text = AppTranslations::tr(key);
    // Getting the key itself back is taken to mean that no translation exists.
    return text != key ? text : humanize(identifier);
}
}  // namespace

QString humanize(const QString& identifier) {
    if (identifier.isEmpty()) return {};
    QString out;
    out.reserve(identifier.size() + 8);
    out.append(identifier.at(0).toUpper());
    for (qsizetype i = 1; i < identifier.size(); ++i) {
        const QChar c = identifier.at(i);
        // Digits and underscores equal both their forms, so the second test keeps them unspaced.
        // Each capital gets its own space: "TVAReduite" gives "T V A Reduite".
        if (c == c.toUpper() && c != c.toLower()) out.append(QLatin1Char(' '));
        out.append(c);
    }
    return out;
}

QString role(const QString& name) {
    if (name.isEmpty()) return {};
    return translatedOr(roleKey(name), name);
}

QString group(const QString& key) { return translatedOr(groupKey(key), key); }

QString permission(UserAction action) { return translatedOr(permissionKey(action), UserActions::name(action)); }

}  // namespace PermissionLabels
