/*
 * Lets a user pick products and then enter the quantities to add to one warehouse. The state
 * object holds the step, the selection and the quantities; the widgets send input to it, and its
 * changed signal leads to refresh(), which brings the widgets back in line. Going forward is a
 * background coroutine that may finish after the page has been destroyed. Leaving goes through
 * close(), which reports the result and pops the page once.
 */
#include "stock/ui/entrepot_stock_in_page.h"

#include "catalogue/produit_editor_args.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "shell/ui/module_page_frame.h"
#include "stock/ui/entrepot_wizard_frame.h"
#include "stock/ui/entrepot_wizard_parts.h"
#include "stock/ui/mouvement_produit_picker.h"
#include "stock/entrepot_stock_in_state.h"
#include "ui/key_pad_sheet.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Empties a wizard page before it is filled again. The widgets are hidden at once because
// deleteLater() leaves them alive until the event loop runs, and they would otherwise show among
// the new ones.
void clear(QVBoxLayout* l) {
    while (QLayoutItem* item = l->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

void showToast(ToastCenter& toasts, const WizardToast& t) {
    if (t.error) MakeForm::errorMessage(toasts, t.message, t.title);
    else MakeForm::successMessage(toasts, t.message, t.title);
}
}  // namespace

// The state is built from sources_, not from the parameter, which has been moved from by then.
// This relies on sources_ being declared before state_ in the class.
EntrepotStockInPage::EntrepotStockInPage(StockSources sources, ToastCenter& toasts, Boutique shop, Entrepot entrepot, Navigator& nav,
                                         BarcodeWedgeFilter* scanner, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), state_(new EntrepotStockInState(sources_, std::move(shop), std::move(entrepot), this)), nav_(nav), toasts_(toasts), scanner_(scanner) {
    setObjectName(QStringLiteral("StockInWizardPage"));
    wizard_ = new EntrepotWizardFrame({T("warehouse_add_stock_step_select"), T("warehouse_add_stock_quantities")});
    ModulePageSetup setup;
    setup.title = state_->title();
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, wizard_, this);
    // The frame's own back control takes the same path as the wizard's, so it goes back one step
    // before it leaves the page.
    frame_->setBackOverride([this] {
        back();
        return true;
    });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);

    QVBoxLayout* products = wizard_->page(EntrepotStockInState::Products);
    products->addWidget(EntrepotWizardParts::warehouseBanner(state_->entrepot().nom));
    QPointer<EntrepotStockInState> st(state_);
    picker_ = new MouvementProduitPicker(
        sources_, toasts_, state_->shop(), state_->selection(),
        [st](std::vector<Produit> next) {
            if (st) st->setSelection(std::move(next));
        },
        state_->location(), scanner_);
    picker_->offerProductCreation([this] { nav_.pushPage(ProduitEditorArgs{state_->shop()}); });
    products->addWidget(EntrepotWizardParts::card(picker_), 1);

    connect(wizard_, &EntrepotWizardFrame::primaryPressed, this, &EntrepotStockInPage::next);
    connect(wizard_, &EntrepotWizardFrame::backPressed, this, &EntrepotStockInPage::back);
    connect(state_, &EntrepotStockInState::changed, this, &EntrepotStockInPage::refresh);
    // Draws the first state by hand, since the signal only reports later changes.
    refresh();
}

// Brings the widgets in line with the state. It can run after any change, so each part is touched
// only where it differs or where repeating it does no harm.
void EntrepotStockInPage::refresh() {
    const int step = state_->step();
    if (step != wizard_->step()) wizard_->setStep(step);
    picker_->setSelection(state_->selection());
    // The rows are built when this step is entered. While it stays open builtStep_ equals step and
    // only the texts below are updated. A return to the product step changes builtStep_, so coming
    // back builds rows for the new selection.
    if (step == EntrepotStockInState::Quantities && builtStep_ != step) buildQuantities();
    if (step == EntrepotStockInState::Quantities)
        for (auto it = boxes_.begin(); it != boxes_.end(); ++it)
            if (it.value()->text() != state_->quantityText(it.key())) it.value()->setText(state_->quantityText(it.key()));
    builtStep_ = step;
    const bool last = step == EntrepotStockInState::Quantities;
    // Saving takes precedence in the label: "loading" while it runs, then "save" on the quantity
    // step and "next" before it.
    wizard_->setFooter(last, !state_->saving(), state_->saving() ? T("loading") : last ? T("save") : T("next"),
                       state_->canGoNext(), state_->saving());
    frame_->setEnabled(true);
}

void EntrepotStockInPage::buildQuantities() {
    QVBoxLayout* l = wizard_->page(EntrepotStockInState::Quantities);
    clear(l);
    // The boxes die with the rows just cleared, so their pointers must go before refresh() walks
    // the map again.
    boxes_.clear();
    l->addWidget(EntrepotWizardParts::warehouseBanner(state_->entrepot().nom));
    l->addWidget(EntrepotWizardParts::countHeader(int(state_->selection().size()), T("warehouse_add_stock_quantities")));
    QPointer<EntrepotStockInState> st(state_);
    QPointer<EntrepotStockInPage> self(this);
    for (const Produit& p : state_->selection()) {
        EntrepotWizardParts::QuantityRow row;
        row.name = p.nom;
        // The box takes no typing: a quantity changes through minus, plus or the keypad that a tap
        // opens.
        row.readOnly = true;
        const QString id = p.id;
        row.onMinus = [st, id] { if (st) st->minus(id); };
        row.onPlus = [st, id] { if (st) st->plus(id); };
        row.onBoxTap = [self, st, id, nom = p.nom] {
            EntrepotWizardParts::askQuantity(self, nom, [st, id](qint64 value) {
                if (st) st->keypadResult(id, value);
            });
        };
        QLineEdit* box = nullptr;
        l->addWidget(EntrepotWizardParts::quantityRow(row, state_->quantityText(id), &box));
        boxes_.insert(id, box);
    }
    l->addStretch(1);
}

void EntrepotStockInPage::next() {
    QPointer<EntrepotStockInPage> self(this);
    // The page comes in as a parameter, not a capture: a coroutine keeps its parameters across a
    // suspension, whereas this lambda and its captures are gone once next() returns.
    auto run = [](QPointer<EntrepotStockInPage> page, ToastCenter& toasts) -> QCoro::Task<void> {
        if (!page) co_return;
        // Decided before goNext(), which may change the step, so that the wait display is taken
        // down exactly when it was put up.
        const bool saving = page->state_->step() == EntrepotStockInState::Quantities && page->state_->canGoNext();
        if (saving) MakeForm::waitWidget(true);
        auto step = page->state_->goNext();
        const WizardReply reply = co_await step;
        // Comes before the page check, so the wait display goes away even if the page was
        // destroyed meanwhile.
        if (saving) MakeForm::waitWidget(false);
        if (!page) co_return;
        if (reply.close) page->close(true);
        // Uses the toasts parameter and the local reply, not the page, which has just been asked
        // to close.
        if (reply.toast) showToast(toasts, *reply.toast);
    };
    runInBackground(run(self, toasts_), logBackgroundFailure(QStringLiteral("stock-in step")));
}

// Ignored while a save runs. A true from goBack() means there is no earlier step, so the page is
// left without stock added.
void EntrepotStockInPage::back() {
    if (state_->saving()) return;
    if (state_->goBack()) close(false);
}

// A second call does nothing, so the navigator is not popped twice. The signal goes out before the
// pop, while the page is still in place.
void EntrepotStockInPage::close(bool added) {
    if (closed_) return;
    closed_ = true;
    emit finished(added);
    nav_.back();
}
