#pragma once

#include "session/boutique.h"
#include "storefront/ui/storefront_routes.h"

#include <QWidget>

#include <functional>

class MiseEnLigneProductsModel;
class MiseEnLigneWizardState;
class Navigator;
class ProductSelectTileDelegate;
class QLabel;
class QListView;
class QScrollArea;
class QVBoxLayout;
class PrimaryButton;

// The five-step go-live wizard of one shop; resume opens it at the step saved on this device.
class MiseEnLigneWizardPage : public QWidget {
    Q_OBJECT
public:
    // onUpdated: run after each write of the shop's storefront settings, for the opener to follow.
    MiseEnLigneWizardPage(StorefrontUiSources sources, Boutique shop, bool resume, Navigator& nav, QWidget* parent = nullptr,
                          std::function<void()> onUpdated = {});
    ~MiseEnLigneWizardPage() override;

    // None without the settings writer or the device's progress in the sources.
    MiseEnLigneWizardState* state() const { return state_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void scheduleRefresh();
    void showSkip();
    QWidget* intentStep();
    QWidget* shopStep();
    QWidget* lookStep();
    QWidget* productsStep();
    QWidget* productsBody();
    QWidget* socialStep();
    // A step's scrolling column at most maxWidth wide, centred, with its bottom bar.
    QWidget* scrolled(QWidget* content, int maxWidth, QWidget* bottom);
    int sidePadding() const;
    void layoutProducts();
    void finish(bool completed);
    QString productsPhase() const;

    StorefrontUiSources sources_;
    Navigator& nav_;
    MiseEnLigneWizardState* state_ = nullptr;
    MiseEnLigneProductsModel* model_ = nullptr;
    ProductSelectTileDelegate* delegate_ = nullptr;
    QVBoxLayout* root_ = nullptr;
    QWidget* frame_ = nullptr;
    int builtStep_ = -1;
    int builtColumns_ = 0;
    bool builtWide_ = false;
    QString builtPhase_;
    bool refreshQueued_ = false;
    std::function<void()> refresh_;
    QListView* products_ = nullptr;
};
