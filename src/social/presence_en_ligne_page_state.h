#pragma once

#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/social_hub_section.h"
#include "social/social_presence_status.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class SocialHubData;

// The social hub of one shop without its widgets: the section shown, the status with its
// unshared count, the lists it hands to the hosted sections, each section's data loaded once
// per reload, and the dashboard's own actions. Failed loads are silent and keep what was shown.
class PresenceEnLignePageState : public QObject {
    Q_OBJECT
public:
    enum class QuickAction { shareInstagram, copyLink, showQr, publishProducts, siteSettings, shareSection, exportCatalog };
    struct QuickActionTile {
        QuickAction action;
        QString labelKey;
        QString icon;
    };

    PresenceEnLignePageState(SocialHubData& data, Boutique shop, std::optional<SocialHubSection> initial = std::nullopt,
                             QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    SocialHubSection section() const { return section_; }
    bool loading() const { return loading_; }
    bool sectionLoading() const { return sectionLoading_; }
    const std::optional<SocialPresenceStatus>& status() const { return status_; }
    const std::vector<Produit>& unsharedProducts() const { return unshared_; }
    const std::vector<Produit>& publishedProducts() const { return published_; }
    bool productsLoaded() const { return productsLoaded_; }
    const std::vector<SocialPromotion>& promotions() const { return promotions_; }
    bool promotionsLoaded() const { return promotionsLoaded_; }
    const QHash<QString, QString>& productNames() const { return productNames_; }
    // The analytics section shows nothing for a shop without an id.
    bool showsAnalytics() const { return !shop_.id.isEmpty(); }

    // The page's start: the status load, not awaited.
    void start();
    // The status and the unshared products together, then the current section's data.
    QCoro::Task<void> loadInitial();
    // Every list loaded again; what is shown stays until its reload replaces it.
    QCoro::Task<void> refreshAll();
    // Shown at once; its data loads in the background.
    void selectSection(SocialHubSection section);
    QCoro::Task<void> ensureSectionData(SocialHubSection section);
    QCoro::Task<void> shareShop(QString source);
    // The dashboard's export: the published products loaded first when they were not yet.
    QCoro::Task<void> exportCatalog();

    static QString checklistLabelKey(const QString& id);
    // Done steps over all, 0 without steps.
    static double progressOf(const SocialPresenceStatus& status);
    // The dashboard's two grids, four tiles then three.
    static const std::vector<QuickActionTile>& firstQuickActions();
    // The first row as offered: without a public address (no status, or none configured) the
    // actions that share, copy or show it are left out.
    std::vector<QuickActionTile> offeredFirstQuickActions() const;
    bool hasAddress() const { return status_ && !status_->shopUrl.isEmpty(); }
    static const std::vector<QuickActionTile>& secondQuickActions();
    static int quickActionColumns(int width);
    // A tile's width over its height.
    static double quickActionAspect(int columns);

signals:
    void changed();
    void sectionChanged();
    // An error toast: its title and message keys.
    void failed(const QString& titleKey, const QString& messageKey);

private:
    QCoro::Task<void> loadProductNames();
    QCoro::Task<void> exportLoadedCatalog();

    SocialHubData& data_;
    Boutique shop_;
    SocialHubSection section_ = SocialHubSection::overview;
    bool loading_ = true;
    bool sectionLoading_ = false;
    std::optional<SocialPresenceStatus> status_;
    std::vector<Produit> unshared_;
    std::vector<Produit> published_;
    bool productsLoaded_ = false;
    std::vector<SocialPromotion> promotions_;
    bool promotionsLoaded_ = false;
    QHash<QString, QString> productNames_;
    // Each reload is a generation: a load started before it neither stores nor counts as running.
    int generation_ = 0;
    std::optional<int> productsRunning_;
    std::optional<int> promotionsRunning_;
    quint64 statusSeq_ = 0;
};
