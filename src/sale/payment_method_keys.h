#pragma once

#include <QString>

// The names of a payment method's map, as the till offers it and the checkout reads it.
namespace PaymentMethodKeys {
inline const QString nom = QStringLiteral("nom");
inline const QString image = QStringLiteral("image");
// Paid through the mobile-money provider, by its method code.
inline const QString djomy = QStringLiteral("djomy");
inline const QString djomyMethod = QStringLiteral("djomy_method");
}  // namespace PaymentMethodKeys
