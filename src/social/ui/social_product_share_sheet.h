#pragma once

#include "catalogue/produit.h"
#include "meta/ui/meta_ui_sources.h"
#include "session/boutique.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;
class SocialServices;

// Opens the share panel of one published product over host: a carousel starting with it, an
// Instagram post, its link copied, its card PDF. publishedProducts go on to the composer;
// onShared runs after a completed action.
void showSocialProductShareSheet(QWidget* host, const MetaUiSources& meta, SocialServices& social, Boutique shop,
                                 Produit product, std::optional<std::vector<Produit>> publishedProducts = std::nullopt,
                                 std::function<void()> onShared = {});
