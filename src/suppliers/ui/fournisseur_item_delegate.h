#pragma once

#include "ui/pos_table_ui.h"

#include "suppliers/fournisseur.h"

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

#include <utility>
#include <vector>

class FournisseurPageState;

// Paints the supplier directory's rows, as cards (name, edit and delete, balance banner,
// contact lines) or as table rows (name with avatar, phone, e-mail, address, balance chip,
// view, edit and delete), from the page state's supplier and balance of each row. A list of
// any length builds no widget per row; the page hit-tests the buttons through actionRects.
// What it drew is listed on the view in "paintedTexts", for the screen checks.
class FournisseurItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { voir, modifier, supprimer };

    explicit FournisseurItemDelegate(FournisseurPageState& state, QObject* parent = nullptr);

    void setTable(bool table);
    bool table() const { return table_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The buttons of one row where they are painted: the table's view button always, edit and
    // delete as the user's rights allow.
    std::vector<std::pair<Action, QRect>> actionRects(const QRect& row) const;
    // Forgets what was drawn (the rows changed).
    void forgetDrawn() { drawn_.clear(); }

    // The table's header, its columns as the rows'.
    static QWidget* header();
    static const QList<int>& columns();

private:
    QStringList paintCard(QPainter& p, const QRect& r, const Fournisseur& f, bool hovered) const;
    QStringList paintRow(QPainter& p, const QRect& r, const Fournisseur& f, bool hovered) const;
    QStringList paintActions(QPainter& p, const QRect& r, bool hovered, const QPoint& mouse) const;
    void ensureSolde(const QString& id) const;
    // The room a card's name has in a row of that width.
    int nameWidth(int rowWidth) const;

    FournisseurPageState& state_;
    bool table_ = false;
    mutable PosTableUi::PaintedTexts drawn_;
};
