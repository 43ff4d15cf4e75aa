#pragma once

#include "stock/produit_detail_state.h"

#include <QPointer>
#include <QWidget>

class Navigator;
class ToastCenter;
class ProduitImageBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

// One product of a shop on a full screen, kept live by its state: picture, category and
// description, the figure tiles, the lots, the barcodes and the sale units, centred and at
// most 960 wide. The editing buttons show only to a user with the product right, asked at
// each drawing.
class ProduitDetailPage : public QWidget {
    Q_OBJECT
public:
    ProduitDetailPage(StockSources sources, ToastCenter& toasts, Produit produit, Boutique boutique, Navigator& nav, QWidget* parent = nullptr);

    ProduitDetailState& state() { return *state_; }
    // Redraws from the state; the state's changes call it.
    void render();
    // The sale-unit sheet, for a new unit or on one (by its id).
    void openUnitSheet(const std::optional<QString>& unitId = std::nullopt);
    void confirmBarcodeRemoval(const QString& code);
    void confirmUnitDeletion(const QString& unitId);

    static constexpr int maxContentWidth = 960;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool phoneLayout() const;
    // The picture box of the current address and height, made again only when either changes.
    QWidget* pictureBox();

    Navigator& nav_;
    ToastCenter& toasts_;
    ProduitImageLoader& images_;
    ProduitDetailState* state_;
    QLabel* title_;
    QToolButton* edit_;
    QWidget* content_;
    QVBoxLayout* sections_;
    bool lastPhone_ = false;
    bool shown_ = false;
    QPointer<ProduitImageBox> picture_;
    QString pictureKey_;
};

// Registers the screen under CatalogueRoutes::produitDetail.
void registerProduitDetailRoutes(StockSources sources, ToastCenter& toasts);
