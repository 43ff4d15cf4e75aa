#pragma once

#include "stock/new_mouvement_sheet.h"
#include "stock/stock_sources.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class BarcodeWedgeFilter;
class BottomSheet;
class FormState;
class MouvementProduitPicker;
class Navigator;
class ToastCenter;
class QVBoxLayout;

// The new-movement sheet's body over NewMouvementSheet: the type and the shop, then the
// products and a comment; "next" at the end opens the movement form on the navigator.
class NewMouvementSheetView : public QWidget {
    Q_OBJECT
public:
    NewMouvementSheetView(StockSources sources, ToastCenter& toasts, Utilisateur user, Navigator& nav, BarcodeWedgeFilter* scanner = nullptr,
                          QWidget* parent = nullptr);
    NewMouvementSheet& sheet() { return sheet_; }
    FormState& form() { return *form_; }
    MouvementProduitPicker* picker() const { return picker_; }
    bool shopsRead() const { return shopsRead_; }
    void setShops(std::vector<Boutique> shops);
    void pressNext();
    void pressCancel();

    // Opens it in a bottom sheet (at most 92 % of the window).
    static NewMouvementSheetView* open(StockSources sources, ToastCenter& toasts, Utilisateur user, Navigator& nav, QWidget* context,
                                       BarcodeWedgeFilter* scanner = nullptr);

private:
    void rebuild();
    static QCoro::Task<void> readShops(QPointer<NewMouvementSheetView> self, Utilisateur user, docdb::Database db,
                                       WriteGuardService& guard);

    StockSources sources_;
    Utilisateur user_;
    Navigator& nav_;
    ToastCenter& toasts_;
    BarcodeWedgeFilter* scanner_;
    NewMouvementSheet sheet_;
    FormState* form_;
    QVBoxLayout* layout_;
    QWidget* header_ = nullptr;
    QWidget* body_ = nullptr;
    MouvementProduitPicker* picker_ = nullptr;
    bool shopsRead_ = false;
};

namespace MouvementSheets {
// The report's three ways out; pick(true) shares the file, pick(false) prints or shows it.
BottomSheet* reportOptions(QWidget* context, std::function<void(bool download)> pick);
// The usage guide of the journal.
BottomSheet* guide(QWidget* context);
// The selected movement's detail in a sheet 85 % of the window high.
BottomSheet* detail(QWidget* context, QWidget* panel);
}  // namespace MouvementSheets
