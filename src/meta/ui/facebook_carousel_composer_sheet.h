#pragma once

#include "catalogue/produit.h"
#include "meta/ui/meta_ui_sources.h"
#include "session/boutique.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// Opens the carousel composer over host. Without products it reads the shop's published ones
// first; initialSelection holds product ids in their order (the wizard's picks, or the one
// product the share panel shows); onPublished runs after a post went out.
void showFacebookCarouselComposerSheet(QWidget* host, MetaUiSources sources, Boutique shop,
                                       std::optional<std::vector<Produit>> products = std::nullopt,
                                       QStringList initialSelection = {}, std::function<void()> onPublished = {});
