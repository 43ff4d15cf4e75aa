#pragma once

#include "docdb/value.h"

#include <QString>

// A product's role in a composed gift ("role_cadeau" of a product).
namespace CadeauRole {
inline const QString base = QStringLiteral("base");
inline const QString composant = QStringLiteral("composant");
inline const QString emballage = QStringLiteral("emballage");
// The trimmed text when it is "base", "composant" or "emballage" (exact letter case), else the
// empty text.
QString parse(const docdb::Value& value);
}  // namespace CadeauRole
