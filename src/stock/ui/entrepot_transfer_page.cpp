/*
 * Moves stock between two locations in four steps: route, products, quantities and confirmation.
 * The state object owns the choices and the rules; taps and typing go to it, and its changed
 * signal leads to refresh(), which shows a spinner while the warehouses load and then builds or
 * updates the current step. Each step has its own rebuild policy, so that a change does not
 * destroy a field in use. Going forward runs as a background coroutine that copes with the page
 * being destroyed, and leaving happens once, through close().
 */
#include "stock/ui/entrepot_transfer_page.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "shell/ui/module_page_frame.h"
#include "stock/ui/entrepot_ui_kit.h"
#include "stock/ui/entrepot_wizard_frame.h"
#include "stock/ui/entrepot_wizard_parts.h"
#include "stock/ui/one_line_label.h"
#include "stock/ui/mouvement_produit_picker.h"
#include "stock/entrepot_transfer_state.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/key_pad_sheet.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/clear_scroll.h"

namespace {
using Preset = EntrepotTransferState::Preset;

// Tells the kinds of place apart at a glance: a neutral marker before a choice is made, a shop
// front for the shelf and a warehouse for the rest.
QString iconOf(const std::optional<LocationPick>& l) {
    if (!l) return QStringLiteral("place");
    return l->isRayon() ? QStringLiteral("storefront") : QStringLiteral("warehouse");
}

// Hiding comes first because deleteLater() only acts when the event loop runs, and a step is
// refilled before that.
void clearRows(QVBoxLayout* l) {
    while (QLayoutItem* item = l->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

void showTransferToast(ToastCenter& toasts, const WizardToast& t) {
    if (t.error) MakeForm::errorMessage(toasts, t.message, t.title);
    else MakeForm::successMessage(toasts, t.message, t.title);
}

// A tappable panel: a QPushButton carrying a layout of its own.
QPushButton* panelButton(const QString& name, std::function<void()> onTap, bool strong) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    // The chosen variant marks a panel that already holds a value or is the current pick.
    Theme::setLook(b, strong ? "panelButton chosen" : "panelButton");
    QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onTap)] {
        if (cb) cb();
    });
    return b;
}

// Makes a label for use inside a panel button, limited to a number of lines. With a line spacing
// of 16 and two lines the limit is 16 * 2 + 2 = 34 pixels.
QLabel* wrapped(const QString& text, const HeadingKit::TextStyle& style, QWidget* parent, int lines = 2) {
    auto* l = HeadingKit::label(text, style, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setMaximumHeight(l->fontMetrics().lineSpacing() * lines + 2);
    // A longer text loses its last lines, never its first.
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Mouse events pass to the button underneath, so a tap on the text counts as a tap on the
    // panel.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
}  // namespace

// State and picker share sources_, which must be initialised before state_ because the parameter
// has been moved from. Navigator, toasts and scanner are not owned and must outlive the page.
EntrepotTransferPage::EntrepotTransferPage(StockSources sources, ToastCenter& toasts, Boutique shop, std::optional<Entrepot> entrepot, Navigator& nav,
                                           BarcodeWedgeFilter* scanner, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), state_(new EntrepotTransferState(sources_, std::move(shop), std::move(entrepot), this)), nav_(nav), toasts_(toasts), scanner_(scanner),
      noteForm_(new FormState(this)) {
    setObjectName(QStringLiteral("TransferWizardPage"));
    body_ = new QWidget;
    // Index 0 holds the spinner, or the refusal text when access is denied, and the wizard comes
    // after it. refresh() relies on this order.
    auto* stack = new QStackedLayout(body_);
    ModulePageSetup setup;
    setup.title = T("transfer_location");
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, body_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);
    // Starts before the changed signal is connected. Whatever the state reports until then is
    // picked up by the refresh() that ends the constructor.
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("transfer warehouses")));
    // Without access the constructor stops here, with neither wizard nor back override. That is
    // why refresh() and resizeEvent() test wizard_ before using it.
    if (!state_->allowed()) {
        auto* denied = new QLabel(T("access_denied"));
        denied->setObjectName(QStringLiteral("accessDenied"));
        denied->setAlignment(Qt::AlignCenter);
        Theme::setText(denied, Theme::tokens().type.large, 600, Theme::Tone::slate);
        stack->addWidget(denied);
        return;
    }
    // The frame's back control steps through the wizard first and leaves the page only from its
    // first step.
    frame_->setBackOverride([this] {
        back();
        return true;
    });
    auto* loading = new QWidget;
    auto* ll = new QVBoxLayout(loading);
    ll->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
    stack->addWidget(loading);
    wizard_ = new EntrepotWizardFrame({T("transfer_location_step_route"), T("transfer_location_step_products"),
                               T("transfer_location_step_quantities"), T("transfer_location_step_confirm")});
    stack->addWidget(wizard_);
    connect(wizard_, &EntrepotWizardFrame::primaryPressed, this, &EntrepotTransferPage::next);
    connect(wizard_, &EntrepotWizardFrame::backPressed, this, &EntrepotTransferPage::back);
    connect(state_, &EntrepotTransferState::changed, this, &EntrepotTransferPage::refresh);
    refresh();
}

// Lays the two ends of the route side by side or one above the other. The limit is a page width of
// 584: 584 - 64 = 520 is wide, 583 is not.
void EntrepotTransferPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool wide = e->size().width() - 64 >= 520;
    // Only a visible, loaded route step is rebuilt at once. On other steps just the flag changes,
    // and the next buildRoute() reads it.
    if (wide != wideRoute_ && wizard_ && state_->step() == EntrepotTransferState::Route && !state_->loading()) {
        // Set before the call, because buildRoute() takes the layout direction from it.
        wideRoute_ = wide;
        buildRoute();
    }
    wideRoute_ = wide;
}

// Shows the state's current step. While loading it returns early and leaves builtStep_ alone, so
// the step is still built in full once the data is there.
void EntrepotTransferPage::refresh() {
    if (!wizard_) return;
    auto* stack = static_cast<QStackedLayout*>(body_->layout());
    if (state_->loading()) {
        stack->setCurrentIndex(0);
        return;
    }
    stack->setCurrentWidget(wizard_);
    const int step = state_->step();
    if (step != wizard_->step()) wizard_->setStep(step);
    // The route is cheap and rebuilt at each change, and the product step decides for itself. The
    // quantity step is built on entry and then only gets new texts, which keeps the box being
    // typed in. The confirmation is built on entry and left alone, which keeps the note field.
    switch (step) {
    case EntrepotTransferState::Route: buildRoute(); break;
    case EntrepotTransferState::Products: buildProducts(); break;
    case EntrepotTransferState::Quantities:
        if (builtStep_ != step) buildQuantities();
        else updateQuantities();
        break;
    case EntrepotTransferState::Confirm:
        if (builtStep_ != step) buildConfirm();
        break;
    }
    // Recorded after the switch, which compares it with the new step to tell entering a step from
    // staying on it.
    builtStep_ = step;
    const bool last = step == EntrepotTransferState::Confirm;
    const bool busy = state_->submitting();
    // While submitting, the label reads "loading" and the value from canGoNext() is overridden
    // with false. Otherwise the label is "confirm" on the last step and "next" before it.
    wizard_->setFooter(step > 0, !busy, busy ? T("loading") : last ? T("confirm") : T("next"), state_->canGoNext() && !busy, busy);
}

// Fills the route step: preset cards on top, then the two ends with the swap button between them.
// Without any warehouse there is nothing to route, so a single hint card takes their place.
void EntrepotTransferPage::buildRoute() {
    QVBoxLayout* l = wizard_->page(EntrepotTransferState::Route);
    clearRows(l);
    if (state_->entrepots().empty()) {
        auto* w = new QWidget;
        auto* wl = new QVBoxLayout(w);
        wl->setSpacing(10);
        wl->addWidget(EntrepotUi::iconSquare(QStringLiteral("warehouse"), Theme::slate, 56, w), 0, Qt::AlignHCenter);
        auto* title = HeadingKit::label(T("warehouse_no_data"), CheckoutUiTheme::title(17), w);
        title->setAlignment(Qt::AlignCenter);
        wl->addWidget(title);
        auto* hint = HeadingKit::label(T("transfer_no_warehouse_hint"), CheckoutUiTheme::subtitle(13), w);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        wl->addWidget(hint);
        l->addStretch(1);
        l->addWidget(EntrepotWizardParts::card(w));
        // Twice the stretch used above, so the card sits a little high: of 300 spare pixels, 100
        // go above it and 200 below.
        l->addStretch(2);
        return;
    }
    l->addWidget(HeadingKit::label(T("select_transfer_type"), CheckoutUiTheme::title(16)));
    auto* presetRow = new QWidget;
    auto* pr = new QHBoxLayout(presetRow);
    pr->setContentsMargins(0, 0, 0, 0);
    pr->setSpacing(10);
    QPointer<EntrepotTransferState> st(state_);
    for (Preset preset : state_->presets()) {
        // Title and description keys, in the numeric order of Preset, because the value itself is
        // the index. A new preset needs its row at the matching position.
        const char* keys[][2] = {{"transfer_preset_entrepot_rayon", "transfer_preset_entrepot_rayon_desc"},
                                 {"transfer_preset_rayon_entrepot", "transfer_preset_rayon_entrepot_desc"},
                                 {"transfer_preset_entrepot_entrepot", "transfer_preset_entrepot_entrepot_desc"}};
        const int i = int(preset);
        auto* card = panelButton(QStringLiteral("preset_%1").arg(i), [st, preset] { if (st) st->applyPreset(preset); }, false);
        card->setFixedSize(148, 152);
        auto* cl = new QVBoxLayout(card);
        cl->setContentsMargins(12, 12, 12, 12);
        cl->setSpacing(6);
        auto* icons = new QHBoxLayout;
        icons->setSpacing(4);
        // Only RayonToEntrepot starts at the shop front and only EntrepotToRayon ends there, so
        // the warehouse-to-warehouse preset falls through to two warehouse icons.
        const QString from = preset == Preset::RayonToEntrepot ? QStringLiteral("storefront") : QStringLiteral("warehouse");
        const QString to = preset == Preset::EntrepotToRayon ? QStringLiteral("storefront") : QStringLiteral("warehouse");
        for (const QString& icon : {from, QStringLiteral("arrow_forward"), to}) {
            auto* g = Icons::label(icon, icon == QStringLiteral("arrow_forward") ? Theme::slate : Theme::brand, 20, card);
            g->setAttribute(Qt::WA_TransparentForMouseEvents);
            icons->addWidget(g);
        }
        icons->addStretch(1);
        cl->addLayout(icons);
        cl->addWidget(wrapped(T(keys[i][0]), {Theme::font(13, 700), Theme::darkText, 0}, card));
        cl->addWidget(wrapped(T(keys[i][1]), CheckoutUiTheme::subtitle(11), card));
        cl->addStretch(1);
        pr->addWidget(card);
    }
    pr->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    presetRow->setAutoFillBackground(false);
    scroll->setWidget(presetRow);
    // Leaves 14 pixels beyond the cards' 152. The vertical scroll bar is off, so taller cards need
    // a larger value here too.
    scroll->setFixedHeight(166);
    l->addWidget(scroll);

    auto* ends = new QWidget;
    auto* el = new QBoxLayout(wideRoute_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, ends);
    el->setContentsMargins(0, 0, 0, 0);
    el->setSpacing(10);
    QPointer<EntrepotTransferPage> self(this);
    // Builds one end of the route and adds it to the row. It captures by reference because it is
    // called only within this function, while the tap handler inside copies what it needs, since
    // it runs later.
    const auto end = [&](bool forSource) {
        // An end without a location yet gets the grey icon, the muted prompt and the plain panel
        // look.
        const std::optional<LocationPick>& at = forSource ? state_->source() : state_->destination();
        auto* b = panelButton(forSource ? QStringLiteral("sourceEnd") : QStringLiteral("destinationEnd"),
                              [self, forSource] { if (self) self->pickLocation(forSource); }, at.has_value());
        b->setFixedHeight(76);
        auto* bl = new QHBoxLayout(b);
        bl->setContentsMargins(12, 10, 10, 10);
        bl->setSpacing(10);
        auto* icon = EntrepotUi::iconSquare(iconOf(at), at ? Theme::brand : Theme::slate, 40, b);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        bl->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(wrapped(forSource ? T("transfer_location_from") : T("transfer_location_to"), CheckoutUiTheme::subtitle(12), b, 1));
        texts->addWidget(wrapped(at ? at->label() : T("tap_to_select"), {Theme::font(15, 700), at ? Theme::darkText : Theme::mutedText, 0}, b));
        bl->addLayout(texts, 1);
        auto* chevron = Icons::label(QStringLiteral("chevron_right"), Theme::slate, 22, b);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        bl->addWidget(chevron);
        el->addWidget(b, 1);
    };
    // The order of these additions is the order on screen: source, swap button, destination.
    end(true);
    auto* swap = new QToolButton;
    swap->setObjectName(QStringLiteral("swapEnds"));
    swap->setToolTip(T("transfer_swap_locations"));
    swap->setIcon(Icons::icon(wideRoute_ ? QStringLiteral("swap_horiz") : QStringLiteral("swap_horiz"), Theme::brand, 22));
    swap->setIconSize(QSize(22, 22));
    swap->setFixedSize(40, 40);
    // The state decides whether the ends may trade places, so this follows it at each rebuild of
    // the step.
    swap->setEnabled(state_->canSwap());
    swap->setCursor(Qt::PointingHandCursor);
    Theme::setLook(swap, "paleCircle");
    connect(swap, &QToolButton::clicked, this, [st] { if (st) st->swap(); });
    el->addWidget(swap, 0, Qt::AlignCenter);
    end(false);
    l->addWidget(EntrepotWizardParts::card(ends));
    l->addStretch(1);
}

// Opens the list of locations for one end of the route. The sheet sits on the window, not on the
// wizard page, so the rebuild of the route step that a pick can cause does not take the sheet down
// with it.
BottomSheet* EntrepotTransferPage::pickLocation(bool forSource) {
    auto* sheet = new BottomSheet(window(), 0.55, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("locationSheet"));
    sheet->setDismissible(true);
    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(CheckoutUiTheme::sheetHeader(forSource ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward"),
                                               forSource ? T("transfer_select_source") : T("transfer_select_destination")));
    auto* list = new QWidget;
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(16, 8, 16, 16);
    ll->setSpacing(8);
    QPointer<BottomSheet> s(sheet);
    QPointer<EntrepotTransferState> st(state_);
    for (const EntrepotTransferState::LocationEntry& entry : state_->locationEntries(forSource)) {
        // Copied for the tap handler, which runs long after the loop's entry is gone.
        const LocationPick pick = entry.pick;
        // Gives each row a name without colons: a key of "a:1" becomes "location_a_1". The copy is
        // there because replace() changes the string it is called on.
        auto* row = panelButton(QStringLiteral("location_") + QString(pick.key()).replace(QLatin1Char(':'), QLatin1Char('_')),
                                [s, st, forSource, pick] {
                                    // The sheet closes only if the state accepts the pick; a
                                    // refused one leaves the list open for another choice.
                                    if (st && st->pick(forSource, pick) && s) s->close();
                                },
                                entry.checked);
        // An entry that cannot be chosen stays in the list, greyed and deaf to taps, so the user
        // still sees that the place exists.
        row->setEnabled(!entry.disabled);
        row->setFixedHeight(62);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(12, 8, 12, 8);
        rl->setSpacing(12);
        const QColor tone = entry.disabled ? Theme::greyLight : Theme::brand;
        auto* icon = EntrepotUi::iconSquare(iconOf(pick), tone, 38, row);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        rl->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(wrapped(pick.label(), {Theme::font(15, 700), entry.disabled ? Theme::greyLight : Theme::darkText, 0}, row, 1));
        texts->addWidget(wrapped(pick.subtitle(state_->shop()), CheckoutUiTheme::subtitle(12, entry.disabled ? Theme::greyLight : Theme::slate), row, 1));
        rl->addLayout(texts, 1);
        if (entry.checked) {
            auto* check = Icons::label(QStringLiteral("check_circle"), Theme::brand, 22, row);
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            rl->addWidget(check);
        }
        ll->addWidget(row);
    }
    pl->addWidget(list);
    sheet->open();
    return sheet;
}

// Makes the "from, arrow, to" strip that heads the later steps. It returns null until both ends
// are set, so callers must test the result before adding it. The caller's layout takes ownership.
QWidget* EntrepotTransferPage::routeBanner() {
    const auto& src = state_->source();
    const auto& dst = state_->destination();
    if (!src || !dst) return nullptr;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("routeBanner"));
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    const auto side = [&](const LocationPick& at, Qt::Alignment align) {
        l->addWidget(Icons::label(iconOf(at), Theme::brand, 20, w));
        auto* label = new OneLineLabel(at.label(), w);
        label->setFont(Theme::font(14, 700));
        label->setAlignment(align | Qt::AlignVCenter);
        Theme::setTone(label, Theme::Tone::ink);
        // Both names get the same stretch, which shares the width evenly and holds the arrow near
        // the middle, however long the names are.
        l->addWidget(label, 1);
    };
    side(*src, Qt::AlignLeft);
    l->addWidget(Icons::label(QStringLiteral("arrow_forward"), Theme::slate, 20, w));
    side(*dst, Qt::AlignRight);
    return EntrepotWizardParts::card(w);
}

// Shows the product picker for the current route, and keeps the existing one as long as the route
// stays the same.
void EntrepotTransferPage::buildProducts() {
    QVBoxLayout* l = wizard_->page(EntrepotTransferState::Products);
    // The picker shows the source's stock: a new route builds a new one.
    const QString sourceKey = (state_->source() ? state_->source()->key() : QString()) + QLatin1Char('>') +
                              (state_->destination() ? state_->destination()->key() : QString());
    // Same route: the picker stays and only receives the selection. With keys a and b the route
    // reads "a>b"; after a swap it reads "b>a", which no longer matches, so a new picker is built.
    if (picker_ && pickerSource_ == sourceKey) {
        picker_->setSelection(state_->selection());
        return;
    }
    // This also schedules the old picker for deletion. picker_ points to it until it is reassigned
    // below, so nothing in between may use it.
    clearRows(l);
    if (QWidget* banner = routeBanner()) l->addWidget(banner);
    QPointer<EntrepotTransferState> st(state_);
    // Without a source the picker falls back to the shop's shelf stock.
    const EmplacementStock at = state_->source() ? state_->source()->emplacement() : EmplacementStock::rayon();
    picker_ = new MouvementProduitPicker(
        sources_, toasts_, state_->shop(), state_->selection(),
        [st](std::vector<Produit> next) {
            if (st) st->setSelection(std::move(next));
        },
        at, scanner_);
    // Stored together with the new picker, since the reuse test above is only right while the two
    // match.
    pickerSource_ = sourceKey;
    l->addWidget(EntrepotWizardParts::card(picker_), 1);
}

// Creates one row per selected product and remembers its box by product id for updateQuantities().
// The row callbacks go to the state, which holds the quantities.
void EntrepotTransferPage::buildQuantities() {
    QVBoxLayout* l = wizard_->page(EntrepotTransferState::Quantities);
    clearRows(l);
    // The old boxes are about to be deleted, so their pointers must leave the map with them.
    boxes_.clear();
    if (QWidget* banner = routeBanner()) l->addWidget(banner);
    l->addWidget(EntrepotWizardParts::countHeader(int(state_->selection().size()), T("transfer_quantities_title")));
    // Measured on the window, because this is about the device and not about the room the page
    // happens to have.
    const bool mobile = isMobile(ScreenMetrics{QSizeF(window() ? window()->size() : size()), 1.0});
    QPointer<EntrepotTransferState> st(state_);
    QPointer<EntrepotTransferPage> self(this);
    for (const Produit& p : state_->selection()) {
        const QString id = p.id;
        // An unknown stock counts as 0, so the row reads 0 available and turns red, as does a
        // stock of zero or below.
        const qint64 available = state_->available(id).value_or(0);
        EntrepotWizardParts::QuantityRow row;
        row.name = p.nom;
        row.detail = AppTranslations::trParams(QStringLiteral("transfer_available_stock"), {{QStringLiteral("qty"), QString::number(available)}});
        row.detailRed = available < 1;
        // On a mobile size the box takes no typing and the keypad opened by a tap serves instead.
        // On larger windows typed text goes to the state as it stands, through onTyped.
        row.readOnly = mobile;
        row.onMinus = [st, id] { if (st) st->minus(id); };
        row.onPlus = [st, id] { if (st) st->plus(id); };
        row.onTyped = [st, id](const QString& t) { if (st) st->typed(id, t); };
        // The name is copied into the callback because p refers to an element of the selection,
        // which may change before the tap.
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

// Writes the state's texts into the existing boxes. Equal texts are skipped, because setText()
// moves the cursor to the end and would disturb someone typing in the middle.
void EntrepotTransferPage::updateQuantities() {
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
        const QString text = state_->quantityText(it.key());
        if (it.value()->text() != text) it.value()->setText(text);
    }
}

// Sums up the transfer when the last step is entered: route and totals, a note field, then the
// products with their quantities. Coming back from an earlier step builds it again with the
// current values.
void EntrepotTransferPage::buildConfirm() {
    QVBoxLayout* l = wizard_->page(EntrepotTransferState::Confirm);
    clearRows(l);
    auto* summary = new QWidget;
    auto* sl = new QVBoxLayout(summary);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(8);
    sl->addWidget(HeadingKit::label(T("transfer_summary_route"), CheckoutUiTheme::title(16), summary));
    // Adds one caption and value pair. The fixed caption width lines up the values of the four
    // rows, and long values wrap beside it.
    const auto line = [&](const QString& caption, const QString& value) {
        auto* row = new QHBoxLayout;
        auto* c = HeadingKit::label(caption, CheckoutUiTheme::subtitle(13), summary);
        c->setFixedWidth(110);
        row->addWidget(c);
        auto* v = HeadingKit::label(value, {Theme::font(14, 700), Theme::darkText, 0}, summary);
        v->setWordWrap(true);
        v->setTextFormat(Qt::PlainText);
        row->addWidget(v, 1);
        sl->addLayout(row);
    };
    line(T("transfer_location_from"), state_->source() ? state_->source()->label() : QStringLiteral("—"));
    line(T("transfer_location_to"), state_->destination() ? state_->destination()->label() : QStringLiteral("—"));
    line(T("articles"), CountText::tr(QStringLiteral("transfer_summary_articles"), qint64(state_->selection().size())));
    line(T("quantity"), QString::number(state_->totalQuantity()));
    l->addWidget(EntrepotWizardParts::card(summary));
    MakeForm::TextFieldOptions note;
    note.maxLine = 2;
    // The note is kept in noteForm_, which belongs to the page and not to this step, so text typed
    // earlier is put back when the step is rebuilt.
    note.initialValue = noteForm_->raw(QStringLiteral("note")).toString();
    note.prefixIcon = QStringLiteral("description");
    l->addWidget(EntrepotWizardParts::card(MakeForm::textField(*noteForm_, T("comment"), QStringLiteral("note"), note)));
    // The list comes from movedProducts(), so the state settles which products count as moved, and
    // each shows the quantity the state holds for it.
    for (const Produit& p : state_->movedProducts()) {
        auto* row = new QWidget;
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        auto* name = HeadingKit::label(p.nom, {Theme::font(14, 600), Theme::darkText, 0}, row);
        name->setWordWrap(true);
        name->setTextFormat(Qt::PlainText);
        rl->addWidget(name, 1);
        rl->addWidget(HeadingKit::label(QStringLiteral("× ") + QString::number(state_->quantity(p.id)), {Theme::font(15, 800), Theme::brand, 0}, row));
        l->addWidget(EntrepotWizardParts::card(row));
    }
    l->addStretch(1);
}

// Moves to the next step, or submits on the last one. The work goes on in the background, so this
// returns before the outcome is known.
void EntrepotTransferPage::next() {
    QPointer<EntrepotTransferPage> self(this);
    // Page and toasts are parameters because a coroutine keeps its own copies of those while
    // suspended. Captures would belong to the lambda, which ends with next().
    auto run = [](QPointer<EntrepotTransferPage> page, ToastCenter& toasts) -> QCoro::Task<void> {
        if (!page) co_return;
        // Read before the wait, while the page and its form are known to exist.
        const QString note = page->noteForm_->raw(QStringLiteral("note")).toString();
        // Fixed before goNext() can change the step, so showing and hiding the wait display stay
        // paired.
        const bool committing = page->state_->step() == EntrepotTransferState::Confirm;
        if (committing) MakeForm::waitWidget(true);
        auto step = page->state_->goNext(note);
        const WizardReply reply = co_await step;
        // Done before the page check, so the display also goes away when the page did not survive
        // the wait.
        if (committing) MakeForm::waitWidget(false);
        if (!page) co_return;
        if (reply.close) page->close();
        // Shown after the close. It needs only the toasts reference and the local reply, so it
        // works whether or not the page is still there.
        if (reply.toast) showTransferToast(toasts, *reply.toast);
    };
    runInBackground(run(self, toasts_), logBackgroundFailure(QStringLiteral("transfer step")));
}

// Does nothing while a transfer is being submitted. Without access there are no steps to undo, so
// the first test skips goBack() and leaves at once; otherwise the page closes when goBack()
// reports that no earlier step is left.
void EntrepotTransferPage::back() {
    if (state_->submitting()) return;
    if (!state_->allowed() || state_->goBack()) close();
}

// Guards the navigator: a finished transfer and a back press could both end up here, and a second
// pop would remove the page underneath.
void EntrepotTransferPage::close() {
    if (closed_) return;
    closed_ = true;
    nav_.back();
}
