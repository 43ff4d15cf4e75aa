#pragma once

#include "currency_archive/currency_archive_figures.h"
#include "currency_archive/currency_change_archive.h"
#include "docdb/database.h"
#include "foundation/record_list_model.h"
#include "session/boutique.h"

#include <QObject>
#include <QString>

#include <optional>

class CurrencyChangeArchiveService;
class Navigator;

// The archive hub of one shop, without widgets: every archive of the shop as the live query
// gives them (newest first, whatever their status), and the four ways into an archive, which
// open the order, customer, expense and cash-session screens in their archive mode with the
// shop's copy in the archive's old currency. It only reads.
class CurrencyArchiveHubState : public QObject {
    Q_OBJECT
public:
    enum class Status { missingShop, loading, failed, empty, listed };
    using Area = CurrencyArchiveFigures::Area;

    CurrencyArchiveHubState(const CurrencyChangeArchiveService& archives, Boutique shop, Navigator& nav, QObject* parent = nullptr);
    ~CurrencyArchiveHubState() override;

    const Boutique& shop() const { return shop_; }
    Status status() const { return status_; }
    // The failed list's title key ("currency_archive_index_error" for a missing index, else
    // "error") and the index-creation link when the error names one.
    const QString& errorKey() const { return errorKey_; }
    const std::optional<QString>& indexLink() const { return indexLink_; }
    RecordListModel<CurrencyChangeArchive>* archives() const { return model_; }

    // Follows the shop's archives until the state goes; nothing is read for a shop without id.
    void start();
    // Opens one archive's rows in the screen of an area.
    void open(int row, Area area);

    // A card's texts: its title, its date and its four chips, translated.
    static QString titleOf(const CurrencyChangeArchive& archive);
    static QString cardText(const CurrencyChangeArchive& archive);

    static inline const QString listTag = QStringLiteral("CurrencyArchivePage.list");

signals:
    void changed();

private:
    const CurrencyChangeArchiveService& service_;
    Boutique shop_;
    Navigator& nav_;
    Status status_ = Status::loading;
    QString errorKey_;
    std::optional<QString> indexLink_;
    RecordListModel<CurrencyChangeArchive>* model_;
    docdb::ListenerRegistration listener_;
};
