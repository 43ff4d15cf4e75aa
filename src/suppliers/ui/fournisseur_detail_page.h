#pragma once

#include "suppliers/fournisseur_detail_args.h"
#include "suppliers/fournisseur_detail_state.h"
#include "suppliers/supplier_sources.h"
#include "suppliers/ui/fournisseur_detail_ports.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class BottomSheet;
class FournisseurDetailTabs;
class ModulePageFrame;
class Navigator;
class QPushButton;
class QToolButton;
class ToastCenter;

// One supplier of one shop: its contact details and balance, and the five tabs (summary,
// deliveries, payments, receipts, trail). A phone gets the balance above the tabs and the
// action button; a wider window the sidebar beside the tabs. Deliveries and payments are
// entered from here, by those who may change suppliers.
class FournisseurDetailPage : public QWidget {
    Q_OBJECT
public:
    FournisseurDetailPage(SupplierSources sources, ToastCenter& toasts, FournisseurDetailPorts ports, FournisseurDetailArgs args, Navigator& nav,
                          QWidget* parent = nullptr);
    ~FournisseurDetailPage() override;

    FournisseurDetailState& state() const { return *state_; }
    FournisseurDetailTabs* tabs() const { return tabs_; }
    bool compact() const { return compact_; }

    // The screen's actions, as its buttons run them.
    void showLivraisonForm();
    // For one document when given (its id, type, number and remaining), else the supplier's whole balance.
    void showPaiementForm(std::optional<FournisseurDetailDocuments::DocumentLivraison> document = std::nullopt);
    BottomSheet* showActionMenu();
    void chooseDevise();
    void confirmDeleteLivraison(const LivraisonFournisseur& livraison);
    void confirmDeletePaiement(const docdb::Map& entry);
    void confirmDeleteRecu(const FournisseurDetailDocuments::RecuItem& item);
    void uploadRecu(const LivraisonFournisseur& livraison);
    void viewDocument(const QString& nom, const QString& url);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildCompact();
    QWidget* buildWide();
    QWidget* headerCard();
    QWidget* quickActions();
    QWidget* summaryTab();
    void update();

    FournisseurDetailState* state_;
    ToastCenter& toasts_;
    FournisseurDetailPorts ports_;
    Navigator& nav_;
    ModulePageFrame* frame_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* body_ = nullptr;
    FournisseurDetailTabs* tabs_ = nullptr;
    QPushButton* fab_ = nullptr;
    QPushButton* deviseButton_ = nullptr;
    QList<QPushButton*> barButtons_;
    // The parts rebuilt from the state at each change: the balance card and figures.
    QList<QPointer<QWidget>> refills_;
    bool compact_ = false;
    bool built_ = false;
};

// Registers the page as FournisseurDetailArgs' route, which the supplier directory opens with
// nav.pushPage(FournisseurDetailArgs{shop, supplier}); the sources and toasts outlive the pages.
void registerFournisseurDetailPage(SupplierSources sources, ToastCenter& toasts, FournisseurDetailPorts ports);
