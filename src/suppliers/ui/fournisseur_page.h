#pragma once

#include "session/boutique.h"
#include "suppliers/fournisseur.h"
#include "suppliers/supplier_sources.h"

#include <QWidget>

class FournisseurItemDelegate;
class FournisseurPageState;
class ModelStatusView;
class ModulePageFrame;
class Navigator;
class QLineEdit;
class QListView;
class QToolButton;
class QVBoxLayout;
class ToastCenter;

// The drawer's "Fournisseurs": the search, the shop's purchasing totals and the live list of
// its suppliers as cards or table rows with their balances in the chosen currency, each with
// the actions the user may take; a supplier opens its own page.
class FournisseurPage : public QWidget {
    Q_OBJECT
public:
    FournisseurPage(SupplierSources sources, Boutique shop, bool withDrawer, Navigator& nav, ToastCenter& toasts, QWidget* parent = nullptr);
    ~FournisseurPage() override;

    FournisseurPageState& state() { return *state_; }
    QListView* listView() const { return list_; }
    ModelStatusView* statusView() const { return status_; }
    // What a tap on a row's point does: an action's button, else the supplier's page.
    void tapRow(int row, const QPoint& inRow);
    void openForm(std::optional<Fournisseur> fournisseur = std::nullopt);
    void askDelete(const Fournisseur& fournisseur);
    void openDetail(const Fournisseur& fournisseur);
    void chooseCurrency();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout(bool force = false);
    void rebuildStats();
    void syncBar();
    bool phone() const;

    FournisseurPageState* state_;
    Navigator& nav_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* statsHost_ = nullptr;
    QWidget* stats_ = nullptr;
    QVBoxLayout* headerHost_ = nullptr;
    QWidget* header_ = nullptr;
    QListView* list_ = nullptr;
    ModelStatusView* status_ = nullptr;
    FournisseurItemDelegate* delegate_ = nullptr;
    QToolButton* deviseButton_ = nullptr;
    QToolButton* layoutToggle_ = nullptr;
    QWidget* fab_ = nullptr;
    bool laidOut_ = false;
    bool phone_ = false;
    bool table_ = false;
    bool waiting_ = false;
};
