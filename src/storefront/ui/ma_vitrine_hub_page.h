#pragma once

#include "session/boutique.h"
#include "storefront/ui/storefront_routes.h"

#include <QWidget>

#include <functional>

class MaVitrineHubState;
class MetaApiStatusCard;
class ModulePageFrame;
class Navigator;
class QToolButton;
class QVBoxLayout;

// The storefront hub of one shop: its state online, the trust checklist, products, sharing and
// the settings; showSuccess greets an owner just back from the go-live wizard, once.
class MaVitrineHubPage : public QWidget {
    Q_OBJECT
public:
    MaVitrineHubPage(StorefrontUiSources sources, Boutique shop, bool showSuccess, Navigator& nav, QWidget* parent = nullptr,
                     std::function<void()> onUpdated = {});

    MaVitrineHubState* state() const { return state_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildHero(QWidget* parent);
    QWidget* buildTrust(QWidget* parent);
    QWidget* buildQuickShare(QWidget* parent);
    QWidget* buildAdvanced(QWidget* parent);
    void openSettings(std::optional<int> section);
    void openPublishing();
    void openWizard(bool resume);
    void createArticle();
    void openSocialSheet();
    void republish();
    void unpublish();
    void share(int which);

    StorefrontUiSources sources_;
    Navigator& nav_;
    MaVitrineHubState* state_;
    ModulePageFrame* frame_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    MetaApiStatusCard* metaCard_ = nullptr;
};
