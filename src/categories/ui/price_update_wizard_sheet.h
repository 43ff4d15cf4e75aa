#pragma once

#include "categories/price_update_wizard_state.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {
class Clock;
}

class BottomSheet;
class PrimaryButton;
class ProduitImageLoader;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;
class ToastCenter;

// The individual mode's paged view: only the shown page and its neighbours exist; a change of
// page slides over 300 ms, a horizontal swipe turns it.
class PricePager : public QWidget {
    Q_OBJECT
public:
    PricePager(PriceUpdateWizardState& state, ProduitImageLoader& images, QWidget* parent = nullptr);
    void slideTo(int index);
    // The page of that product, when it is built.
    QWidget* page(int index) const { return pages_.value(index); }
    QLineEdit* saleField(int index) const;
    QLineEdit* purchaseField(int index) const;
    int builtPages() const { return int(pages_.size()); }

protected:
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QWidget* build(int index);
    // Builds the shown page's neighbours, deletes the others but leaving (a page sliding out).
    void keepNeighbours(int leaving = -1);
    void place();

    PriceUpdateWizardState& state_;
    ProduitImageLoader& images_;
    QMap<int, QWidget*> pages_;
    int shown_ = 0;
    int shift_ = 0;
    int pressX_ = -1;
    QVariantAnimation* slide_ = nullptr;
};

// The price wizard as a bottom sheet over a category's products.
class PriceUpdateWizardSheet : public QObject {
    Q_OBJECT
public:
    // onDone runs once when the wizard ends, never when it is closed. Its entrance runs on clock,
    // which outlives the sheet.
    static PriceUpdateWizardSheet* open(std::vector<Produit> products, Boutique shop, ProduitBulkWriter writer,
                                        platform::Clock& clock, ProduitImageLoader& images, ToastCenter& toasts, QWidget* host,
                                        std::function<void()> onDone = {});

    PriceUpdateWizardState& state() { return *state_; }
    BottomSheet* sheet() const { return sheet_; }
    PricePager* pager() const { return pager_; }
    QLineEdit* bulkSaleField() const { return bulkSale_; }
    QLineEdit* bulkPurchaseField() const { return bulkPurchase_; }
    QPushButton* previousButton() const { return previous_; }
    PrimaryButton* mainButton() const { return main_; }
    QPushButton* skipButton() const { return skip_; }
    PrimaryButton* applyButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    PriceUpdateWizardSheet(std::vector<Produit> products, Boutique shop, ProduitBulkWriter writer, platform::Clock& clock,
                           ProduitImageLoader& images, ToastCenter& toasts, QWidget* host);
    QWidget* modeSelector();
    QWidget* progressBand();
    QWidget* bulkView();
    QWidget* actions();
    void refresh();
    void refreshPreview();
    void finish(int count);

    ToastCenter& toasts_;
    PriceUpdateWizardState* state_;
    QPointer<BottomSheet> sheet_;
    std::function<void()> onDone_;
    QPushButton* individual_ = nullptr;
    QPushButton* bulk_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* updated_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QStackedWidget* body_ = nullptr;
    PricePager* pager_ = nullptr;
    QLineEdit* bulkSale_ = nullptr;
    QLineEdit* bulkPurchase_ = nullptr;
    QVBoxLayout* previewRows_ = nullptr;
    QStackedWidget* actions_ = nullptr;
    QPushButton* previous_ = nullptr;
    PrimaryButton* main_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* cancel_ = nullptr;
    PrimaryButton* apply_ = nullptr;
};
