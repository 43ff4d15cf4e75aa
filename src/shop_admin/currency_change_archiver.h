#pragma once

#include "docdb/value.h"
#include "session/boutique.h"
#include "shop_admin/currency_archive_progress.h"
#include "shop_admin/currency_archive_summary.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Money is stored in the shop's currency, so a currency change archives the old-currency data
// and then writes the new settings to the shop itself. The currency archive's area implements it.
class CurrencyChangeArchiver {
public:
    virtual ~CurrencyChangeArchiver() = default;
    using Progress = std::function<void(const CurrencyArchiveProgress&)>;

    // What a change of this shop's currency would archive now.
    virtual QCoro::Task<CurrencyArchiveSummary> preview(Boutique shop) = 0;
    // Archives, writes the map to the shop's document, clears the signed-in user's local cart,
    // edited order and cash session; the archive's id. Throws on failure, the shop unchanged;
    // the next call resumes the same archive.
    virtual QCoro::Task<QString> archiveAndApplyBoutiqueUpdate(QString oldDevise, Boutique shop, docdb::Map map,
                                                               QString newDevise, Progress progress,
                                                               std::optional<QString> resumeArchiveId) = 0;
};
