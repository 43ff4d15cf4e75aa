/*
 * Turns a status text into a tone, then a tone into a colour. The two steps are separate so that
 * the caller can supply its own colours without touching how statuses are grouped.
 */
#include "hr/statut_color.h"

#include <QStringList>

StatutColor statutColor(const QString& status) {
    static const QStringList green{QStringLiteral("approuve"), QStringLiteral("validee"), QStringLiteral("integree"),
                                   QStringLiteral("payee"),    QStringLiteral("actif"),   QStringLiteral("valide")};
    static const QStringList orange{QStringLiteral("enAttente"), QStringLiteral("en_attente"), QStringLiteral("projet"),
                                    QStringLiteral("brouillon")};
    static const QStringList red{QStringLiteral("refuse"), QStringLiteral("annulee"), QStringLiteral("annule")};
    if (green.contains(status)) return StatutColor::green;
    if (orange.contains(status)) return StatutColor::orange;
    if (red.contains(status)) return StatutColor::red;
    return StatutColor::blueGrey;
}

QColor statutToneColor(StatutColor tone, const std::function<QColor(StatutColor)>& tones) {
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (tones) return tones(tone);
    switch (tone) {
    case StatutColor::green:
        return QColor(0x10, 0xB9, 0x81);
    case StatutColor::orange:
        return QColor(0xF5, 0x9E, 0x0B);
    case StatutColor::red:
        return QColor(0xEF, 0x44, 0x44);
    // Takes blueGrey and any tone without a case of its own, so every path returns a colour.
    default:
        return QColor(0x64, 0x74, 0x8B);
    }
}
