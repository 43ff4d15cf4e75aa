#pragma once

#include <QString>

// The stored names of one pay line inside a payslip's "lignes".
namespace LigneBulletinKeys {
inline const QString libelle = QStringLiteral("libelle");
inline const QString base = QStringLiteral("base");
inline const QString taux = QStringLiteral("taux");
inline const QString gain = QStringLiteral("gain");
inline const QString retenue = QStringLiteral("retenue");
inline const QString type = QStringLiteral("type");
}  // namespace LigneBulletinKeys

// The kinds of line the payroll writes; a line without one reads as "normal".
namespace LigneBulletinType {
inline const QString normal = QStringLiteral("normal");
inline const QString avantage = QStringLiteral("avantage");
inline const QString prime = QStringLiteral("prime");
inline const QString heuresSup = QStringLiteral("heures_sup");
inline const QString deduction = QStringLiteral("deduction");
}  // namespace LigneBulletinType
