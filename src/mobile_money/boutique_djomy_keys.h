#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a shop's two mobile-money ledgers and the names of the back end's two
// callables with their arguments and reply fields.
namespace BoutiqueDjomyKeys {

inline const QString& paiements = Collections::paiementsDjomy;
// Written by the back end only, like the payments: a shop's payouts, and the lock its payout
// requests take one at a time.
inline const QString decaissements = QStringLiteral("decaissements_djomy");
inline const QString verrous = QStringLiteral("verrous_decaissements_djomy");

inline constexpr int kLedgerLimit = 200;
inline constexpr int kPayoutLedgerLimit = 50;

// Ledger entries (both ledgers).
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString boutiqueNom = QStringLiteral("boutique_nom");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString credentialsSource = QStringLiteral("credentials_source");
inline const QString status = QStringLiteral("status");
inline const QString amount = QStringLiteral("amount");
inline const QString receivedAmount = QStringLiteral("received_amount");
inline const QString receivedAmountCamel = QStringLiteral("receivedAmount");
inline const QString devise = QStringLiteral("devise");
inline const QString paymentMethod = QStringLiteral("payment_method");
inline const QString phone = QStringLiteral("phone");
inline const QString source = QStringLiteral("source");
inline const QString reference = QStringLiteral("reference");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString updatedAt = QStringLiteral("updated_at");
inline const QString beneficiaryName = QStringLiteral("beneficiary_name");
inline const QString provider = QStringLiteral("provider");
inline const QString totalAmountToPay = QStringLiteral("total_amount_to_pay");
inline const QString errorMessage = QStringLiteral("error_message");
inline const QString djomyOrderId = QStringLiteral("djomy_order_id");
inline const QString createdBy = QStringLiteral("created_by");  // the user who asked the payout
inline const QString lastPayoutId = QStringLiteral("last_payout_id");  // on the shop's lock

// The callables.
inline const QString overviewCallable = QStringLiteral("getBoutiqueDjomyOverview");
inline const QString payoutCallable = QStringLiteral("requestBoutiqueDjomyPayout");

// Their arguments and replies.
namespace Reply {
inline const QString boutiqueId = QStringLiteral("boutiqueId");
inline const QString boutiqueNom = QStringLiteral("boutiqueNom");
inline const QString devise = QStringLiteral("devise");
inline const QString credentialsSource = QStringLiteral("credentialsSource");
inline const QString canPayout = QStringLiteral("canPayout");
inline const QString liveSync = QStringLiteral("liveSync");
inline const QString payoutBlockedReason = QStringLiteral("payoutBlockedReason");
inline const QString stats = QStringLiteral("stats");
inline const QString payments = QStringLiteral("payments");
inline const QString payouts = QStringLiteral("payouts");
inline const QString id = QStringLiteral("id");
inline const QString reference = QStringLiteral("reference");
inline const QString status = QStringLiteral("status");
inline const QString amount = QStringLiteral("amount");
inline const QString paymentMethod = QStringLiteral("paymentMethod");
inline const QString phone = QStringLiteral("phone");
inline const QString source = QStringLiteral("source");
inline const QString createdAt = QStringLiteral("createdAt");
inline const QString beneficiaryName = QStringLiteral("beneficiaryName");
inline const QString provider = QStringLiteral("provider");
inline const QString reservedAmount = QStringLiteral("reservedAmount");
inline const QString errorMessage = QStringLiteral("errorMessage");
inline const QString djomyOrderId = QStringLiteral("djomyOrderId");
inline const QString topupRequired = QStringLiteral("topupRequired");
inline const QString topupAmount = QStringLiteral("topupAmount");
}  // namespace Reply

// The statistics' fields, in the reply's "stats".
namespace Stats {
inline const QString count = QStringLiteral("count");
inline const QString successCount = QStringLiteral("successCount");
inline const QString pendingCount = QStringLiteral("pendingCount");
inline const QString failedCount = QStringLiteral("failedCount");
inline const QString successAmount = QStringLiteral("successAmount");
inline const QString pendingAmount = QStringLiteral("pendingAmount");
inline const QString failedAmount = QStringLiteral("failedAmount");
inline const QString paidOut = QStringLiteral("paidOut");
inline const QString availableAmount = QStringLiteral("availableAmount");
}  // namespace Stats

// What the back end says of where a shop's credentials come from.
namespace CredentialsSource {
inline const QString boutique = QStringLiteral("boutique");
inline const QString global = QStringLiteral("global");
inline const QString none = QStringLiteral("none");
}  // namespace CredentialsSource

// Why a payout is refused: "payoutBlockedReason", and the message of a refused request.
namespace Refusal {
inline const QString notConfigured = QStringLiteral("djomy_not_configured");
inline const QString ownCredentialsRequired = QStringLiteral("own_credentials_required");
inline const QString notAdmin = QStringLiteral("not_admin");
inline const QString pendingPayout = QStringLiteral("pending_payout");
inline const QString nothingAvailable = QStringLiteral("nothing_available");
inline const QString invalidAmount = QStringLiteral("invalid_amount");
inline const QString invalidPhone = QStringLiteral("invalid_phone");
inline const QString invalidProvider = QStringLiteral("invalid_provider");
}  // namespace Refusal

inline const QString defaultDevise = QStringLiteral("GNF");
inline const QString orangeMoney = QStringLiteral("OM");
inline const QString posSource = QStringLiteral("pos");
inline const QString pendingStatus = QStringLiteral("PENDING");
inline const QString createdStatus = QStringLiteral("CREATED");

}  // namespace BoutiqueDjomyKeys
