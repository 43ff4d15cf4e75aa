#pragma once

#include "docdb/database.h"
#include "shop_admin/currency_archive_summary.h"

#include <QString>

#include <optional>

namespace platform {
class Clock;
}

// One currency change of one shop, as its archive document describes it: which shop, from
// which currency to which, its totals, when and by whom. The job writes its status and progress
// fields itself; they are not part of the record.
struct CurrencyChangeArchive {
    QString id;
    QString boutiqueId;
    QString boutiqueNom;
    QString ancienneDevise;
    QString nouvelleDevise;
    CurrencyArchiveSummary summary;
    std::optional<docdb::Timestamp> createdAt;
    std::optional<docdb::Map> createdBy;
    std::optional<docdb::Map> tauxSnapshot;

    // Texts from any stored value ("" when absent); the all-zero summary without a "summary" map;
    // no creation time unless it is a timestamp.
    static CurrencyChangeArchive fromJson(QString id, const docdb::Map& map);
    // The descriptive fields in their stored order, "created_at" the device's time when the
    // record has none.
    docdb::Map toJson(const platform::Clock& clock, const QString& status = QStringLiteral("pending")) const;

    // A shop's archives, newest first (not yet run).
    static docdb::Query listForBoutique(const docdb::Database& db, const QString& boutiqueId);
    // Whether an archive of that stored status hands its rows on to the shop's next one.
    static bool isInheritableStatus(const QString& status);
};

namespace CurrencyArchiveStatus {
inline const QString pending = QStringLiteral("pending");
inline const QString archiving = QStringLiteral("archiving");
inline const QString applying = QStringLiteral("applying");
inline const QString completed = QStringLiteral("completed");
inline const QString failed = QStringLiteral("failed");
}  // namespace CurrencyArchiveStatus
