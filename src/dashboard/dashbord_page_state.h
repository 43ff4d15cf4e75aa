#pragma once

#include "dashboard/dashboard_expense_figure.h"
#include "dashboard/dashboard_figures.h"
#include "dashboard/dashboard_summary_cache.h"
#include "docdb/database.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DisplayServices;
class Navigator;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class KeyValueStore;
}

// What the dashboard is given by the wiring.
class BoutiqueNotificationService;

struct DashboardSources {
    docdb::Database db;
    platform::Clock& clock;
    const SessionUserSource& session;
    platform::KeyValueStore& store;  // the session's local shops and favourite
    WriteGuardService& guard;  // the figures are read through it
    std::shared_ptr<DashboardSummaryCache> cache;  // the window's, shared by its dashboards
    std::shared_ptr<DisplayServices> displays;     // none: no customer display
    // The session's services a dashboard starts (each at most once per session); none: nothing.
    std::function<void()> listenUser;
    std::function<QCoro::Task<void>()> pushRegistration;
    // Which figures are read; the documents' path is the benchmark's comparison.
    DashboardFigures::Path path = DashboardFigures::Path::aggregates;
    // The app bar's bell reads and opens them; none: no bell.
    BoutiqueNotificationService* notifications = nullptr;
};

// The landing page without its widgets: the shops offered and the one chosen, the day's summary
// with the window's cache, the week's and year's counts, the day's expenses followed live, and
// the links to the day's orders, expenses and the shops page. Results of loads started for a
// shop no longer chosen are dropped.
class DashbordPageState : public QObject {
    Q_OBJECT
public:
    DashbordPageState(Navigator& nav, DashboardSources sources, QObject* parent = nullptr);
    ~DashbordPageState() override;

    BoutiqueNotificationService* notifications() const { return sources_.notifications; }

    // The page's creation: the session's listener and push registration, then the shops.
    void start();
    // Offers the local shops and chooses one (the favourite when it is one of them, else the
    // first), then opens the customer display when asked at launch and refreshes.
    QCoro::Task<void> loadStoreData();
    // Makes one of the offered shops the device's shop in use (its favourite, which every
    // screen opened afterwards works in) and shows its figures.
    QCoro::Task<void> selectShop(QString id);
    // The three loads at once; completes when all three have.
    QCoro::Task<void> refresh();

    const std::vector<Boutique>& boutiques() const { return boutiques_; }
    const std::optional<Boutique>& boutique() const { return boutique_; }
    // "DASHBOARD: SHOP" in the screen language, upper case.
    QString title() const;

    const std::optional<SalesSummary>& summary() const { return summary_; }
    const std::optional<DashboardCounts>& week() const { return week_; }
    const std::optional<DashboardCounts>& year() const { return year_; }
    bool loadingSummary() const { return loadingSummary_; }
    bool loadingWeek() const { return loadingWeek_; }
    bool loadingYear() const { return loadingYear_; }
    DashboardExpenseFigure& expenses() { return *expenses_; }

    bool maySeeSales() const;
    bool mayViewExpenses() const;
    QString userName() const;

    // The day's sales orders, the day's expenses (without the drawer), the shops page (the
    // shops are read again once it is closed).
    void openSales();
    void openExpenses();
    QCoro::Task<void> createShop();

signals:
    void shopsChanged();
    void figuresChanged();
    // The customer display asked for at launch could not be opened.
    void customerDisplayFailed();

private:
    QCoro::Task<void> loadSummary(int generation);
    QCoro::Task<void> loadWeek(int generation);
    QCoro::Task<void> loadYear(int generation);
    QCoro::Task<void> openCustomerDisplayOnLaunch(Boutique shop);
    void choose(std::optional<Boutique> shop);

    Navigator& nav_;
    DashboardSources sources_;
    std::vector<Boutique> boutiques_;
    std::optional<Boutique> boutique_;
    // Raised at every change of the chosen shop: a load of an earlier one applies nothing.
    int generation_ = 0;
    std::optional<SalesSummary> summary_;
    std::optional<DashboardCounts> week_;
    std::optional<DashboardCounts> year_;
    bool loadingSummary_ = false;
    bool loadingWeek_ = false;
    bool loadingYear_ = false;
    DashboardExpenseFigure* expenses_;
};
