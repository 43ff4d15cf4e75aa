#pragma once

#include "stock/mouvement_form.h"

#include <QPointer>
#include <QWidget>

#include "ui/bottom_sheet.h"
class FormState;
class ModulePageFrame;
class Navigator;
class ToastCenter;
class QGridLayout;
class QLabel;
class QPushButton;

// The manual stock movement form over MouvementForm: header, summary, one card per sale unit
// with its quantity and lot hint, and the footer's save. It closes itself after a save.
class MouvementFormPage : public QWidget {
    Q_OBJECT
public:
    MouvementFormPage(docdb::Map request, StockSources sources, ToastCenter& toasts, Navigator& nav, QWidget* parent = nullptr);
    MouvementForm& form() { return *form_; }

    // Reached by tests and renders.
    QWidget* card(int cell) const;
    QPushButton* saveButton() const { return save_; }
    void pressSave();
    // The lot sheet for these products; completes with true when confirmed.
    QCoro::Task<bool> lotSheet(std::vector<Produit> produits);
    BottomSheet* openLotSheet() const { return lotSheet_; }
    // The sheet's confirm: every date read, else the missing-date toast and the sheet stays.
    bool confirmLots();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildCards();
    void refresh();
    int columns() const;
    QWidget* buildCard(int cell);

    MouvementForm* form_;
    Navigator& nav_;
    ToastCenter& toasts_;
    ProduitImageLoader& images_;
    ModulePageFrame* frame_;
    QLabel* articles_ = nullptr;
    QLabel* units_ = nullptr;
    QLabel* footerUnits_ = nullptr;
    QPushButton* save_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    std::vector<QWidget*> cards_;
    int columns_ = 0;
    bool waitShown_ = false;
    QPointer<BottomSheet> lotSheet_;
    FormState* lotForm_ = nullptr;
    std::vector<Produit> lotProducts_;
};

// The form's route: its request map under "request".
namespace MouvementRoutes {
inline const QString create = QStringLiteral("create_mouvement");
inline const QString request = QStringLiteral("request");
}  // namespace MouvementRoutes
