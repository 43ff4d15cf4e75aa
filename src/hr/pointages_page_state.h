#pragma once

#include "docdb/database.h"
#include "hr/employer.h"
#include "hr/hr_sources.h"
#include "hr/pointage.h"
#include "hr/pointage_service.h"
#include "hr/statut_color.h"
#include "session/boutique.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDate>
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

// What the time entries page is given by the wiring.
struct PointagesPageSources {
    HrSources hr;
    // Where the cards-or-table choice is kept on the device.
    platform::KeyValueStore& store;
    // The colour a status tone is drawn in; none gives the fixed colours.
    std::function<QColor(StatutColor)> tones = {};
};

// The time entries page without its widgets: the company's entries of a period (of one employee
// when chosen), newest day first, as a live list of 30 a page; the cards-or-table layout kept on
// the device; validation by a manager; the employee a self clock-in is for. Each change of the
// period or the employee restarts the list from its first page.
class PointagesPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;
    // The model's roles beyond the card's.
    enum Role {
        EntreeRole = Qt::UserRole + 64,  // "HH:mm", "—" without
        SortieRole,                      // "HH:mm", "—" without
        HoursRole,                       // "8.5h"
        ValideRole,                      // bool
        SourceBadgeRole,                 // a terminal's name ("Biométrie" without one); empty for other sources
    };

    PointagesPageState(PointagesPageSources sources, Boutique shop, QObject* parent = nullptr);
    ~PointagesPageState() override;

    const Boutique& shop() const { return shop_; }
    // The "id" of the shop's "entreprise" map, "" without one.
    const QString& entrepriseId() const { return entrepriseId_; }
    const PointageService& service() const { return service_; }
    QueryListModel* list() const { return list_.get(); }
    std::optional<Pointage> pointageAt(int row) const;

    // ---- Period: opens on the last seven days up to now (eight calendar days).
    const QDateTime& periodStart() const { return from_; }
    const QDateTime& periodEnd() const { return to_; }
    // The days of start to end, both included.
    void setPeriod(const QDate& start, const QDate& end);

    // ---- Employee filter
    const std::optional<Employer>& employeeFilter() const { return employee_; }
    void setEmployeeFilter(const Employer& employee);
    void clearEmployeeFilter();

    // ---- Layout: cards always on a phone-sized window, the stored choice kept.
    bool tableView() const { return tableView_; }
    bool showTable(bool mobile) const { return tableView_ && !mobile; }
    void toggleLayout();

    // ---- Rights, read at each ask.
    bool canManage() const;
    bool canClock() const;

    // Marks the entry validated (a manager only; an entry already validated is left). False when
    // nothing was written.
    bool validate(int row);

    // The employee a self clock-in is for: the signed-in user's own file.
    struct SelfClockTarget {
        std::optional<Employer> employee;
        QString messageKey;  // "self_clock_no_employer" when none, else the failure's text
        QString titleKey;    // "not_linked", or "error"
    };
    QCoro::Task<SelfClockTarget> selfClockTarget() const;

    QColor toneColor(StatutColor tone) const;

    // The tile's texts: a time as HH:mm in local time ("—" without); worked minutes as hours with
    // one decimal ("8.5h").
    static QString timeText(const std::optional<QDateTime>& at);
    static QString hoursText(qint64 minutes);

signals:
    void listRestarted();
    void filtersChanged();
    void layoutChanged();

private:
    docdb::Query query() const;
    void restart();

    PointagesPageSources sources_;
    Boutique shop_;
    QString entrepriseId_;
    PointageService service_;
    std::unique_ptr<QueryListModel> list_;
    QDateTime from_;
    QDateTime to_;
    std::optional<Employer> employee_;
    bool tableView_ = false;
};
