/*
 * Places the delivery form in a panel that the page positions by hand: the panel sits in no layout
 * of the page, so a resize recomputes its geometry through place(), while the form fills the panel
 * by an ordinary layout. The registered factory is the way in: it checks the session's right, then
 * builds a page for the device's layout. A saved delivery's id passes from the form to the answer,
 * and the form's close callback goes back on the navigator.
 */
#include "suppliers/ui/livraison_fournisseur_form_page.h"

#include "foundation/navigator.h"
#include "session/session_user_source.h"
#include "suppliers/ui/livraison_fournisseur_form.h"
#include "suppliers/ui/paiement_form_frame.h"
#include "ui/theme.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

LivraisonFournisseurFormPage::LivraisonFournisseurFormPage(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts,
                                                           LivraisonFournisseurFormScreen::Args args, LivraisonFournisseurFormState::Recus recus,
                                                           bool mobile, Navigator& nav, std::function<void(QString)> answer, QWidget* parent)
    : QWidget(parent), mobile_(mobile) {
    setObjectName(QStringLiteral("livraisonFournisseurFormPage"));
    Theme::setLook(this, "page");
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("formSheet"));
    Theme::setLook(panel_, mobile ? "sheetTop" : "dialogCard");
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    auto* l = new QVBoxLayout(panel_);
    l->setContentsMargins(0, 0, 0, 0);
    Navigator* n = &nav;
    // The guard ties going back to this page: a close call arriving after its destruction would
    // otherwise act on whatever the navigator shows by then.
    QPointer<LivraisonFournisseurFormPage> self(this);
    form_ = new LivraisonFournisseurForm(
        sources, probe, toasts, std::move(args), std::move(recus), mobile,
        [answer](QString id) {
            if (answer) answer(std::move(id));
        },
        [self, n] {
            if (self) n->back();
        },
        panel_);
    l->addWidget(form_);
}

void LivraisonFournisseurFormPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void LivraisonFournisseurFormPage::place() {
    if (mobile_) {
        const int h = height() * 92 / 100;
        panel_->setGeometry(0, height() - h, width(), h);
        return;
    }
    // Both sizes stop at 0 when the window is smaller than its margins. A 1000 x 700 window gives
    // 760 x 620 at (120, 40); one 600 wide gives a panel 520 wide.
    const int w = std::max(0, std::min(width() - 2 * dialogMargin, dialogMaxWidth));
    const int h = std::max(0, height() - 2 * dialogMargin);
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void registerLivraisonFournisseurFormScreen(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts,
                                            LivraisonFournisseurFormState::Recus recus) {
    ScreenPages<LivraisonFournisseurFormScreen>::add(
        [sources, &probe, &toasts, recus](const LivraisonFournisseurFormScreen::Args& args, Navigator& nav,
                                          ScreenPages<LivraisonFournisseurFormScreen>::Answer answer) -> QWidget* {
            // Asked at each opening, not once at registration.
            if (!LivraisonFournisseurFormState::offert(sources.session)) return nullptr;
            return new LivraisonFournisseurFormPage(sources, probe, toasts, args, recus, PaiementFormFrame::mobileLayout(), nav,
                                                    [answer](QString id) { answer(std::move(id)); });
        });
}
