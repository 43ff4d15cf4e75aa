#pragma once

#include "docdb/database.h"
#include "roles/user_action.h"
#include "stock/emplacement_stock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

class SessionUserSource;

// What the warehouse screens share: the signed-in user's rights (asked afresh at every use),
// the outcome of an action, the text a failure shows, and the three stock figures.
namespace EntrepotRights {
bool may(const SessionUserSource& session, UserAction action);
inline bool canManage(const SessionUserSource& s) { return may(s, UserAction::gererEntrepot); }
inline bool canTransfer(const SessionUserSource& s) { return may(s, UserAction::transfererEntrepot); }
inline bool canViewStock(const SessionUserSource& s) { return may(s, UserAction::voirStockEntrepot); }
}  // namespace EntrepotRights

struct EntrepotOutcome {
    bool ok = true;
    QString message;  // the translated text of a refusal
};

// A failure's text as a person reads it: a stock refusal's own message, an error's translated
// key; never the technical form.
QString warehouseFailureText(const std::exception& error);

// The three figures of one warehouse for one shop, loaded once.
class EntrepotFigures : public QObject {
    Q_OBJECT
public:
    enum class Status { Loading, Ready, Failed };

    EntrepotFigures(docdb::Database db, QString boutiqueId, QString entrepotId, QString devise, QObject* parent = nullptr);
    Status status() const { return status_; }
    const std::optional<EntrepotSummary>& summary() const { return summary_; }
    // skus, units, purchase value; "—" each once the figures could not be computed.
    QStringList texts() const;
    // Back to Loading, then computed again.
    QCoro::Task<void> load();

    static QString valueText(qint64 stored, const QString& devise);

signals:
    void changed();

private:
    docdb::Database db_;
    QString boutiqueId_, entrepotId_, devise_;
    Status status_ = Status::Loading;
    std::optional<EntrepotSummary> summary_;
    int generation_ = 0;
};
