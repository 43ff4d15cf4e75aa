/*
 * Builds the purchase-order form as a snapshot of its state object. Taps call the state (setStep,
 * previous, next, save), and its signals come back here: a new step, supplier or selection
 * rebuilds header, step bar, body and footer, while a new total only rewrites the labels that show
 * it. The page of the current step comes from BonCommandeFormSteps, which gets the state, the
 * layout choice and the list of total labels through a Context. Whether the phone or the wide
 * layout is used depends on the window's size and is settled again at the start of each rebuild.
 */
#include "purchase_orders/ui/bon_commande_form.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "purchase_orders/bon_commande_form_state.h"
#include "purchase_orders/ui/bon_commande_form_steps.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/clear_scroll.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"
#include "ui/toast_layer.h"
#include "ui/wait_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString bcfTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
const Theme::Spacing& bcfSp() { return Theme::tokens().spacing; }

// Names and subtitles come from data, so the text is forced to plain: QLabel's automatic format
// would otherwise read something like <b> in it as markup. Wrapping is off unless asked for.
QLabel* bcfLabel(const QString& text, const HeadingKit::TextStyle& style, bool wrap = false) {
    QLabel* l = HeadingKit::label(text, style);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    return l;
}

}  // namespace

BonCommandeForm::BonCommandeForm(BonCommandeFormState& state, ToastCenter& toasts, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), state_(state), toasts_(toasts), onClose_(std::move(onClose)), fields_(new FormState(this)) {
    setObjectName(QStringLiteral("bonCommandeForm"));
    Theme::setLook(this, "surface");
    setAttribute(Qt::WA_StyledBackground, true);
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);

    // The callbacks below are stored in the state, not in the form, so they hold a guarded pointer
    // instead of this. The two toast callbacks need only the toast centre and capture nothing of
    // the form.
    QPointer<BonCommandeForm> self(this);
    ToastCenter* t = &toasts_;
    state_.errorToast = [t](const QString& message, const QString& title) { MakeForm::errorMessage(*t, message, title); };
    state_.successToast = [t](const QString& message, const QString& title) { MakeForm::successMessage(*t, message, title); };
    state_.internetRequired = [self] {
        if (self) MessageBox::info(bcfTr("internet_required"), bcfTr("internet_required_title"), {}, self);
    };
    // The overlay follows the state's busy flag in both directions, so the form has no flag of its
    // own to keep in step.
    connect(&state_, &BonCommandeFormState::busyChanged, this, [self](bool on) {
        WaitOverlay::setShown(on, self);
    });
    connect(&state_, &BonCommandeFormState::stepChanged, this, &BonCommandeForm::rebuild);
    // Queued: the tap that changed them is still running in the widgets a rebuild replaces.
    connect(&state_, &BonCommandeFormState::supplierChanged, this, &BonCommandeForm::rebuild, Qt::QueuedConnection);
    connect(&state_, &BonCommandeFormState::selectionChanged, this, &BonCommandeForm::rebuild, Qt::QueuedConnection);
    // Typing in a quantity or price field changes the total. A rebuild here would replace the very
    // field being typed in and lose its focus and cursor, so the labels are updated in place
    // instead.
    connect(&state_, &BonCommandeFormState::totalChanged, this, &BonCommandeForm::refreshTotals);
    mobile_ = mobileForSize();
    rebuild();
}

BonCommandeForm::~BonCommandeForm() {
    if (state_.busy()) WaitOverlay::setShown(false, this);
}

// Measures the top-level window and not the form, which may sit in a panel narrower than its
// window. A form that has no parent is its own window and is measured itself.
bool BonCommandeForm::mobileForSize() const {
    const QWidget* w = window() && window() != this ? window() : this;
    return isMobile(ScreenMetrics{QSizeF(w->size()), 1.0});
}

// Only a resize that crosses the boundary between phone and wide layout rebuilds. Other resizes
// are left to the layouts, so fields keep their focus while the window is dragged.
void BonCommandeForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (mobileForSize() != mobile_) rebuild();
}

// Order matters. mobile_ comes first because the step bar, body and footer read it. The label list
// is emptied before buildBody and buildFooter, which append the new labels to it. body_ must exist
// before buildBody puts the step's page in it. The new widgets have no parent until they are added
// to root_ at the end.
void BonCommandeForm::rebuild() {
    mobile_ = mobileForSize();
    totalLabels_.clear();
    clearLayout(root_);
    header_ = buildHeader();
    stepBar_ = buildStepBar();
    body_ = new QScrollArea;
    body_->setObjectName(QStringLiteral("formBody"));
    body_->setWidgetResizable(true);
    body_->setFrameShape(QFrame::NoFrame);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(body_);
    buildBody();
    footer_ = buildFooter();
    root_->addWidget(header_);
    root_->addWidget(stepBar_);
    root_->addWidget(body_, 1);
    root_->addWidget(footer_);
}

// The step line is read once, at build time; it stays right because a step change replaces the
// whole header.
QWidget* BonCommandeForm::buildHeader() {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("formHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(bcfSp().x4, bcfSp().xxl, bcfSp().l, bcfSp().m);
    auto* texts = new QWidget;
    auto* tl = new QVBoxLayout(texts);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(bcfSp().xxs);
    tl->addWidget(bcfLabel(bcfTr("new_purchase_order"), CheckoutUiTheme::title(Theme::tokens().type.title), true));
    QLabel* line = bcfLabel(state_.stepLine(), CheckoutUiTheme::subtitle());
    line->setObjectName(QStringLiteral("stepLine"));
    tl->addWidget(line);
    row->addWidget(texts, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("closeForm"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 24));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(bcfTr("close"));
    // Calling an empty std::function throws, hence the test before the call; a form made without
    // onClose has a close button that does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (onClose_) onClose_();
    });
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// Makes one tappable card for each step. Steps count from 0 in the state and from 1 on screen and
// in object names. With step() at 2, cards 0 and 1 show a check, card 2 shows "3" with the brand
// border, and card 3 shows "4" with the plain dot. refreshTotals calls this again by itself, so it
// must depend only on the state and mobile_.
QWidget* BonCommandeForm::buildStepBar() {
    // In step order and indexed by the loop below, so this needs an entry for each of the
    // stepCount steps. A step added to the state needs its title here too.
    static const char* titles[] = {"supplier", "selection", "quantities", "summary"};
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("stepBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(bcfSp().xxl, bcfSp().xs, bcfSp().xxl, bcfSp().m);
    row->setSpacing(bcfSp().s);
    for (int i = 0; i < BonCommandeFormState::stepCount; ++i) {
        const bool done = i < state_.step();
        const bool current = i == state_.step();
        auto* step = new Card;
        step->setObjectName(QStringLiteral("stepHeader%1").arg(i + 1));
        step->setTappable(true);
        step->setShadow(Qt::transparent, 0, 0);
        step->setBorderColor(current ? Theme::brand : Theme::border);
        auto* sl = new QHBoxLayout(step);
        // The padding is added to the card's shadow margins, which still count although the shadow
        // itself is transparent here.
        const QMargins m = Card::shadowMargins();
        sl->setContentsMargins(m.left() + bcfSp().s, m.top() + bcfSp().s, m.right() + bcfSp().s, m.bottom() + bcfSp().s);
        sl->setSpacing(bcfSp().m);
        // The check is a glyph of the icon font, so text and font have to switch together; in the
        // normal font it would not show as a check.
        QLabel* dot = bcfLabel(done ? Icons::glyph(QStringLiteral("check")) : QString::number(i + 1),
                               {done ? QFont(Theme::iconFamily(), 16) : Theme::font(Theme::tokens().type.small, 800), Theme::onBrand, 0});
        dot->setFixedSize(28, 28);
        dot->setAlignment(Qt::AlignCenter);
        Theme::setLook(dot, i <= state_.step() ? "stepDot reached" : "stepDot");
        sl->addWidget(dot, 0, Qt::AlignTop);
        // Phones have room for the dots only. The stretch in the other branch keeps the dot at the
        // card's left edge where the texts would have been.
        if (!mobile_) {
            auto* texts = new QWidget;
            auto* tl = new QVBoxLayout(texts);
            tl->setContentsMargins(0, 0, 0, 0);
            tl->setSpacing(0);
            QLabel* title = bcfLabel(bcfTr(titles[i]), {Theme::font(Theme::tokens().type.small, current ? 800 : 600),
                                                          i <= state_.step() ? Theme::darkText : Theme::slate, 0});
            tl->addWidget(title);
            const QString subtitle = state_.stepSubtitle(i);
            if (!subtitle.isEmpty()) {
                QLabel* sub = bcfLabel(subtitle, CheckoutUiTheme::subtitle(Theme::tokens().type.caption), true);
                tl->addWidget(sub);
            }
            sl->addWidget(texts, 1);
        } else {
            sl->addStretch(1);
        }
        // The index is captured by value, so each card keeps its own. The bar passes earlier and
        // later steps on alike, without a check of its own.
        connect(step, &Card::tapped, this, [this, i] { state_.setStep(i); });
        row->addWidget(step, 1);
    }
    return bar;
}

// Puts the current step's page in the scroll area. The content is named after the step counted
// from 1, so step() 0 gives "step1".
void BonCommandeForm::buildBody() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("step%1").arg(state_.step() + 1));
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(bcfSp().x4, bcfSp().m, bcfSp().x4, bcfSp().x4);
    QPointer<BonCommandeForm> self(this);
    // This Context lives only until the function returns, so the step builders copy out what their
    // callbacks need later. The rebuild callback is guarded because a keypad can answer after the
    // form has gone.
    const BonCommandeFormSteps::Context c{state_, mobile_, this,
                                          [self] {
                                              if (self) self->rebuild();
                                          },
                                          &totalLabels_};
    switch (state_.step()) {
    case BonCommandeFormState::Supplier: l->addWidget(BonCommandeFormSteps::supplier(c)); break;
    case BonCommandeFormState::Articles: l->addWidget(BonCommandeFormSteps::articles(c)); break;
    case BonCommandeFormState::Quantities: l->addWidget(BonCommandeFormSteps::quantities(c)); break;
    default: l->addWidget(BonCommandeFormSteps::summary(c)); break;
    }
    // The scroll area takes ownership of the content, which goes away with body_ at the next
    // rebuild.
    body_->setWidget(content);
}

// Builds the two buttons and, on the later steps, the running total. The step is captured when the
// footer is built, which holds because a step change builds a new footer.
QWidget* BonCommandeForm::buildFooter() {
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("formFooter"));
    Theme::setLook(footer, "footerBar");
    footer->setAttribute(Qt::WA_StyledBackground, true);
    const int step = state_.step();
    auto* left = new QPushButton(step == 0 ? bcfTr("cancel") : bcfTr("previous"));
    left->setObjectName(QStringLiteral("footerLeft"));
    Theme::setLook(left, "secondary");
    left->setCursor(Qt::PointingHandCursor);
    left->setMinimumHeight(Theme::tokens().controls.tallButton);
    if (step > 0) left->setIcon(Icons::icon(QStringLiteral("arrow_back"), Theme::darkText, 18));
    // On the first step there is nothing to go back to, so the left button closes the form without
    // saving; on later steps it moves back one.
    connect(left, &QPushButton::clicked, this, [this, step] {
        if (step == 0) {
            if (onClose_) onClose_();
        } else {
            state_.previous();
        }
    });
    const bool last = step == BonCommandeFormState::Summary;
    auto* right = new QPushButton(last ? bcfTr("save") : bcfTr("next"));
    right->setObjectName(last ? QStringLiteral("saveOrder") : QStringLiteral("nextStep"));
    // Save takes the plain success green, Next the brand's.
    Theme::setLook(right, last ? "primary plainGreen" : "primary");
    right->setCursor(Qt::PointingHandCursor);
    right->setMinimumHeight(Theme::tokens().controls.tallButton);
    if (last) right->setIcon(Icons::icon(QStringLiteral("save"), Theme::onBrand, 18));
    else Icons::setTrailingIcon(right, QStringLiteral("arrow_forward"), Theme::onBrand, 18);
    // The state is a QObject separate from the form, so the button holds a guarded pointer and
    // does nothing once the state is gone.
    QPointer<BonCommandeFormState> st(&state_);
    connect(right, &QPushButton::clicked, this, [st, last] {
        if (!st) return;
        // save() returns a task that finishes later; runInBackground lets it run without blocking
        // the click, and a failure is logged under the given name.
        if (last) runInBackground(st->save(), logBackgroundFailure(QStringLiteral("bon_commande_form.save")));
        else st->next();
    });

    auto* col = new QVBoxLayout(footer);
    col->setContentsMargins(bcfSp().x4, bcfSp().base, bcfSp().x4, bcfSp().l);
    col->setSpacing(bcfSp().m);
    // Stays null on the steps before Quantities, where no total is shown; both layouts below test
    // for that.
    QLabel* chip = nullptr;
    if (step >= BonCommandeFormState::Quantities) {
        chip = bcfLabel(QString(), {Theme::font(Theme::tokens().type.body, 800), Theme::brand, 0});
        chip->setObjectName(QStringLiteral("totalChip"));
        // The prefix is kept on the label because refreshTotal rewrites the whole text at each
        // change and has to find it again.
        chip->setProperty("prefix", bcfTr("total") + QStringLiteral(": "));
        Theme::setLook(chip, "lightCount");
        BonCommandeFormSteps::refreshTotal(chip, state_);
        totalLabels_.append(chip);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(bcfSp().l);
    // On phones the total is centred above two buttons of equal width. On wide windows the stretch
    // pushes the total and the right button to the far side.
    if (mobile_) {
        if (chip) col->addWidget(chip, 0, Qt::AlignHCenter);
        row->addWidget(left, 1);
        row->addWidget(right, 1);
    } else {
        left->setMinimumWidth(140);
        right->setMinimumWidth(160);
        row->addWidget(left);
        row->addStretch(1);
        if (chip) row->addWidget(chip);
        row->addWidget(right);
    }
    col->addLayout(row);
    return footer;
}

// Entries are guarded pointers, so a label that has been deleted since it was added is skipped.
void BonCommandeForm::refreshTotals() {
    for (const QPointer<QLabel>& l : totalLabels_)
        if (l) BonCommandeFormSteps::refreshTotal(l, state_);
    // The quantities step's subtitle follows the total on the wide layout.
    if (!mobile_ && stepBar_) {
        QWidget* bar = buildStepBar();
        // replaceWidget puts the new bar in the same place and hands back the old layout item,
        // which the caller must delete. It does not delete the old widget.
        delete root_->replaceWidget(stepBar_, bar);
        // The old bar is still a child of the form until deleteLater takes effect in the event
        // loop, so it is hidden at once to keep it from showing over the new one.
        stepBar_->hide();
        stepBar_->deleteLater();
        stepBar_ = bar;
    }
}
