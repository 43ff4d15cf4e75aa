#pragma once

#include "hr/contrats_employes_page_state.h"

#include <QWidget>

#include <functional>

class ContratDetailSheetState;
class QPushButton;
class QVBoxLayout;
class ToastCenter;

// The sheet of one contract: its terms as read when it opened, the pending hint, the print
// button, and the signed-copy box (open, remove, upload or replace for a user who manages
// contracts), which follows the upload and the removal.
class ContratDetailSheet : public QWidget {
    Q_OBJECT
public:
    ContratDetailSheet(const ContratsEmployesPageSources& sources, Boutique shop, ContratEmployer contrat, ToastCenter& toasts,
                       std::function<void()> onPrint, QWidget* parent = nullptr);
    ~ContratDetailSheet() override;

    ContratDetailSheetState& state() const { return *state_; }
    void upload();
    // Asks first.
    void confirmRemove();
    void openCopy();

private:
    void buildBox();

    ContratDetailSheetState* state_;
    ToastCenter& toasts_;
    QVBoxLayout* box_;
};
