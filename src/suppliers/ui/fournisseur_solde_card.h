#pragma once

#include "suppliers/fournisseur_devise_affichage.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The balance card of one supplier's page. Desktop: the status icon and label, the amount in
// large type, the unpaid documents once loaded and owing, and "pay" when owing. Compact: in one
// row the icon in a tinted circle, "supplier_amount_owed" whatever the status, the amount, the
// unpaid documents once loaded (0 too), and "pay" at the end when owing.
class FournisseurSoldeCard : public QWidget {
    Q_OBJECT
public:
    FournisseurSoldeCard(bool desktop, std::function<void()> onPay, QWidget* parent = nullptr);
    void setSolde(const std::optional<FournisseurSolde>& solde, const QString& montantDu);

    QLabel* statusLabel() const { return status_; }
    QLabel* amountLabel() const { return amount_; }
    QLabel* documentsLabel() const { return documents_; }
    QPushButton* payButton() const { return pay_; }

private:
    bool desktop_;
    QWidget* frame_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* amount_ = nullptr;
    QLabel* documents_ = nullptr;
    QPushButton* pay_ = nullptr;
};
