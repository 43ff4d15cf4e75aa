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
