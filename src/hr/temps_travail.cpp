/*
 * Offers the stored names of the working times and translates them for display, both from a single
 * table. A row added there appears in the choices and gets its label together.
 */
#include "hr/temps_travail.h"

#include "foundation/app_translations.h"

#include <array>
#include <utility>

namespace {
// The first text is the stored value and must stay as it is, or saved employees would no longer
// match their row; only the second leads to a translation.
const std::array<std::pair<const char*, const char*>, 6> kTtNames{{{"Temps plein", "work_time_full"},
                                                                    {"Temps partiel", "work_time_part"},
                                                                    {"Temps partagé", "work_time_shared"},
                                                                    {"Travail flexible", "work_time_flexible"},
                                                                    {"Travail de nuit", "work_time_night"},
                                                                    {"Travail en rotation", "work_time_rotation"}}};
}  // namespace

namespace TempsTravail {

const QStringList& choices() {
    static const QStringList names = [] {
        QStringList out;
        for (const auto& [name, key] : kTtNames) out << QString::fromUtf8(name);
        return out;
    }();
    return names;
}

QString label(const QString& stored) {
    for (const auto& [name, key] : kTtNames)
        if (stored == QString::fromUtf8(name)) return AppTranslations::tr(QString::fromLatin1(key));
    // An unknown or empty text is shown unchanged.
    return stored;
}

}  // namespace TempsTravail
