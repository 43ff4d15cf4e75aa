#pragma once

#include "hr/hr_sources.h"
#include "docdb/database.h"
#include "hr/rh_alerte.h"
#include "roles/user_action.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class ApiFeedback;

// The HR pages the dashboard opens, each for its shop.
enum class RhDashboardTarget { employes, conges, absences, pointages, primes, contrats, bulletins };

// One entry of the module menu as the rights and the alerts decide it: the page's texts, icon
// and target, the count of its kind of alert (none when it has none).
struct RhDashboardModule {
    QString titleKey;
    QString subtitleKey;
    QString icon;
    RhDashboardTarget target;
    std::optional<int> badge;
};

// The quick actions, in their order.
enum class RhQuickAction { printPayrollState, generatePayslips, addEmployee, employees };

// What the dashboard is given by the wiring: the PDF's wait dialog and where the indicators'
// CSV goes (the share service in the application).
struct RhDashboardSources {
    HrSources hr;
    ApiFeedback& feedback;
    std::function<QCoro::Task<void>(QByteArray bytes, QString fileName)> share;
};

// The HR dashboard without its widgets: the shop's indicators and the company's alerts, read
// together on each load (at creation, on a change of the records behind them,
// the reload button, pull-to-refresh), the module menu and
// the quick actions the user holds the rights for, the indicators' export and the month's
// payroll-state print. A failed load keeps the last good alerts and says why, with a retry.
class RhDashboardState : public QObject {
    Q_OBJECT
public:
    static constexpr int kShownAlerts = 3;

    // The first load starts at once (none without a company), and the records behind the
    // figures and alerts are followed: a change reloads them.
    RhDashboardState(RhDashboardSources sources, Boutique shop, QObject* parent = nullptr);
    ~RhDashboardState() override;

    const Boutique& shop() const { return shop_; }
    // The "id" of the shop's company map as text; none when it has none.
    std::optional<QString> entrepriseId() const;

    bool loading() const { return loading_; }
    const std::optional<QVariantMap>& stats() const { return stats_; }
    const std::vector<RhAlerte>& alerts() const { return alerts_; }
    std::vector<RhAlerte> shownAlerts() const;
    // The last load's failure in the user's words; empty after a good load.
    const QString& loadError() const { return loadError_; }

    QCoro::Task<void> load();
    // The alerts by kind.
    QHash<QString, int> alertCounts() const;
    std::vector<RhDashboardModule> modules() const;
    std::vector<RhQuickAction> quickActions() const;
    static RhDashboardTarget targetOf(const RhAlerte& alerte);

    bool canChooseLayout() const;
    // The floating button: a company and the right.
    bool canAddEmployee() const;

    // "indicateurs_rh_" + yyyyMMdd + ".csv".
    QString exportFileName() const;
    // Empty when it went out (or nothing to do without a company), else the error's text.
    QCoro::Task<QString> exportIso();
    QCoro::Task<QString> printEtatSalaires(int annee, QString periode);
    // Of the moment: the month the print action prints.
    int currentYear() const;
    QString currentPeriode() const;

signals:
    void changed();

private:
    void follow(const QString& entreprise);
    // Changes come in bursts (a payroll run writes a payslip per employee): one reload for them.
    void reloadSoon();

    RhDashboardSources sources_;
    Boutique shop_;
    std::optional<QVariantMap> stats_;
    std::vector<RhAlerte> alerts_;
    QString loadError_;
    bool loading_ = true;
    int loadGeneration_ = 0;
    std::vector<docdb::ListenerRegistration> listeners_;
    bool reloadPending_ = false;
};
