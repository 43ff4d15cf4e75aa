#pragma once

#include "ui/pos_table_ui.h"

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

// The lease list's cards, painted from the page's model: the reference over the property with
// the status pill, the tenant, the period and the rent, the expiry warning of a lease ending
// within 30 days and, for a running lease, "Modifier" and "Résilier" for the users who hold
// their rights. What it drew is listed on the view in "paintedTexts", for the screen checks.
class ImmoContratCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Whether the user may edit, terminate: read at each paint and tap.
    ImmoContratCardDelegate(std::function<bool()> canEdit, std::function<bool()> canResilier, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

    // Where a row's buttons stand in its cell; empty when the row shows none.
    QRect editRect(const QRect& cell, const QModelIndex& index) const;
    QRect resilierRect(const QRect& cell, const QModelIndex& index) const;

signals:
    void tapped(int row);
    void editTapped(int row);
    void resilierTapped(int row);

private:
    bool showsButtons(const QModelIndex& index) const;

    std::function<bool()> canEdit_;
    std::function<bool()> canResilier_;
    // Each row's texts as last drawn.
    mutable PosTableUi::PaintedTexts drawn_;
};
