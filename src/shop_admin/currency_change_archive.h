#pragma once

#include "docdb/database.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// What a change of a shop's currency would archive: the shop's business data in the old currency.
struct CurrencyArchiveSummary {
    qint64 commandes = 0;
    qint64 depenses = 0;
    qint64 caisses = 0;
    bool hasData() const { return commandes > 0 || depenses > 0 || caisses > 0; }
};

// Money is stored in the shop's currency, so a currency change archives the old-currency data
// and then writes the new settings to the shop itself.
class CurrencyChangeArchive {
public:
    virtual ~CurrencyChangeArchive() = default;
    using Progress = std::function<void(const QString& phaseKey, double fraction)>;

    virtual QCoro::Task<CurrencyArchiveSummary> preview(Boutique shop) = 0;
    // Archives, writes the map to the shop's document, clears the signed-in user's local cart,
    // edited order and cash session; the archive's id. Throws on failure, the shop unchanged.
    virtual QCoro::Task<QString> archiveAndApplyBoutiqueUpdate(QString oldDevise, Boutique shop, docdb::Map map,
                                                               QString newDevise, Progress progress,
                                                               std::optional<QString> resumeArchiveId) = 0;
};

// Until the archive is built: it archives nothing, so it changes the currency only of a shop that
// has no order, expense or cash session yet, and refuses any other with
// "currency_change_needs_archive" before writing anything.
class CurrencyArchiveStandIn : public CurrencyChangeArchive {
public:
    using Writer = std::function<QCoro::Task<void>(Boutique shop, docdb::Map map)>;
    // clearLocalWork: empties the signed-in user's local cart, edited order and cash session.
    CurrencyArchiveStandIn(docdb::Database db, Writer writer, std::function<void()> clearLocalWork);

    QCoro::Task<CurrencyArchiveSummary> preview(Boutique shop) override;
    QCoro::Task<QString> archiveAndApplyBoutiqueUpdate(QString oldDevise, Boutique shop, docdb::Map map, QString newDevise,
                                                       Progress progress, std::optional<QString> resumeArchiveId) override;

    static inline const QString needsArchiveKey = QStringLiteral("currency_change_needs_archive");

private:
    // One read of a single document; a read that fails counts as data.
    QCoro::Task<qint64> anyOf(QString collection, QString boutiqueId);
    docdb::Database db_;
    Writer writer_;
    std::function<void()> clearLocalWork_;
};
