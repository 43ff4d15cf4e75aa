#pragma once

#include "order_trash/commande_corbeille_state.h"
#include "ui/modal_overlay.h"

#include <functional>

class ProduitImageLoader;
class QScrollArea;

// The read-only detail of one trashed order: its information, lines and totals, with restore
// and delete for good, each closing the dialog before its own confirmation.
class CommandeCorbeilleDetail : public ModalOverlay {
    Q_OBJECT
public:
    CommandeCorbeilleDetail(const CommandeCorbeilleState& state, ProduitImageLoader& images, const Commande& order,
                            std::function<void()> onRestore, std::function<void()> onDelete, QWidget* host = nullptr);
    QWidget* card() const { return card_; }

protected:
    void layoutContent() override;
    bool onScrim(const QPoint& pos) const override { return !card_->geometry().contains(pos); }
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* card_;
    QScrollArea* scroll_;
};

// The entries of the trash list, shared by the page and its tests.
namespace CommandeCorbeilleEntries {
QWidget* desktopRow(const CommandeCorbeilleState& state, const Commande& order, int row, std::function<void()> onView,
                    std::function<void()> onRestore, std::function<void()> onDelete);
QWidget* mobileCard(const CommandeCorbeilleState& state, const Commande& order, std::function<void()> onView,
                    std::function<void()> onRestore, std::function<void()> onDelete);
// Green when nothing is owed, red otherwise.
QColor totalColor(const Commande& order);
}  // namespace CommandeCorbeilleEntries
