#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <optional>

// The payment methods a shop's till offers, as maps {"nom", "image", "djomy", "djomy_method"}.
namespace PosPaymentMethods {

// The two provider rows only when the shop's mobile money is configured; otherwise a plain
// "Orange Money" recorded by hand.
docdb::Array buildPosPaymentMethods(const Boutique& boutique);
std::optional<QString> djomyMethodId(const docdb::Map& method);
bool isDjomyPaymentMethod(const docdb::Map& method);
std::optional<QString> imageForPaymentMethodName(const QString& nom, const Boutique& boutique);

}  // namespace PosPaymentMethods
