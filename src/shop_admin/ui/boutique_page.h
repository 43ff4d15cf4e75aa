#pragma once

#include "session/boutique.h"
#include "shop_admin/ui/config_boutique_routes.h"
#include "ui/modal_overlay.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BoutiqueAdminService;
class BoutiquePageState;
class BoutiqueRowsDelegate;
class ModalOverlay;
class ModulePageFrame;
class ProduitImageLoader;
class Navigator;
class QHBoxLayout;
class QListView;
class QPushButton;
class QToolButton;
class SessionUserSource;
class FilePicker;
class ShopSettingsService;
namespace platform {
class KeyValueStore;
}

// What the shops page is built with: its state's services and the hub's actions.
struct BoutiquePageSources {
    const SessionUserSource& session;
    platform::KeyValueStore& store;
    ShopSettingsService& settings;
    BoutiqueAdminService& admin;
    ConfigBoutiqueActions hub;
    // Where the wizard's logo is chosen.
    FilePicker& picker;
    // Fetches the logos stored as addresses; none shows the shop icon for them.
    ProduitImageLoader* pictures = nullptr;
};

// The shops of the enterprise as cards (with the selected shop's hub beside them on a wide
// window) or as a table, the favourite star, and the ways into the wizard and the deletion.
class BoutiquePage : public QWidget {
    Q_OBJECT
public:
    BoutiquePage(BoutiquePageSources sources, Navigator& nav, QWidget* parent = nullptr);
    ~BoutiquePage() override;

    BoutiquePageState& state() { return *state_; }
    ToastCenter& toasts() const { return sources_.hub.settings.toasts; }
    ModulePageFrame* frame() const { return frame_; }
    QListView* list() const { return list_; }
    BoutiqueRowsDelegate* delegate() const { return delegate_; }
    QToolButton* viewToggle() const { return toggle_; }
    QPushButton* addButton() const { return fab_; }
    bool compact() const { return mobile_; }

    void tap(int row);
    void openWizard(std::optional<Boutique> edited = std::nullopt);
    void confirmDelete(const Boutique& shop);
    void showHelp();
    // The sheet or dialog open now, if any (tests and renders).
    ModalOverlay* openOverlay() const { return overlay_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    void refreshPane();
    void refreshShown();
    void onHit(int row, int hit);
    QWidget* listArea(bool table);

    BoutiquePageSources sources_;
    Navigator& nav_;
    BoutiquePageState* state_;
    ModulePageFrame* frame_;
    QWidget* heading_ = nullptr;
    QHBoxLayout* body_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* pane_ = nullptr;
    QWidget* empty_ = nullptr;
    QListView* list_ = nullptr;
    BoutiqueRowsDelegate* delegate_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QPushButton* fab_ = nullptr;
    QPointer<ModalOverlay> overlay_;
    std::optional<QString> paneShop_;
    bool mobile_ = false;
    bool table_ = false;
};
