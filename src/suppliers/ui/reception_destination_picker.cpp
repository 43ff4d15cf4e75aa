/*
 * Draws the choice between the shop floor and a warehouse, and holds no choice of its own. Clicks
 * and list picks go to the state, whose changed signal brings refresh() back to redraw from it.
 * The first refresh() that finds the state not loading calls build(), which makes either the hint
 * card or the choice card. Later ones only update the chips and the list.
 */
#include "suppliers/ui/reception_destination_picker.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "suppliers/reception_destination_picker_state.h"
#include "ui/checkout_ui_theme.h"
#include "ui/chip.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The card's shadow is drawn inside its own bounds, so the padding is added to the shadow margins:
// a left shadow of 6 would give 6 + 14 = 20.
QVBoxLayout* destinationCardLayout(Card* card) {
    auto* l = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 14, sm.top() + 12, sm.right() + 14, sm.bottom() + 12);
    l->setSpacing(10);
    return l;
}

}  // namespace

ReceptionDestinationPicker::ReceptionDestinationPicker(ReceptionDestinationPickerState* state, QWidget* parent)
    : QWidget(parent), state_(state), stack_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("receptionDestinationPicker"));
    // A state without a parent is adopted and dies with the picker; one that already has a parent,
    // as on the destination page, keeps it.
    if (!state_->parent()) state_->setParent(this);
    auto* loading = new QWidget(this);
    auto* ll = new QHBoxLayout(loading);
    ll->setContentsMargins(0, 8, 0, 8);
    auto* bar = new QProgressBar(loading);
    bar->setObjectName(QStringLiteral("receptionDestinationLoading"));
    // An empty range makes the bar a moving busy indicator, as the length of the read is not
    // known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 4);
    ll->addStretch();
    ll->addWidget(bar);
    ll->addStretch();
    stack_->setContentsMargins(0, 0, 0, 0);
    loading_ = loading;
    stack_->addWidget(loading);
    connect(state_, &ReceptionDestinationPickerState::changed, this, &ReceptionDestinationPicker::refresh);
    // The signal only tells of later changes, so what the state holds now is drawn here.
    refresh();
}

void ReceptionDestinationPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs at every show, not just the first, so any limit to a single read lies in the state's
    // load().
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("reception destination warehouses")));
}

// The list is read once: only the card it calls for is made.
void ReceptionDestinationPicker::build() {
    // Set for both kinds of card, so that refresh() never adds a second one to the stack.
    built_ = true;
    if (state_->entrepots().empty()) {
        auto* hintCard = CheckoutUiTheme::card();
        hintCard->setObjectName(QStringLiteral("receptionRayonOnly"));
        auto* hl = destinationCardLayout(hintCard);
        QLabel* hint = HeadingKit::label(T("reception_rayon_only_hint"), HeadingKit::body(Theme::slate, 14), hintCard);
        hint->setWordWrap(true);
        hl->addWidget(hint);
        // choices_ stays null on this path, which is how refresh() knows there are no chips or
        // list to update.
        hint_ = hintCard;
        stack_->addWidget(hint_);
        return;
    }

    auto* card = CheckoutUiTheme::card();
    card->setObjectName(QStringLiteral("receptionDestinationCard"));
    auto* l = destinationCardLayout(card);
    l->addWidget(CheckoutUiTheme::sheetSectionTitle(T("reception_destination"), card));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(10);
    rayon_ = new Chip(T("location_rayon"), true, card);
    rayon_->setObjectName(QStringLiteral("destinationRayon"));
    entrepot_ = new Chip(T("warehouse"), false, card);
    entrepot_->setObjectName(QStringLiteral("destinationEntrepot"));
    for (Chip* c : {rayon_, entrepot_}) {
        c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        chips->addWidget(c, 1);
    }
    connect(rayon_, &Chip::clicked, this, [this] { state_->chooseRayon(); });
    connect(entrepot_, &Chip::clicked, this, [this] { state_->chooseEntrepot(); });
    l->addLayout(chips);

    auto* form = new FormState(card);
    QList<MakeForm::ComboItem> items;
    for (const Entrepot& e : state_->entrepots()) items.push_back({e.id, e.nom});
    MakeForm::ComboOptions o;
    o.look = FieldBox::Look::Module;
    o.prefixIcon = QStringLiteral("warehouse");
    o.onChanged = [this](const QVariant& v) { state_->chooseWarehouse(v.toString()); };
    listBox_ = MakeForm::comboBox(*form, T("select_warehouse"), items, QStringLiteral("entrepot"), o);
    listBox_->setObjectName(QStringLiteral("destinationWarehouses"));
    list_ = listBox_->findChild<QComboBox*>();
    // Sizes the list by its minimum contents length instead of its longest entry, so a long
    // warehouse name does not widen the card.
    if (list_) list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    l->addWidget(listBox_);
    choices_ = card;
    stack_->addWidget(choices_);
}

void ReceptionDestinationPicker::refresh() {
    loading_->setVisible(state_->loading());
    if (state_->loading()) return;
    if (!built_) build();
    if (!choices_) return;
    rayon_->setSelected(!state_->toEntrepot());
    entrepot_->setSelected(state_->toEntrepot());
    listBox_->setVisible(state_->toEntrepot());
    if (list_) {
        const Entrepot* e = state_->selected();
        // Without a selected warehouse, or with one that is not listed, this is -1 and the list
        // keeps its position.
        const int at = e ? list_->findData(e->id) : -1;
        if (at >= 0 && list_->currentIndex() != at) {
            // Moving the list from code would otherwise emit its index signals as if the user had
            // picked, and send the state's own choice back to it.
            const QSignalBlocker quiet(list_);
            list_->setCurrentIndex(at);
        }
    }
}
