#pragma once

#include "hr/bulletin.h"
#include "hr/hr_sources.h"
#include "session/boutique.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ApiFeedback;
class QueryListModel;
namespace platform {
class HttpClient;
class KeyValueStore;
}  // namespace platform

// What the payslips page is given by the wiring.
struct BulletinsPageSources {
    HrSources hr;
    // Where the cards-or-table choice is kept on the device.
    platform::KeyValueStore& store;
    // Where the payslip's logo is fetched from.
    platform::HttpClient& http;
};

// The payslips page without its widgets: one month of a company's payslips as a live paged
// list (restarting from its first page when the month changes), the move from month to month,
// the cards-or-table choice kept on the device, the month's batch generation, the validation
// and deletion of a payslip, its print, and the month's payroll state.
class BulletinsPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;
    static inline const QString viewModeKey = QStringLiteral("viewTypeRhBulletins");
    // The model's roles beyond the card's.
    enum Role {
        StatutRole = Qt::UserRole + 64,  // the stored status
        PeriodRole,                      // "03/2025"
        ActionsRole,                     // bool: validate or delete is offered on the row
    };

    BulletinsPageState(BulletinsPageSources sources, Boutique shop, QObject* parent = nullptr);
    ~BulletinsPageState() override;

    const Boutique& shop() const { return shop_; }
    // The "id" of the shop's company map as text; empty without one.
    const QString& entrepriseId() const { return entrepriseId_; }
    bool hasEntreprise() const { return !entrepriseId_.isEmpty(); }

    // ---- The month shown
    int year() const { return year_; }
    const QString& month() const { return month_; }
    // "03 / 2025".
    QString periodLabel() const;
    void previousMonth();
    void nextMonth();

    QueryListModel* list() const { return list_.get(); }
    // Renewed each time the list restarts.
    const QString& listKey() const { return listKey_; }
    std::optional<Bulletin> bulletinAt(int row) const;

    // ---- Layout: cards always on a phone-sized window.
    bool tableView() const { return tableView_; }
    bool showTable(bool mobile) const { return tableView_ && !mobile; }
    void toggleLayout();

    // ---- Rights, read at each ask.
    bool canManage() const;    // generate, layouts, delete
    bool canConsult() const;   // the payroll state
    bool canValidate() const;
    // The batch needs a company as well.
    bool mayGenerate() const { return canManage() && hasEntreprise(); }
    bool mayValidate(const Bulletin& b) const { return canValidate() && !b.isValide(); }
    // A validated payslip is settled: never deleted, sent back to draft by the owner only.
    bool mayDelete(const Bulletin& b) const { return canManage() && !b.isValide(); }
    bool mayReturnToDraft(const Bulletin& b) const;

    // A phone's cards: no leading glyph, and the overtime beside the hours, so that the figures
    // stay whole in the narrow card.
    void setCompactCards(bool compact);
    bool compactCards() const { return compact_; }

    static QColor statusColor(const QString& statut);
    static QString statusLabel(const QString& statut);

    bool busy() const { return busy_; }

    struct Outcome {
        bool ok = false;
        QString message;  // translated; empty: nothing to tell
        QString title;
    };
    // The month's missing payslips, one after the other; ignored while one runs or when not
    // allowed. The payslips made before a failure stay.
    QCoro::Task<Outcome> generateBatch();
    // The question asked before the batch.
    QString generateConfirmText() const;
    QCoro::Task<Outcome> validate(Bulletin bulletin);
    QCoro::Task<Outcome> remove(Bulletin bulletin);
    QCoro::Task<Outcome> returnToDraft(Bulletin bulletin, QString motif);
    // Printed (or shared) behind the feedback's wait dialog; empty when done, else the error's
    // text. Without a company the payroll state does nothing.
    QCoro::Task<QString> printPayroll(bool share, ApiFeedback& feedback);
    QCoro::Task<QString> printBulletin(Bulletin bulletin, ApiFeedback& feedback);

signals:
    void periodChanged();
    void listRestarted();
    void layoutChanged();
    void busyChanged(bool busy);

private:
    docdb::Query query() const;
    void setMonth(int year, int month);
    void setBusy(bool busy);

    BulletinsPageSources sources_;
    Boutique shop_;
    QString entrepriseId_;
    int year_;
    QString month_;
    std::unique_ptr<QueryListModel> list_;
    QString listKey_;
    bool tableView_ = false;
    bool busy_ = false;
    bool compact_ = false;
};
