#pragma once

#include <QString>

namespace PaymentHelpers {
// "Chèque" and "cheque", whatever the case and the spaces around.
bool isChequePaymentMethod(const QString& method);
}  // namespace PaymentHelpers
