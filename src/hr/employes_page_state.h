#pragma once

#include "docdb/database.h"
#include "hr/employer.h"
#include "hr/employer_service.h"
#include "hr/hr_sources.h"
#include "hr/statut_color.h"
#include "session/boutique.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QueryListModel;
namespace platform {
class KeyValueStore;
}

// What the employees page is given by the wiring.
struct EmployesPageSources {
    HrSources hr;
    // Where the cards-or-table choice is kept on the device.
    platform::KeyValueStore& store;
    // Starts the session's listeners on the user's and the shop's documents (each once per
    // session or shop); none in a test.
    std::function<void(const Boutique&)> listen = {};
    // The colour a status tone is drawn in; none gives the fixed colours.
    std::function<QColor(StatutColor)> tones = {};
    // The selected employee's card border.
    QColor selection = QColor(0x0B, 0x8E, 0x36);
};

// The employees page without its widgets: a shop's employees as a live paged list under the
// search and the status filter, the four live counts (narrowed by the search, never by the
// filter), the cards-or-table layout kept on the device and on the user, the selection, the
// deletion and the list's PDF. The list restarts from its first page when its query changes.
class EmployesPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    // The model's roles beyond the card's: the employee's status name.
    static constexpr int StatusRole = Qt::UserRole + 64;

    struct Count {
        QString titleKey;  // "total", "active", "inactive", "on_leave"
        std::optional<EmployerStatus> status;
        std::optional<qint64> value;  // none until the first answer, and after a failure
    };

    EmployesPageState(EmployesPageSources sources, Boutique shop, QObject* parent = nullptr);
    ~EmployesPageState() override;

    const Boutique& shop() const { return shop_; }
    const EmployerService& service() const { return service_; }
    QueryListModel* list() const { return list_.get(); }
    std::optional<Employer> employerAt(int row) const;
    // Renewed each time the list restarts.
    const QString& listKey() const { return listKey_; }

    // ---- Search and filter
    const std::optional<QString>& searchText() const { return search_; }
    // The text as typed; an erased text still counts as set.
    void setSearchText(const QString& text);
    const std::optional<EmployerStatus>& statusFilter() const { return filter_; }
    void setStatusFilter(std::optional<EmployerStatus> status);
    bool filtersSet() const { return search_.has_value() || filter_.has_value(); }
    void clearFilters();

    // ---- Counts, in the strip's order.
    const std::array<Count, 4>& counts() const { return counts_; }

    // ---- Layout: cards always on a phone-sized window.
    bool tableView() const { return tableView_; }
    bool showTable(bool mobile) const { return tableView_ && !mobile; }
    void toggleLayout();

    // ---- Selection
    const std::optional<Employer>& selected() const { return selected_; }
    void select(const Employer& employer);

    // ---- Rights, read at each ask.
    bool canEdit() const;
    bool canDelete() const;

    // The employee's document only, offline-safe: the list drops it at once.
    void remove(const Employer& employer);
    // Every employee of the shop, whatever the search and the filter, as the A4 list; empty
    // when printed, else the error's translated text.
    QCoro::Task<QString> exportList();
    // The export's rows: the shop's employees in document order.
    QCoro::Task<std::vector<Employer>> allEmployes();

    QColor toneColor(StatutColor tone) const;
    // An employee status's colour: active green, inactive red, on leave orange, suspended blue-grey.
    QColor statusColor(EmployerStatus status) const;
    QString statusLabel(EmployerStatus status) const;

signals:
    void listRestarted();
    void countsChanged();
    void layoutChanged();
    void filtersChanged();
    void selectionChanged();

private:
    docdb::Query query() const;
    void restart();
    void listenCounts();
    void stopCounts();

    EmployesPageSources sources_;
    Boutique shop_;
    EmployerService service_;
    std::unique_ptr<QueryListModel> list_;
    QString listKey_;
    std::optional<QString> search_;
    std::optional<EmployerStatus> filter_;
    bool tableView_ = false;
    std::optional<Employer> selected_;
    std::array<Count, 4> counts_;
    std::array<docdb::ListenerRegistration, 4> countListeners_;
    quint64 countsGeneration_ = 0;
};
