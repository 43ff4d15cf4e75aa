#pragma once

#include "docdb/database.h"
#include "hr/hr_sources.h"
#include "hr/statut_color.h"
#include "session/boutique.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QueryListModel;
namespace platform {
class KeyValueStore;
}

// What the absences, leave and bonuses pages are given by the wiring.
struct HrRequestPageSources {
    HrSources hr;
    // Where each page keeps its cards-or-table choice on the device.
    platform::KeyValueStore& store;
    // The colour a status tone is drawn in; none gives the fixed colours.
    std::function<QColor(StatutColor)> tones = {};
};

// What the HR request pages share without their widgets: the shop's company, the live list
// 25 documents a page over the page's query (restarted from its first page when a filter
// changes), and the cards-or-table choice kept on the device under the page's key.
class HrRequestPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;
    // The rows' roles beyond the card's (QueryListModel's).
    enum Role {
        StatusKeyRole = Qt::UserRole + 64,  // the stored status text
        DecidableRole,                      // bool: the card offers approve and refuse
        PeriodRole,                         // the period's text
        CountRole,                          // the day count or the amount, as shown
        KindRole,                           // the kind's label
    };

    ~HrRequestPageState() override;

    const Boutique& shop() const { return shop_; }
    // The "id" of the shop's embedded company as text; empty without one.
    const QString& entrepriseId() const { return entrepriseId_; }
    QueryListModel* list() const { return list_.get(); }

    // ---- Layout: cards always on a phone-sized window, the stored choice kept for later.
    bool tableView() const { return tableView_; }
    bool showTable(bool mobile) const { return tableView_ && !mobile; }
    void toggleLayout();

    QColor toneColor(StatutColor tone) const;
    // A status's colour by its stored text.
    QColor statusColor(const QString& status) const { return toneColor(statutColor(status)); }

signals:
    void listRestarted();
    void layoutChanged();
    void filtersChanged();

protected:
    HrRequestPageState(HrRequestPageSources sources, Boutique shop, QString viewKey, QObject* parent);
    // Called once by the page's own constructor, when its query can be built.
    void start(docdb::Query query, std::function<QVariant(const docdb::DocumentSnapshot&, int)> format);
    void restart(docdb::Query query);

    // What the absence and leave rows show of one request.
    struct DatedRequest {
        QString kindLabel;
        QDateTime debut;
        QDateTime fin;
        qint64 days = 0;
        QString status;  // the stored text
        QString statusLabel;
        bool decidable = false;
    };
    // A role of such a row; an unreadable request shows its employee's name alone.
    QVariant datedRequestData(const QString& nom, const std::optional<DatedRequest>& request, int role) const;

    HrRequestPageSources sources_;

private:
    Boutique shop_;
    QString entrepriseId_;
    QString viewKey_;
    bool tableView_ = false;
    std::unique_ptr<QueryListModel> list_;
};
