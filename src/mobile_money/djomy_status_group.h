#pragma once

#include <QString>

// The groups of the provider's status words that the shop's screens filter and colour by, and
// that the back end asks of a shop's payouts before it takes another.
enum class DjomyStatusGroup { success, pending, failed, other };

namespace DjomyStatus {

// Upper-cased first: "success" SUCCESS, CAPTURED, COMPLETED; "pending" PENDING, CREATED,
// READY_TO_PROCESS, PARTIALLY_PROCESSED, REDIRECTED, PROCESSING; "failed" FAILED, REJECTED,
// CANCELLED, CANCELED, TIMEOUT, REFUNDED; anything else "other".
DjomyStatusGroup groupOf(const QString& status);

}  // namespace DjomyStatus
