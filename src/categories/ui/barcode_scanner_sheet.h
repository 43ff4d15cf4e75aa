#pragma once

#include "categories/categorie_barcodes_state.h"

#include <QPointer>

class SessionUserSource;
class BarcodeWedgeFilter;
class BottomSheet;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ProduitImageLoader;
class ToastCenter;
class QWidget;

// The scanner sheet: the category's products one at a time with their codes, the removal of a
// code, and the reader sheet that gives them codes in turn.
class BarcodeScannerSheet : public QObject, public CategorieBarcodesPorts {
    Q_OBJECT
public:
    static BarcodeScannerSheet* open(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, BarcodeWedgeFilter& wedge,
                                     ProduitImageLoader& images, ToastCenter& toasts, QWidget* host);

    CategorieBarcodesState& state() { return *state_; }
    BottomSheet* sheet() const { return sheet_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* scanButton() const { return scan_; }
    // Opens the reader sheet over this one, from the first product of the list.
    void openReader();

    QCoro::Task<bool> confirm(QString title, QString message) override;

    // The product card both barcode sheets show: picture, name, price and codes badge.
    static QWidget* productCard(ProduitImageLoader& images, const Produit& p, const Boutique& shop, const QString& priceLine,
                                const QString& badgeKey);

private:
    BarcodeScannerSheet(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, BarcodeWedgeFilter& wedge,
                        ProduitImageLoader& images, ToastCenter& toasts, QWidget* host);
    void refresh();

    CategorieBarcodesState* state_;
    BarcodeWedgeFilter& wedge_;
    ProduitImageLoader& images_;
    ToastCenter& toasts_;
    QPointer<BottomSheet> sheet_;
    QLabel* position_ = nullptr;
    QVBoxLayout* cardSlot_ = nullptr;
    QVBoxLayout* codesSlot_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* scan_ = nullptr;
};
