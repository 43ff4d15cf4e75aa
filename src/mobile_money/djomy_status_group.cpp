/*
 * Sorts a provider's status word into one of four groups by looking its upper-cased form up in
 * three fixed sets.
 */
#include "mobile_money/djomy_status_group.h"

#include <QSet>

namespace DjomyStatus {

DjomyStatusGroup groupOf(const QString& status) {
    static const QSet<QString> success{QStringLiteral("SUCCESS"), QStringLiteral("CAPTURED"), QStringLiteral("COMPLETED")};
    static const QSet<QString> pending{QStringLiteral("PENDING"), QStringLiteral("CREATED"),
                                       QStringLiteral("READY_TO_PROCESS"), QStringLiteral("PARTIALLY_PROCESSED"),
                                       QStringLiteral("REDIRECTED"), QStringLiteral("PROCESSING")};
    // Both spellings of the cancelled word are listed, and a refund counts as failed, not as
    // success.
    static const QSet<QString> failed{QStringLiteral("FAILED"),   QStringLiteral("REJECTED"), QStringLiteral("CANCELLED"),
                                      QStringLiteral("CANCELED"), QStringLiteral("TIMEOUT"),  QStringLiteral("REFUNDED")};
    // Only the case is folded: "captured" becomes CAPTURED and gives success, while " PENDING"
    // with its leading space matches no set and falls to other.
    const QString s = status.toUpper();
    if (success.contains(s)) return DjomyStatusGroup::success;
    if (pending.contains(s)) return DjomyStatusGroup::pending;
    if (failed.contains(s)) return DjomyStatusGroup::failed;
    return DjomyStatusGroup::other;
}

}  // namespace DjomyStatus
