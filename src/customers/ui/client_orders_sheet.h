#pragma once

#include "ui/modal_overlay.h"

#include <functional>

class ClientDetailState;
class ClientDetailView;
class QToolButton;

// The selected customer's orders in a large sheet (the phone's, and the table layout's): a
// header with the name and phone, the account and close buttons, over the detail view.
class ClientOrdersSheet : public ModalOverlay {
    Q_OBJECT
public:
    // view: the detail in its sheet form, taken over; openCompte: none hides the account button.
    ClientOrdersSheet(ClientDetailState& state, ClientDetailView* view, std::function<void()> openCompte,
                      QWidget* host = nullptr);

    QWidget* panel() const { return panel_; }
    ClientDetailView* view() const { return view_; }
    QToolButton* compteButton() const { return compte_; }
    QToolButton* closeButton() const { return close_; }

protected:
    void layoutContent() override;
    bool onScrim(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool mobile() const;
    QWidget* panel_;
    ClientDetailView* view_;
    QToolButton* compte_ = nullptr;
    QToolButton* close_;
    bool topOnly_ = false;
    int radius_ = 20;
};
