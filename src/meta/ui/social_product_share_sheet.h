#pragma once

#include "catalogue/produit.h"
#include "meta/product_share_panel_state.h"
#include "meta/ui/meta_ui_sources.h"
#include "session/boutique.h"
#include "ui/sheet_body.h"

#include <functional>
#include <optional>
#include <vector>

class SocialProductCardService;
class SocialShareService;

// The share panel of one product over its state: the summary, then one row per way to share.
class SocialProductShareSheet : public SheetBody {
    Q_OBJECT
public:
    SocialProductShareSheet(ProductSharePanelState::Services services, ProductSharePanelState::Args args, ToastCenter& toasts,
                            QWidget* parent = nullptr);
    ProductSharePanelState& state() { return *state_; }

signals:
    void closeRequested();

private:
    ProductSharePanelState* state_;
};

// Opens the share panel of one published product over host: a carousel starting with it, an
// Instagram post, its link copied, its card PDF. publishedProducts go on to the composer;
// onShared runs after a completed action.
void showSocialProductShareSheet(QWidget* host, const MetaUiSources& meta, SocialShareService& share, SocialProductCardService& cards,
                                 Boutique shop, Produit product, std::optional<std::vector<Produit>> publishedProducts = std::nullopt,
                                 std::function<void()> onShared = {});
