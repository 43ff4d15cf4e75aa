#pragma once

#include "catalogue/produit.h"

#include <QPointer>

#include <functional>
#include <vector>

class BottomSheet;
class Chip;
class SwitchButton;
class QPushButton;
class QWidget;

// Chooses the other products of a category that take a product's picture: chips, or the
// switch for all of them. "Suivant" hands the choice over and closes.
class ProduitImageCopySheet : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<void(std::vector<Produit> targets)>;
    static ProduitImageCopySheet* open(std::vector<Produit> candidates, Apply apply, QWidget* host);

    BottomSheet* sheet() const { return sheet_; }
    std::vector<Chip*> chips() const { return chips_; }
    SwitchButton* allSwitch() const { return all_; }
    QPushButton* nextButton() const { return next_; }
    // Every listed product with the switch on, else the chosen chips.
    std::vector<Produit> targets() const;

private:
    ProduitImageCopySheet(std::vector<Produit> candidates, Apply apply, QWidget* host);

    std::vector<Produit> candidates_;
    Apply apply_;
    QPointer<BottomSheet> sheet_;
    std::vector<Chip*> chips_;
    SwitchButton* all_ = nullptr;
    QPushButton* next_ = nullptr;
};
