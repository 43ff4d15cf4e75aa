/*
 * Shows the purchase-order form as a sheet at the bottom of a page, and creates the state that the
 * form works on. Closing goes back on the navigator with no answer; a save hands the new id to the
 * caller and then goes back. The registration function ties this page to its screen type.
 */
#include "purchase_orders/ui/bon_commande_form_page.h"

#include "foundation/navigator.h"
#include "purchase_orders/bon_commande_form_state.h"
#include "purchase_orders/ui/bon_commande_form.h"
#include "ui/bottom_sheet.h"
#include "ui/theme.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

BonCommandeFormPage::BonCommandeFormPage(PurchaseOrderSources sources, InternetProbe& internet, ToastCenter& toasts,
                                         const BonCommandeFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent)
    : QWidget(parent), state_(std::make_unique<BonCommandeFormState>(sources, args.shop, internet)) {
    setObjectName(QStringLiteral("bonCommandeFormPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("formSheet"));
    Theme::setLook(panel_, "sheetTop");
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    auto* l = new QVBoxLayout(panel_);
    l->setContentsMargins(0, 0, 0, 0);
    Navigator* n = &nav;
    QPointer<BonCommandeFormPage> self(this);
    form_ = new BonCommandeForm(*state_, toasts, [n] { n->back(); }, panel_);
    l->addWidget(form_);
    // The answer goes out before the page leaves the stack. The caller's code may itself remove
    // the page, so self is tested after the answer and not before it.
    state_->onSaved = [self, n, answer](const QString& id) {
        if (answer) answer(id);
        if (self) n->back();
    };
}

BonCommandeFormPage::~BonCommandeFormPage() = default;

void BonCommandeFormPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// The panel is centred and touches the bottom edge. A page 800 high gives a panel of 760 starting
// at y = 40; a page lower than topGap gives height 0, not a negative one.
void BonCommandeFormPage::place() {
    const int w = std::min(width(), BottomSheet::maxPanelWidth);
    const int h = std::max(0, height() - topGap);
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
}

// The sources are copied into the factory, which runs again for each opening of the screen.
void registerBonCommandeFormScreen(PurchaseOrderSources sources, InternetProbe& internet, ToastCenter& toasts) {
    ScreenPages<BonCommandeFormScreen>::add([sources, &internet, &toasts](const BonCommandeFormScreen::Args& args, Navigator& nav,
                                                                           ScreenPages<BonCommandeFormScreen>::Answer answer) -> QWidget* {
        return new BonCommandeFormPage(sources, internet, toasts, args, nav, [answer](QString id) { answer(std::move(id)); });
    });
}
