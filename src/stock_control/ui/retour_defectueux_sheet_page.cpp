/*
 * Lets the user record a defective return for one order: pick a sold line, a quantity, a reason
 * and a compensation, then confirm. Every control only calls RetourDefectueuxSheetState, whose
 * changed signal brings control back to sync(), the one place that turns the state into looks,
 * texts and enabled buttons. The form and its footer are built by the first sync() that finds the
 * form is to be shown, since the line tiles depend on loaded data. confirm() submits in the
 * background, then hands the recorded return to the caller and goes back; dismiss() goes back
 * without an answer. Both share closing_, which keeps the page from navigating back twice. The
 * panel is positioned by hand in place(), as a bottom sheet on phones and a centred dialog
 * otherwise.
 */
#include "stock_control/ui/retour_defectueux_sheet_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "stock_control/retour_defectueux_labels.h"
#include "stock_control/retour_defectueux_sheet_state.h"
#include "ui/chip.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {
using RdsMotif = MotifRetourDefectueux;
using RdsComp = CompensationRetourDefectueux;

// motifs_ is filled in this order and sync() compares entry i with chip i, so the chips on screen
// follow this array.
constexpr std::array<RdsMotif, 5> kRdsMotifs{RdsMotif::defautUsine, RdsMotif::neSallumePas, RdsMotif::ecran, RdsMotif::batterie,
                                             RdsMotif::autre};
// Same rule as above: compensations_ and compensationMarks_ share the indexes of this array.
constexpr std::array<RdsComp, 3> kRdsCompensations{RdsComp::echange, RdsComp::avoir, RdsComp::remboursement};


QLabel* rdsHeading(const QString& text) {
    auto* l = new QLabel(text);
    Theme::setText(l, Theme::tokens().type.body, 700, Theme::Tone::ink);
    return l;
}

QLabel* rdsWrapped(const QString& text, int size, int weight, Theme::Tone tone) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

}  // namespace

// A choice tile of the sheet: its look from the theme, a tap when it may be chosen.
class RetourChoiceTile : public QFrame {
public:
    std::function<void()> onTap;
    // Kept apart from QWidget::setEnabled(): a tile that may not be chosen still gets mouse events
    // and simply does not act on them.
    bool enabled = true;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A tap counts when the left button is released inside the tile, so sliding off before
        // letting go cancels it. Labels pass mouse events on to their parent, which makes a tap on
        // the texts or the mark count too.
        if (enabled && onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap();
        QFrame::mouseReleaseEvent(e);
    }
};

namespace {
// A radio mark drawn with the icon font, so it follows the tokens' colours.
void rdsMark(QLabel* mark, bool on, bool enabled) {
    // The disabled colour wins over the selected one, while the shape of the mark depends on the
    // selection alone.
    const QColor c = !enabled ? Theme::greyLight : on ? Theme::brand : Theme::slate;
    mark->setPixmap(Icons::icon(on ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), c, 22).pixmap(22, 22));
}

void rdsTileLook(RetourChoiceTile* tile, bool selected, bool enabled) {
    const char* look = !enabled ? "tile" : selected ? "brandFramed" : "outlinedTile";
    // sync() comes through here for every tile at each change, so the look is set again only when
    // it differs from the name held in the tile's "look" property.
    if (tile->property("look").toString() != QLatin1String(look)) Theme::setLook(tile, look);
    tile->enabled = enabled;
}

// A tile of a mark and texts, tapped as a whole.
RetourChoiceTile* rdsTile(const QString& name, QLabel*& mark, const QList<QWidget*>& texts, std::function<void()> onTap) {
    auto* tile = new RetourChoiceTile;
    tile->setObjectName(name);
    tile->setAttribute(Qt::WA_StyledBackground, true);
    tile->onTap = std::move(onTap);
    auto* row = new QHBoxLayout(tile);
    const int pad = Theme::tokens().spacing.l;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(Theme::tokens().spacing.l);
    mark = new QLabel(tile);
    // The fixed size equals the 22 pixel icons drawn by rdsMark(), so exchanging one mark for the
    // other never shifts the texts.
    mark->setFixedSize(22, 22);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(Theme::tokens().spacing.xxs);
    // The texts arrive without a parent; they become children of the tile once this column is
    // added to its row, and are deleted with it.
    for (QWidget* t : texts) col->addWidget(t);
    row->addLayout(col, 1);
    return tile;
}
}  // namespace

RetourDefectueuxSheetPage::RetourDefectueuxSheetPage(RetourDefectueuxSources sources, ToastCenter& toasts, RetourDefectueuxSheet::Args args,
                                                     Navigator& nav, Answer answer, QWidget* parent)
    : QWidget(parent),
      toasts_(toasts),
      nav_(nav),
      answer_(std::move(answer)),
      state_(new RetourDefectueuxSheetState(std::move(sources), std::move(args.order), std::move(args.shop), this)) {
    setObjectName(QStringLiteral("retourDefectueuxSheet"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    // The panel is a child without a layout above it: the page fills the whole area behind it, and
    // place() sets its geometry at every resize.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("retourSheetPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(header());

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("retourSheetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("retourSheetBody"));
    bodyLayout_ = new QVBoxLayout(body);
    const int pad = Theme::tokens().spacing.xxl;
    bodyLayout_->setContentsMargins(pad, pad, pad, pad);
    bodyLayout_->setSpacing(Theme::tokens().spacing.l);
    spinner_ = new Spinner(28, 3, Theme::brand);
    bodyLayout_->addWidget(spinner_, 0, Qt::AlignHCenter);
    banner_ = new QLabel;
    banner_->setObjectName(QStringLiteral("retourSheetBanner"));
    banner_->setWordWrap(true);
    Theme::setLook(banner_, "dangerFramed");
    Theme::setText(banner_, Theme::tokens().type.body, 600, Theme::Tone::error);
    banner_->setContentsMargins(pad, pad, pad, pad);
    banner_->hide();
    bodyLayout_->addWidget(banner_);
    // This stretch must stay the last item of the body, because buildForm() inserts the form just
    // before it.
    bodyLayout_->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Connected before load() is started, since a QCoro task runs at once up to its first
    // suspension and may report a change on the way.
    connect(state_, &RetourDefectueuxSheetState::changed, this, [this] { sync(); });
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("retour_defectueux.load")));
    // Shows the state as the load has left it so far, whether or not it has signalled anything
    // yet.
    sync();
}

RetourDefectueuxSheetPage::~RetourDefectueuxSheetPage() = default;

QWidget* RetourDefectueuxSheetPage::header() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("retourSheetHeader"));
    auto* row = new QHBoxLayout(bar);
    const auto& sp = Theme::tokens().spacing;
    row->setContentsMargins(sp.xxl, sp.l, sp.m, sp.l);
    row->setSpacing(sp.l);
    row->addWidget(Icons::label(QStringLiteral("replay"), Theme::brand, 28, bar));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(sp.xxs);
    auto* title = rdsWrapped(::tr("retour_def_title"), Theme::tokens().type.title, 800, Theme::Tone::ink);
    title->setObjectName(QStringLiteral("retourSheetTitle"));
    texts->addWidget(title);
    // Reads the order from the state, so the state has to be constructed before the header is
    // built.
    auto* number = rdsWrapped(state_->commande().numeroCommande, Theme::tokens().type.small, 500, Theme::Tone::slate);
    number->setObjectName(QStringLiteral("retourSheetOrder"));
    texts->addWidget(number);
    row->addLayout(texts, 1);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("retourSheetClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 24));
    close->setAutoRaise(true);
    close->setToolTip(::tr("close"));
    connect(close, &QToolButton::clicked, this, [this] { dismiss(); });
    row->addWidget(close, 0, Qt::AlignTop);
    return bar;
}

// Runs at most once, from sync(), when the state first allows the form. Its widgets are then kept
// and only shown or hidden, so the typed comment and the tile indexes survive later changes.
void RetourDefectueuxSheetPage::buildForm() {
    form_ = new QWidget;
    form_->setObjectName(QStringLiteral("retourSheetForm"));
    auto* l = new QVBoxLayout(form_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(Theme::tokens().spacing.l);
    l->addWidget(rdsHeading(::tr("retour_def_pick_product")));
    // One tile per line, in the state's order: the index given here is the one select() receives
    // and the one sync() uses to look the line up again.
    for (size_t i = 0; i < state_->lignes().size(); ++i) l->addWidget(lineTile(i));
    l->addWidget(quantityBlock());
    l->addWidget(motifBlock());
    l->addWidget(compensationBlock());
    comment_ = new QPlainTextEdit;
    comment_->setObjectName(QStringLiteral("retourSheetComment"));
    comment_->setPlaceholderText(::tr("retour_def_comment_hint"));
    // Tab moves on to the next field instead of being typed into the comment.
    comment_->setTabChangesFocus(true);
    const QFontMetrics fm(comment_->font());
    // Room for two lines of text plus padding: with a line spacing of 20 and a spacing.l of 12 the
    // field is 2 * 20 + 2 * 12 = 64 pixels high.
    comment_->setFixedHeight(fm.lineSpacing() * 2 + 2 * Theme::tokens().spacing.l);
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] { state_->setCommentaire(comment_->toPlainText()); });
    l->addWidget(comment_);
    // Inserts before the closing stretch. The body holds the spinner, the banner and the stretch
    // at this point, so the count is 3 and the form goes in at index 2.
    bodyLayout_->insertWidget(bodyLayout_->count() - 1, form_);

    footer_ = footer();
    // The footer joins the panel's layout, not the scrolled body, so the amount and the confirm
    // button stay in view while the form scrolls. The cast relies on the constructor having given
    // the panel a QVBoxLayout.
    static_cast<QVBoxLayout*>(panel_->layout())->addWidget(footer_);
}

QWidget* RetourDefectueuxSheetPage::lineTile(size_t index) {
    const RetourLigneDisponible& e = state_->lignes()[index];
    auto* name = rdsWrapped(e.produitNom, Theme::tokens().type.control, 700, Theme::Tone::ink);
    auto* qty = rdsWrapped(AppTranslations::trParams(QStringLiteral("retour_def_line_qty"),
                                                     {{QStringLiteral("vendu"), QString::number(e.quantiteVendue)},
                                                      {QStringLiteral("restant"), QString::number(e.restante())}}),
                           Theme::tokens().type.small, 500, Theme::Tone::slate);
    QLabel* mark = nullptr;
    // The tap captures the index and not the line itself, so it holds no reference into the
    // state's list.
    RetourChoiceTile* tile = rdsTile(QStringLiteral("retourLigne%1").arg(index), mark, {name, qty}, [this, index] { state_->select(index); });
    // The text tones of a line with nothing to return are decided once, here; its frame, its mark
    // and whether it reacts to a tap are set by sync().
    if (!e.peutRetourner()) {
        Theme::setTone(name, Theme::Tone::grey);
        Theme::setTone(qty, Theme::Tone::grey);
    }
    // tiles_ and tileMarks_ grow together, so that one index reaches both the tile and its mark.
    tiles_.push_back(tile);
    tileMarks_.push_back(mark);
    return tile;
}

QWidget* RetourDefectueuxSheetPage::quantityBlock() {
    auto* block = new QWidget;
    auto* l = new QVBoxLayout(block);
    l->setContentsMargins(0, Theme::tokens().spacing.m, 0, 0);
    l->setSpacing(Theme::tokens().spacing.m);
    l->addWidget(rdsHeading(::tr("retour_def_qty")));
    auto* row = new QHBoxLayout;
    row->setSpacing(Theme::tokens().spacing.l);
    const auto button = [block](const QString& icon, const QString& name) {
        auto* b = new QPushButton(block);
        b->setObjectName(name);
        b->setIcon(Icons::icon(icon, Theme::darkText, 22));
        b->setFixedSize(44, 44);
        Theme::setLook(b, "quantity");
        return b;
    };
    minus_ = button(QStringLiteral("remove"), QStringLiteral("retourQtyMinus"));
    plus_ = button(QStringLiteral("add"), QStringLiteral("retourQtyPlus"));
    qty_ = new QLabel(block);
    qty_->setObjectName(QStringLiteral("retourQty"));
    qty_->setAlignment(Qt::AlignCenter);
    // The minimum width keeps the plus button from moving when the quantity gains or loses a
    // digit.
    qty_->setMinimumWidth(72);
    Theme::setText(qty_, Theme::tokens().type.title, 800, Theme::Tone::ink);
    // The buttons ask the state for a step and never write the label; the limits and the new text
    // come back through sync().
    connect(minus_, &QPushButton::clicked, this, [this] { state_->decrease(); });
    connect(plus_, &QPushButton::clicked, this, [this] { state_->increase(); });
    row->addWidget(minus_);
    row->addWidget(qty_);
    row->addWidget(plus_);
    row->addStretch(1);
    l->addLayout(row);
    return block;
}

QWidget* RetourDefectueuxSheetPage::motifBlock() {
    auto* block = new QWidget;
    auto* l = new QVBoxLayout(block);
    l->setContentsMargins(0, Theme::tokens().spacing.m, 0, 0);
    l->setSpacing(Theme::tokens().spacing.m);
    l->addWidget(rdsHeading(::tr("retour_def_motif")));
    auto* chips = new QWidget(block);
    auto* flow = new FlowLayout(chips, Theme::tokens().spacing.m, Theme::tokens().spacing.m);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const RdsMotif m : kRdsMotifs) {
        auto* chip = new Chip(RetourDefectueuxLabels::motif(m), false, chips);
        chip->setObjectName(QStringLiteral("retourMotif_") + RetourDefectueux::motifName(m));
        // The click only reports the reason. Which chip appears selected is settled in sync(), so
        // one choice clears the others.
        connect(chip, &Chip::clicked, this, [this, m] { state_->setMotif(m); });
        flow->addWidget(chip);
        motifs_.push_back(chip);
    }
    l->addWidget(chips);
    return block;
}

QWidget* RetourDefectueuxSheetPage::compensationBlock() {
    auto* block = new QWidget;
    auto* l = new QVBoxLayout(block);
    l->setContentsMargins(0, Theme::tokens().spacing.m, 0, 0);
    l->setSpacing(Theme::tokens().spacing.m);
    l->addWidget(rdsHeading(::tr("retour_def_compensation")));
    for (const RdsComp c : kRdsCompensations) {
        QLabel* mark = nullptr;
        RetourChoiceTile* tile = rdsTile(QStringLiteral("retourComp_") + RetourDefectueux::compensationName(c), mark,
                                         {rdsWrapped(RetourDefectueuxLabels::compensation(c), Theme::tokens().type.control, 700, Theme::Tone::ink),
                                          rdsWrapped(RetourDefectueuxLabels::compensationHint(c), Theme::tokens().type.small, 500,
                                                     Theme::Tone::slate)},
                                         [this, c] { state_->setCompensation(c); });
        // Gives the tile a look as soon as it is made; compensations are never disabled, which is
        // why sync() also passes true for them.
        rdsTileLook(tile, false, true);
        l->addWidget(tile);
        compensations_.push_back(tile);
        compensationMarks_.push_back(mark);
    }
    return block;
}

QWidget* RetourDefectueuxSheetPage::footer() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("retourSheetFooter"));
    Theme::setLook(bar, "footerBar");
    bar->setAttribute(Qt::WA_StyledBackground, true);
    auto* l = new QVBoxLayout(bar);
    const auto& sp = Theme::tokens().spacing;
    l->setContentsMargins(sp.xxl, sp.l, sp.xxl, sp.xxl);
    l->setSpacing(sp.m);
    auto* row = new QHBoxLayout;
    auto* label = rdsWrapped(::tr("retour_def_amount"), Theme::tokens().type.body, 600, Theme::Tone::slate);
    row->addWidget(label, 1);
    amount_ = new QLabel;
    amount_->setObjectName(QStringLiteral("retourSheetAmount"));
    Theme::setText(amount_, Theme::tokens().type.title, 800, Theme::Tone::brand);
    row->addWidget(amount_);
    l->addLayout(row);
    confirm_ = PrimaryButton::make(::tr("retour_def_confirm"), [this] { confirm(); });
    confirm_->setObjectName(QStringLiteral("retourSheetConfirm"));
    confirm_->setIcon(Icons::icon(QStringLiteral("check"), Theme::onBrand, 20));
    l->addWidget(confirm_);
    return bar;
}

void RetourDefectueuxSheetPage::sync() {
    const RetourDefectueuxSheetState& s = *state_;
    spinner_->setVisible(s.loading());
    banner_->setVisible(s.showsBanner());
    // The error text is read only under showsBanner(), so the state must hold an error whenever it
    // asks for the banner.
    if (s.showsBanner()) banner_->setText(*s.error());
    // The form waits for the state because its tiles need the loaded lines; until then the calls
    // below would have no widgets to work on.
    if (s.showsForm() && !form_) buildForm();
    if (!form_) return;
    form_->setVisible(s.showsForm());
    footer_->setVisible(s.showsForm());
    // Walks the tiles built earlier and reads the state's lines at the same indexes, so the list
    // must not become shorter than it was when the form was built.
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const bool on = s.selectedIndex() == i;
        const bool enabled = s.lignes()[i].peutRetourner();
        rdsTileLook(tiles_[i], on, enabled);
        rdsMark(tileMarks_[i], on, enabled);
    }
    const RetourLigneDisponible* l = s.selected();
    // Shows the chosen quantity against what may still be returned: 2 chosen with 3 remaining
    // reads "2 / 3". With no line selected the right-hand figure is 0.
    qty_->setText(QStringLiteral("%1 / %2").arg(s.quantite()).arg(l ? l->restante() : 0));
    minus_->setEnabled(s.canDecrease());
    plus_->setEnabled(s.canIncrease());
    // The icon's colour is part of its picture, so it is drawn again in grey when the button is at
    // its limit.
    minus_->setIcon(Icons::icon(QStringLiteral("remove"), s.canDecrease() ? Theme::darkText : Theme::greyLight, 22));
    plus_->setIcon(Icons::icon(QStringLiteral("add"), s.canIncrease() ? Theme::darkText : Theme::greyLight, 22));
    for (size_t i = 0; i < motifs_.size(); ++i) motifs_[i]->setSelected(kRdsMotifs[i] == s.motif());
    for (size_t i = 0; i < compensations_.size(); ++i) {
        const bool on = kRdsCompensations[i] == s.compensation();
        rdsTileLook(compensations_[i], on, true);
        rdsMark(compensationMarks_[i], on, true);
    }
    amount_->setText(s.montantText());
    confirm_->setLoading(s.submitting());
    // Disabled while a submission runs, so a second tap cannot record the same return again.
    confirm_->setEnabled(!s.submitting());
}

void RetourDefectueuxSheetPage::confirm() {
    auto run = [](QPointer<RetourDefectueuxSheetPage> self) -> QCoro::Task<void> {
        // self needs no check here because the coroutine starts inside confirm(); after the await
        // the page may have been destroyed, hence the test that follows.
        QCoro::Task<RetourDefectueuxSheetState::Outcome> submitting = self->state_->submit();
        const RetourDefectueuxSheetState::Outcome out = co_await submitting;
        // Closed meanwhile: the return is recorded, but nobody is told.
        if (!self || self->closing_) co_return;
        using K = RetourDefectueuxSheetState::Outcome::Kind;
        // A refusal leaves the sheet open with its entries intact, so the user can correct them
        // and confirm again.
        if (out.kind == K::refused) {
            MakeForm::errorMessage(self->toasts_, out.error, ::tr("error"));
        } else if (out.kind == K::recorded && out.retour) {
            // The toast centre and the text are taken out first, since going back may destroy the
            // page and the message is shown after that.
            ToastCenter& toasts = self->toasts_;
            const QString text = RetourDefectueuxSheetState::successText(*out.retour, self->state_->shop());
            // The caller gets the recorded return before the sheet leaves, while answer_ can still
            // be reached.
            if (self->answer_) self->answer_(*out.retour);
            // Set before going back, so that a dismiss() arriving in the meantime does nothing.
            self->closing_ = true;
            self->nav_.back();
            MakeForm::successMessage(toasts, text, ::tr("success"));
        }
    };
    runInBackground(run(QPointer<RetourDefectueuxSheetPage>(this)), logBackgroundFailure(QStringLiteral("retour_defectueux.submit")));
}

void RetourDefectueuxSheetPage::dismiss() {
    // A second tap on close, or a tap after a successful confirm, would otherwise go back once
    // more and leave the page underneath as well.
    if (closing_) return;
    closing_ = true;
    nav_.back();
}

void RetourDefectueuxSheetPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void RetourDefectueuxSheetPage::place() {
    const bool phone = screenTypeForWidth(width()) <= ScreenType::mobile;
    // The look is applied when the layout crosses between phone and dialog. The property test
    // covers the first call, when phone_ may already have the right value although the panel has
    // no look yet.
    if (phone != phone_ || !panel_->property("look").isValid()) {
        phone_ = phone;
        Theme::setLook(panel_, phone ? "sheetTop" : "dialogCard");
    }
    if (phone_) {
        // The sheet takes 92 % of the height and touches the bottom: in a window 800 pixels high
        // it is 736 high and starts at 64.
        const int h = height() * 92 / 100;
        panel_->setGeometry(0, height() - h, width(), h);
        return;
    }
    // The dialog keeps a margin on both sides and stops growing at its maximum width. The outer
    // max() prevents a negative size when the window is smaller than the two margins.
    const int w = std::max(0, std::min(width() - 2 * dialogMargin, dialogMaxWidth));
    const int h = std::max(0, height() - 2 * dialogMargin);
    // Half of the remaining space goes to each side: a panel 500 wide in a page of 900 starts at
    // 200.
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void registerRetourDefectueuxSheet(RetourDefectueuxSources sources, ToastCenter& toasts) {
    // Each opening builds a new page from a copy of the sources. The arguments are copied as well,
    // so the constructor may move out of its own copy; the toast centre is captured by reference
    // and must outlive the registration.
    ScreenPages<RetourDefectueuxSheet>::add([sources, &toasts](const RetourDefectueuxSheet::Args& args, Navigator& nav,
                                                               ScreenPages<RetourDefectueuxSheet>::Answer answer) -> QWidget* {
        return new RetourDefectueuxSheetPage(sources, toasts, args, nav, std::move(answer));
    });
}
