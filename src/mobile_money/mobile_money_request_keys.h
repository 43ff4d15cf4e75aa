#pragma once

#include <QString>

// The fields of a mobile-money payment request and of its answer, as the till sends and reads
// them and the back end reads and answers them ("mobile-money/create", "mobile-money/status").
namespace MobileMoneyRequestKeys {
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString amount = QStringLiteral("amount");
inline const QString paymentMethod = QStringLiteral("payment_method");
inline const QString phone = QStringLiteral("phone");
inline const QString reference = QStringLiteral("reference");
inline const QString credentialsSource = QStringLiteral("credentials_source");
}  // namespace MobileMoneyRequestKeys
