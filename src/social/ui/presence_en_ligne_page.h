#pragma once

#include "session/boutique.h"
#include "social/presence_en_ligne_page_state.h"
#include "social/ui/coupon_ui_context.h"
#include "social/ui/social_campaign_section.h"
#include "social/ui/social_routes.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class BottomSheet;
class ModulePageFrame;
class Navigator;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SocialHubCompactStatusBar;
class SocialHubData;
class SocialHubMobileSectionBar;
class SocialHubSectionNavPanel;
class Spinner;

// What the hub is built from: the social screens' sources, the promotions' and campaigns'
// pieces for their hosted sections, and the reads and actions its state runs.
struct PresenceEnLigneSources {
    SocialUiSources ui;
    CouponUiContext coupons;
    SocialCampaignSources campaigns;
    SocialHubData& data;
};

// A shop's online presence in eight sections: a side panel on a desktop, a bar and a sheet on a
// phone; the dashboard and the share section drawn here, the others hosted with the page's
// lists and its full reload as their change callback.
class PresenceEnLignePage : public QWidget {
    Q_OBJECT
public:
    PresenceEnLignePage(PresenceEnLigneSources sources, Boutique shop, std::optional<SocialHubSection> initial, Navigator& nav,
                        QWidget* parent = nullptr);

    PresenceEnLignePageState& state() const { return *state_; }
    bool narrow() const { return narrow_; }
    // The current section's content, rebuilt when what it shows changes.
    QWidget* sectionContent() const { return content_; }
    SocialHubMobileSectionBar* mobileBar() const { return mobileBar_; }
    SocialHubSectionNavPanel* navPanel() const { return nav_; }
    SocialHubCompactStatusBar* compactStatusBar() const { return compact_; }
    BottomSheet* openSectionSheet();
    void runQuickAction(PresenceEnLignePageState::QuickAction action);
    void openProduct(const Produit& product);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void relayout();
    void refresh();
    void rebuildContent(bool force = false);
    QString contentSignature() const;
    QWidget* buildSection(SocialHubSection section);
    void showFrameTexts();

    PresenceEnLigneSources sources_;
    Navigator& navigator_;
    PresenceEnLignePageState* state_;
    ModulePageFrame* frame_ = nullptr;
    QLabel* barSubtitle_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QVBoxLayout* pageColumn_ = nullptr;
    SocialHubMobileSectionBar* mobileBar_ = nullptr;
    QWidget* narrowStatusHolder_ = nullptr;
    QWidget* fullSpinner_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* side_ = nullptr;
    QVBoxLayout* sideColumn_ = nullptr;
    SocialHubSectionNavPanel* nav_ = nullptr;
    SocialHubCompactStatusBar* compact_ = nullptr;
    QWidget* mainCard_ = nullptr;
    QLabel* cardIcon_ = nullptr;
    QLabel* cardTitle_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* scrollColumn_ = nullptr;
    QPointer<QWidget> content_;
    QString signature_;
    int keptScroll_ = 0;
    QMetaObject::Connection scrollRestore_;
    bool narrow_ = false;
    bool placed_ = false;
};
