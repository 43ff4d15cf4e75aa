#pragma once

#include "stock/produit_detail_rules.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLayout;

// The cards of the product detail screen, each drawn from what the state gives.
namespace ProduitDetailSections {

// A card whose header shows an icon and the title in upper case, with an optional action at
// its right; the body goes into the returned card's layout below the header.
QWidget* sectionCard(const QString& objectName, const QString& icon, const QString& title, QWidget* action,
                     QLayout** bodyOut);

// image: the picture box, kept by the page across redraws so a picture loads once.
QWidget* mainCard(const Produit& produit, QWidget* image);
// Tiles of a label over a value, 3 columns when the card is wider than 520, else 2.
QWidget* tilesCard(const std::vector<ProduitDetailRules::Tile>& tiles);
// loaded false: a small spinner; no lines: "no_lots".
QWidget* lotsCard(bool loaded, const std::vector<ProduitDetailRules::LotLine>& lines);
QWidget* barcodesCard(const QStringList& codes, bool canEdit, std::function<void(const QString&)> onRemove);
QWidget* unitsCard(const std::vector<ProduitDetailRules::UnitLine>& lines, bool canEdit, std::function<void()> onAdd,
                   std::function<void(const QString&)> onEdit, std::function<void(const QString&)> onDelete);

}  // namespace ProduitDetailSections
