#pragma once

#include "suppliers/livraison_fournisseur_form_screen.h"
#include "suppliers/livraison_fournisseur_form_state.h"
#include "suppliers/supplier_sources.h"

#include <QWidget>

#include <functional>

class InternetProbe;
class LivraisonFournisseurForm;
class Navigator;
class ToastCenter;

// The delivery form's page on the navigator's stack: on a phone a sheet risen from the bottom,
// 92 % of the window's height; on a wide window a dialog in the middle, at most 760 wide.
// Closing it, or saving, leaves the stack; a save answers the new delivery's id first.
class LivraisonFournisseurFormPage : public QWidget {
    Q_OBJECT
public:
    LivraisonFournisseurFormPage(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts, LivraisonFournisseurFormScreen::Args args,
                                 LivraisonFournisseurFormState::Recus recus, bool mobile, Navigator& nav,
                                 std::function<void(QString)> answer, QWidget* parent = nullptr);

    LivraisonFournisseurForm* form() const { return form_; }
    QWidget* panel() const { return panel_; }
    static constexpr int dialogMaxWidth = 760;
    static constexpr int dialogMargin = 40;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    bool mobile_;
    QWidget* panel_;
    LivraisonFournisseurForm* form_;
};

// Registers the form for nav.open<LivraisonFournisseurFormScreen>(args), which answers the new
// delivery's id. A signed-in user without modifierFournisseur gets no page (the opening answers
// nothing). recus: how receipt files are picked, viewed and uploaded after the save. sources,
// probe and toasts outlive the screens.
void registerLivraisonFournisseurFormScreen(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts,
                                            LivraisonFournisseurFormState::Recus recus = {});
