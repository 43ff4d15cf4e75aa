#pragma once

#include <QString>

// One HR alert, rebuilt on every reading: texts already translated, the priority ("high",
// "medium", "low") and the kind, which the dashboard opens and counts by.
struct RhAlerte {
    QString title;
    QString message;
    QString priority;
    QString type;

    static inline const QString congeAttente = QStringLiteral("conge_attente");
    static inline const QString absenceAttente = QStringLiteral("absence_attente");
    static inline const QString contratFin = QStringLiteral("contrat_fin");
    static inline const QString bulletinEnRetard = QStringLiteral("bulletin_en_retard");

    static inline const QString high = QStringLiteral("high");
    static inline const QString medium = QStringLiteral("medium");
    static inline const QString low = QStringLiteral("low");
};
