#pragma once

#include "real_estate/bien_immobilier.h"
#include "real_estate/immo_live_source.h"
#include "real_estate/immobilier_dashboard_stats.h"
#include "real_estate/immobilier_notification_service.h"
#include "real_estate/immobilier_occupancy_service.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace platform {
class Clock;
}

// Where the dashboard leads, each page for the dashboard's shop.
enum class ImmoDashboardTarget { biens, immeubles, acteurs, contrats, transactions, alertes, calendrier };

// One entry of the module menu, the sub-navigation, the app bar's text actions or the quick
// access, as the rights decide it; the menu's texts are translation keys, the others fixed French.
struct ImmoDashboardEntry {
    ImmoDashboardTarget target;
    QString title;
    QString subtitle;
    std::optional<int> badge;  // the menu's counts of alerts; none below 1
};

// One building of the dashboard's strip with its units: none counts as zero of zero.
struct ImmoImmeubleApercu {
    BienImmobilier immeuble;
    ImmeubleOccupancy occupancy;

    // Occupied over units, 0 without units.
    double ratio() const;
    // The whole percentage, halves up (1 of 8 is 13).
    int percent() const;
    // "3 / 4 appartements occupés", or "3/4 · 75%" compact.
    QString text(bool compact) const;
    // "75% occupés".
    QString percentText() const;
    // From 80 % with units the good rate's green, else the brand's.
    bool goodRate() const;
};

// The real-estate dashboard of a shop without its widgets: the two sweeps, then the figures, the
// alerts and the chart year's income read together; a year switch that reloads the chart alone,
// the year last asked winning; the entries each user may reach. Nothing reloads by itself.
class ImmobilierDashboardState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPreviewAlerts = 5;
    static constexpr int kSidebarAlerts = 12;
    static constexpr int kYearChoices = 5;
    static constexpr int kStripBuildings = 6;

    // The year is the clock's; the first load is left to the caller (start()).
    ImmobilierDashboardState(ImmoSources sources, Boutique shop, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    bool loadingStats() const { return loadingStats_; }
    bool loadingAlerts() const { return loadingAlerts_; }
    bool loadingChart() const { return loadingChart_; }
    // None until a load has succeeded.
    const std::optional<ImmobilierDashboardStats>& stats() const { return stats_; }
    const std::vector<AlerteImmobiliere>& alerts() const { return alerts_; }
    // "01" to "12"; empty before the first load.
    const QMap<QString, qint64>& revenus() const { return revenus_; }
    int selectedYear() const { return selectedYear_; }
    // The current year and the four before it, newest first, of the clock's today.
    std::vector<int> yearChoices() const;

    void start();
    QCoro::Task<void> load();
    // Nothing for the year shown; else the chart alone reloads for it.
    void chooseYear(int year);
    QCoro::Task<void> loadChartYear(int year);

    std::vector<AlerteImmobiliere> previewAlerts() const { return firstAlerts(kPreviewAlerts); }
    std::vector<AlerteImmobiliere> sidebarAlerts() const { return firstAlerts(kSidebarAlerts); }
    int alertCount(const QString& type = QString()) const;
    // What is owed late, in the shop's currency; empty before the figures.
    QString impayesMontant() const;
    // "Impayés (3)": the card's title with the late due dates' count.
    QString impayesTitre() const;
    // "99+" from 100 on; empty without alerts.
    QString alertsBadge() const { return badgeText(alertCount()); }
    static QString badgeText(int count);

    // The module menu (translation keys), the sub-navigation and the text actions, the quick access.
    std::vector<ImmoDashboardEntry> menuEntries() const;
    std::vector<ImmoDashboardEntry> navEntries() const;
    std::vector<ImmoDashboardEntry> quickEntries() const;
    bool mayOpen(ImmoDashboardTarget target) const;
    bool canEditInvoiceSettings() const;
    // Late and due-soon payments lead to the payments, an ending lease to the leases; any
    // other kind nowhere.
    static std::optional<ImmoDashboardTarget> targetOf(const AlerteImmobiliere& alerte);
    // The shop's newest buildings (kStripBuildings) with their occupancy, live once both the
    // buildings and the units have been heard; errors logged as "Dashboard.Immeubles" and passed on.
    static ImmoLiveSource<std::vector<ImmoImmeubleApercu>> watchImmeubles(docdb::Database db, const Boutique& shop,
                                                                           const platform::Clock& clock);
    // A refusal of ours as it is written; anything else as its own text.
    static QString errorText(const std::exception_ptr& error);

signals:
    void changed();
    // Missing indexes met by a load, to list in one dialog.
    void indexErrorsMet(std::vector<std::exception_ptr> errors);
    // A sweep that failed otherwise, in its own words.
    void loadFailed(QString text);

private:
    std::vector<AlerteImmobiliere> firstAlerts(int n) const;
    std::vector<ImmoDashboardEntry> entries(const std::vector<ImmoDashboardEntry>& all) const;

    ImmoSources sources_;
    Boutique shop_;
    std::optional<ImmobilierDashboardStats> stats_;
    std::vector<AlerteImmobiliere> alerts_;
    QMap<QString, qint64> revenus_;
    bool loadingStats_ = true;
    bool loadingAlerts_ = true;
    bool loadingChart_ = true;
    int selectedYear_ = 0;
};
