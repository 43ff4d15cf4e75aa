#pragma once

#include "order_management/commande_detail_sheet_state.h"
#include "ui/bottom_sheet.h"

#include <functional>

class CommandeSheetStepView;
class ProduitImageLoader;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ToastCenter;

// The order's detail sheet: 90 % of the window's height, the header (number, date, badges, the
// three quick figures), the replaced version's card, the four steps and the footer. It draws
// its state; every action is the screen's, handed in.
class CommandeDetailSheet : public BottomSheet, private CommandeDetailSheetState::Questions {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const Commande&)> openOriginal;  // after this sheet closed
        std::function<void(const Commande&)> openDiff;
        std::function<void(const Commande&)> openPrintDialog;
        std::function<void(const Commande&)> edit;
        std::function<void(const Commande&)> moveToTrash;
        std::function<void(const Commande&, const QString& value)> bonLivraison;
        std::function<void(const Commande&)> payCredit;
        std::function<void(const Commande&)> retourDefectueux;  // after this sheet closed
        // One entry of the payment history and its index in the stored list.
        std::function<void(const Commande&, const docdb::Map&, qsizetype)> printPayment;
        std::function<void(const Commande&, const docdb::Map&, qsizetype)> editPayment;
        std::function<void(const Commande&, const docdb::Map&, qsizetype)> deletePayment;
        // A chip of step "actions" tapped.
        std::function<void(const Commande&, CommandeDetailView::Chip)> chip;
    };
    CommandeDetailSheet(CommandePageState& page, ToastCenter& toasts, const Commande& order, Actions actions,
                        QWidget* host = nullptr);

    CommandeDetailSheetState& state() const { return *state_; }
    CommandeSheetStepView* pager() const { return pager_; }
    QWidget* header() const { return header_; }
    QWidget* footer() const { return footer_; }
    // The delivery-note menu's button; none where deliveries are not followed.
    QToolButton* bonLivraisonButton() const { return bonLivraison_; }

private:
    QCoro::Task<bool> confirmLinePaid(QString product, QString amount) override;
    QCoro::Task<std::optional<qint64>> askQuantity(std::optional<qint64> current, qint64 quantity, QString product) override;

    void redraw();
    QWidget* buildHeader(const Commande& o);
    QWidget* buildOriginalCard(const Commande& o);
    QWidget* buildFooter(const Commande& o);
    QWidget* buildStep(int step);
    QWidget* actionsStep(const Commande& o);
    QWidget* articlesStep(const Commande& o);
    QWidget* paymentStep(const Commande& o);
    QWidget* detailsStep(const Commande& o);
    CommandeDetailView::ChipFacts chipFacts() const;
    QPushButton* chipButton(const Commande& o, CommandeDetailView::Chip chip);
    QWidget* paymentTile(const Commande& o, const docdb::Map& entry, qsizetype index);
    void replace(QWidget*& slot, QWidget* fresh, int index);

    CommandeDetailSheetState* state_;
    ToastCenter& toasts_;
    ProduitImageLoader* images_;  // the lines' pictures, from the order screen's sources
    Actions actions_;
    QWidget* header_ = nullptr;
    QWidget* original_ = nullptr;
    CommandeSheetStepView* pager_ = nullptr;
    QWidget* footer_ = nullptr;
    QToolButton* bonLivraison_ = nullptr;
};
