#pragma once

#include "order_management/commande_lignes_view.h"

#include <QWidget>

class ProduitImageLoader;
class QAbstractButton;

// One line of the "articles" step: the picture, name, category, unit price, "x" quantity and
// amount, the returned units, the profit, and the paid-quantity control when it stands. A line
// with returned units is tinted orange; the others alternate white and a very light grey.
class CommandeLigneEntry : public QWidget {
    Q_OBJECT
public:
    // images: where the line's picture comes from; none shows no picture.
    CommandeLigneEntry(const CommandeLignesView::Entry& entry, bool even, ProduitImageLoader* images, QWidget* parent = nullptr);
    // The control, when it stands: a locked line's does not answer.
    QAbstractButton* paidControl() const { return control_; }

signals:
    void paidControlTapped();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool returned_;
    bool even_;
    QAbstractButton* control_ = nullptr;
};
