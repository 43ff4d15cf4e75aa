/*
 * Lets the user pick one period of a lease, from a list or between two free dates, and hands it to
 * the caller. The state object holds the mode, the dates, the periods and the error; its changed
 * signal runs redraw(), which throws away the content area and builds it again for the current
 * mode. A card and the confirm button both end in choose(), which answers and then leaves. A press
 * outside the panel leaves without an answer. Once leaving_ is set, nothing more is answered and
 * no second step back is made.
 */
#include "real_estate/ui/immo_periode_picker_sheet.h"

#include "foundation/app_translations.h"

#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/immo_periode_picker_state.h"
#include "ui/chip.h"
#include "ui/clear_layout.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
using IppMode = ImmoPeriodePickerState::Mode;

QLabel* ippText(const QString& text, int size, int weight, Theme::Tone tone, const QString& name = {}) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// 5 March 2024 reads "05/03/2024"; a date not chosen yet reads as a dash, so the field is never
// blank.
QString ippDay(const std::optional<QDate>& d) { return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("—"); }
}  // namespace

ImmoPeriodePickerSheet::ImmoPeriodePickerSheet(ImmoUiSources sources, const ImmoPeriodePickerScreen::Args& args, Navigator& nav,
                                               Answer answer, QWidget* parent)
    : ModuleSheetPage(nav, Sheet{QStringLiteral("immoPeriodePicker"), QStringLiteral("event"), args.title, args.subtitle, QString(),
                                 QString(), false, true},
                      parent),
      state_(std::make_unique<ImmoPeriodePickerState>(sources.immo, args.shop, args.contrat)),
      answer_(std::move(answer)) {
    // The chips and the error line are built once and stay outside content_, so redraw() only
    // updates them and the user can switch mode even while the periods load.
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("immoPeriodeModes"));
    auto* cl = new QHBoxLayout(chips);
    cl->setContentsMargins(16, 4, 16, 0);
    cl->setSpacing(8);
    listChip_ = new Chip(T("immo_lease_periods"), true);
    listChip_->setObjectName(QStringLiteral("immoPeriodeModeListe"));
    freeChip_ = new Chip(T("immo_free_period"), false);
    freeChip_->setObjectName(QStringLiteral("immoPeriodeModeLibre"));
    for (Chip* c : {listChip_, freeChip_}) {
        c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        cl->addWidget(c, 1);
    }
    // The state is also the context object of these connections. It is a member and dies before
    // the child widgets do, and its end cuts the connections, so a chip can't call a state that is
    // gone.
    ImmoPeriodePickerState* st = state_.get();
    connect(listChip_, &Chip::clicked, st, [st] { st->setMode(IppMode::liste); });
    connect(freeChip_, &Chip::clicked, st, [st] { st->setMode(IppMode::libre); });
    body()->addWidget(chips);

    error_ = ippText(QString(), 13, 600, Theme::Tone::error, QStringLiteral("immoPeriodeError"));
    error_->setContentsMargins(16, 0, 16, 0);
    error_->hide();
    body()->addWidget(error_);

    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("immoPeriodeBody"));
    content_ = new QVBoxLayout(holder);
    content_->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(holder, 1);

    // Connected before load() starts, or a change signalled at once would be missed. The redraw in
    // between gives the sheet its first content without waiting for a signal.
    connect(st, &ImmoPeriodePickerState::changed, this, &ImmoPeriodePickerSheet::redraw);
    redraw();
    runInBackground(st->load());
}

// Defined here, where ImmoPeriodePickerState is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
ImmoPeriodePickerSheet::~ImmoPeriodePickerSheet() = default;

// Rounded to the nearest pixel: a page 801 high gives 680.85, so 681.
int ImmoPeriodePickerSheet::sheetHeight() const { return int(std::lround(height() * kHeightFactor)); }

void ImmoPeriodePickerSheet::mousePressEvent(QMouseEvent* event) {
    // Above the sheet is outside it: dismissed, nothing chosen.
    if (panel() && !panel()->geometry().contains(event->position().toPoint())) {
        leave();
        return;
    }
    ModuleSheetPage::mousePressEvent(event);
}

// The flag is set before going back, so a call that comes in during or after it returns at once.
// Without it, two quick taps could go back twice and close the page underneath as well.
void ImmoPeriodePickerSheet::leave() {
    if (leaving_) return;
    leaving_ = true;
    nav().back();
}

// The answer goes out before the sheet leaves, so the caller holds the period by the time the
// navigator goes back. A sheet already leaving ignores the call, which keeps the answer to one at
// most.
void ImmoPeriodePickerSheet::choose(const ProchainePeriodePaiement& periode) {
    if (leaving_) return;
    if (answer_) answer_(periode);
    leave();
}

// When the state yields no period, nothing is answered and the sheet stays open.
void ImmoPeriodePickerSheet::confirmLibre() {
    if (const std::optional<ProchainePeriodePaiement> p = state_->confirmerLibre()) choose(*p);
}

void ImmoPeriodePickerSheet::redraw() {
    const bool libre = state_->mode() == IppMode::libre;
    listChip_->setSelected(!libre);
    freeChip_->setSelected(libre);
    error_->setText(state_->error());
    error_->setVisible(!state_->error().isEmpty());
    // clearLayout() discards the widgets these point to, so they are reset first. They stay null
    // while loading and in list mode; only freeMode() fills them again, and a user of the
    // accessors must expect null.
    confirm_ = nullptr;
    debut_ = fin_ = nullptr;
    clearLayout(content_);
    // Neither mode is built while loading, so an unfinished load isn't taken for an empty list and
    // shown as "all periods paid".
    if (state_->loading()) {
        content_->addStretch(1);
        content_->addWidget(new Spinner(32, 3, Theme::brand), 0, Qt::AlignCenter);
        content_->addStretch(1);
        return;
    }
    QWidget* inner = libre ? freeMode() : listMode();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("immoPeriodeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    content_->addWidget(scroll, 1);
}

QWidget* ImmoPeriodePickerSheet::listMode() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("immoPeriodeListe"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(16, 8, 16, 16);
    v->setSpacing(8);
    // With no open period the free one is still possible, so the empty state carries a button to
    // it. It does the same as the free chip.
    if (state_->periodes().empty()) {
        auto* libre = new QPushButton(T("immo_free_period"));
        libre->setObjectName(QStringLiteral("immoPeriodeVersLibre"));
        Theme::setLook(libre, "text");
        Theme::setText(libre, 14, 700, Theme::Tone::brand);
        ImmoPeriodePickerState* st = state_.get();
        connect(libre, &QPushButton::clicked, st, [st] { st->setMode(IppMode::libre); });
        v->addWidget(ModulePageUi::emptyState(QStringLiteral("check_circle"), T("immo_all_periods_paid"),
                                              libre, T("immo_free_period_still")));
        return w;
    }
    for (const ProchainePeriodePaiement& p : state_->periodes()) v->addWidget(periodCard(p));
    v->addStretch(1);
    return w;
}

QWidget* ImmoPeriodePickerSheet::periodCard(const ProchainePeriodePaiement& p) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(Icons::label(p.estCaution() ? QStringLiteral("lock") : QStringLiteral("event"), Theme::brand, 24), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ippText(ImmoPeriodePickerState::label(p), 14, 700, Theme::Tone::ink));
    texts->addWidget(ippText(ImmoPeriodePickerState::secondLine(p), 12, 500, Theme::Tone::slate));
    h->addLayout(texts, 1);
    auto* amount = new QLabel(state_->montantText(p.montant()));
    Theme::setText(amount, 15, 800, Theme::Tone::brand);
    h->addWidget(amount, 0, Qt::AlignVCenter);
    // The card keeps its own copy of the period, so a tap doesn't depend on the state's list
    // staying as it was, and the guarded pointer makes a late tap harmless once the sheet is
    // destroyed.
    QPointer<ImmoPeriodePickerSheet> self(this);
    QWidget* card = ModulePageUi::listCard(row, std::nullopt, QMargins(0, 0, 0, 0), [self, p] {
        if (self) self->choose(p);
    });
    card->setObjectName(QStringLiteral("immoPeriodeCard"));
    return card;
}

QWidget* ImmoPeriodePickerSheet::freeMode() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("immoPeriodeLibre"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(16, 8, 16, 16);
    v->setSpacing(12);
    v->addWidget(ippText(T("immo_free_period_hint"),
                         13, 500, Theme::Tone::slate));
    QPointer<ImmoPeriodePickerSheet> self(this);
    // Called only within this function, so it may capture by reference. The tap handler inside
    // runs later and therefore takes self and start by value. Each call also records its field in
    // debut_ or fin_.
    const auto dateField = [&](bool start) {
        auto* field = new TapField(QStringLiteral("calendar"), true);
        field->setObjectName(start ? QStringLiteral("immoPeriodeDebut") : QStringLiteral("immoPeriodeFin"));
        field->setText(ippDay(start ? state_->debut() : state_->fin()));
        connect(field, &TapField::tapped, this, [self, start] {
            if (self) self->pickDate(start);
        });
        (start ? debut_ : fin_) = field;
        return new FieldBox(start ? T("immo_period_start") : T("immo_period_end"), field, FieldBox::Look::Module);
    };
    v->addWidget(dateField(true));
    v->addWidget(dateField(false));
    if (state_->apercu()) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("immoPeriodeApercu"));
        box->setAttribute(Qt::WA_StyledBackground, true);
        Theme::setLook(box, "successFramed");
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(14, 12, 14, 12);
        bl->setSpacing(4);
        bl->addWidget(ippText(state_->apercuTitre(), 15, 800, Theme::Tone::ink, QStringLiteral("immoPeriodeApercuTitre")));
        bl->addWidget(ippText(state_->apercuDetail(), 12, 500, Theme::Tone::slate, QStringLiteral("immoPeriodeApercuDetail")));
        v->addWidget(box);
    }
    confirm_ = PrimaryButton::make(T("immo_use_this_period"), [self] {
        if (self) self->confirmLibre();
    });
    confirm_->setObjectName(QStringLiteral("immoPeriodeUtiliser"));
    // Read once per build. A change of the state rebuilds the button along with the rest, so
    // nothing else has to keep it in step with the dates.
    confirm_->setEnabled(state_->canConfirm());
    v->addWidget(confirm_);
    v->addStretch(1);
    return w;
}

void ImmoPeriodePickerSheet::pickDate(bool start) {
    // The dialog's parent is the sheet and not the tapped field, because a redraw replaces the
    // field while the dialog may still be open. The state gives the date it opens on and the
    // bounds of the choice.
    auto* dlg = new CalendarDialog(state_->ouverture(start), false, state_->earliest(), state_->latest(), this);
    QPointer<ImmoPeriodePickerSheet> self(this);
    // Runs after pickDate() has returned: the sheet may be gone or on its way out by then, and the
    // picked date is dropped in both cases. Otherwise it goes to the state alone, and the field
    // shows it at the next redraw.
    dlg->onPicked([self, start](const QVariant& v) {
        if (!self || self->leaving_) return;
        if (start)
            self->state_->setDebut(v.toDate());
        else
            self->state_->setFin(v.toDate());
    });
    dlg->open();
}

void registerImmoPeriodePickerScreen(ImmoUiSources sources) {
    ScreenPages<ImmoPeriodePickerScreen>::add([sources](const ImmoPeriodePickerScreen::Args& args, Navigator& nav,
                                                        ScreenPages<ImmoPeriodePickerScreen>::Answer answer) -> QWidget* {
        // Only a chosen period passes through this answer. Dismissing the sheet goes back without
        // calling it.
        return new ImmoPeriodePickerSheet(sources, args, nav, [answer](ProchainePeriodePaiement p) { answer(std::move(p)); });
    });
}
