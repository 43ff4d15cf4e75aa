/*
 * Shows the payslips of one month, with controls to change the month, print or share the payroll
 * state, generate payslips and act on a single one. BulletinsPageState holds the month, the list
 * model and the permissions; its signals update the page, and buildList sets a table or cards over
 * that model. A tap leads from a row number to a Bulletin and on to an action method, which waits
 * for the state in a background coroutine and reports by toast. Coroutines that use the page hold
 * it by QPointer, because it can close while they wait.
 */
#include "hr/ui/bulletins_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "hr/bulletin_template_picker_screen.h"
#include "hr/bulletins_page_state.h"
#include "hr/ui/bulletins_table_delegate.h"
#include "hr/ui/rh_missing_entreprise_banner.h"
#include "hr/ui/rh_wait_feedback.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "shell/ui/module_page_frame.h"
#include "ui/card_delegate.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/message_box_ask.h"
#include "ui/reason_dialog.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString bpTr(const QString& key) { return AppTranslations::tr(key); }

// Comes back without a parent; the layout it is added to gives it one. The month arrows pass an
// empty tip and so show no tooltip.
QToolButton* bpRoundButton(const QString& name, const QString& icon, const QString& tip) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(Icons::icon(icon, Theme::slateDark, 24));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tip);
    return b;
}
}  // namespace

BulletinsPage::BulletinsPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav) {
    setObjectName(QStringLiteral("BulletinsPage"));
    // shop is moved into the state here, so the rest of the page reads it through state_->shop().
    // As a child of the page, the state is deleted with it.
    state_ = new BulletinsPageState(BulletinsPageSources{sources.hr, sources.store, sources.http}, std::move(shop), this);
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(8);
    if (!state_->hasEntreprise()) body->addWidget(new RhMissingEntrepriseBanner(content));

    // The month bar.
    auto* bar = new QWidget;
    auto* bv = new QVBoxLayout(bar);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QToolButton* prev = bpRoundButton(QStringLiteral("bulletinsPrevious"), QStringLiteral("chevron_left"), QString());
    // The arrows speak to the state directly; the label follows through periodChanged, not from
    // the click.
    connect(prev, &QToolButton::clicked, state_, &BulletinsPageState::previousMonth);
    row->addWidget(prev);
    period_ = new QLabel(state_->periodLabel());
    period_->setObjectName(QStringLiteral("bulletinsPeriod"));
    period_->setAlignment(Qt::AlignCenter);
    Theme::setText(period_, 18, 700, Theme::Tone::ink);
    row->addWidget(period_, 1);
    QToolButton* next = bpRoundButton(QStringLiteral("bulletinsNext"), QStringLiteral("chevron_right"), QString());
    connect(next, &QToolButton::clicked, state_, &BulletinsPageState::nextMonth);
    row->addWidget(next);
    // Permissions for the buttons are read once, during construction, so a later change neither
    // adds nor removes a button.
    if (state_->canConsult()) {
        QToolButton* print = bpRoundButton(QStringLiteral("bulletinsPrintState"), QStringLiteral("print"), bpTr(QStringLiteral("print_payroll_state")));
        connect(print, &QToolButton::clicked, this, [this] { printPayroll(false); });
        row->addWidget(print);
    }
    bv->addLayout(row);
    auto* hint = new QLabel(bpTr(QStringLiteral("rh_bulletins_period_hint")));
    hint->setObjectName(QStringLiteral("bulletinsPeriodHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    Theme::setText(hint, 12, 500, Theme::Tone::slate);
    bv->addWidget(hint);
    body->addWidget(ModulePageUi::filterPanel(bar));

    // Left empty here; buildList replaces its content on each call.
    listHost_ = new QVBoxLayout;
    listHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(listHost_, 1);

    ModulePageSetup setup;
    setup.title = bpTr(QStringLiteral("payslips"));
    setup.shop = state_->shop();
    frame_ = new ModulePageFrame(nav, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    // Kept in toggle_ because buildList changes its icon and hides it on phones.
    toggle_ = frame_->addBarAction(QStringLiteral("view_list"), QStringLiteral("bulletinsLayout"), QString(), [this] { state_->toggleLayout(); });
    if (state_->canConsult()) {
        // The button's own callback is empty, since InstantPopup opens the menu on the press.
        QToolButton* menuButton = frame_->addBarAction(QStringLiteral("description"), QStringLiteral("bulletinsStateMenu"),
                                                      bpTr(QStringLiteral("print_payroll_state")), [] {});
        auto* menu = new QMenu(menuButton);
        menu->setObjectName(QStringLiteral("bulletinsStateChoices"));
        connect(menu->addAction(Icons::icon(QStringLiteral("print"), Theme::slateDark, 18), bpTr(QStringLiteral("print_payroll_state"))),
                &QAction::triggered, this, [this] { printPayroll(false); });
        connect(menu->addAction(Icons::icon(QStringLiteral("share"), Theme::slateDark, 18), bpTr(QStringLiteral("share_payroll_state"))),
                &QAction::triggered, this, [this] { printPayroll(true); });
        menuButton->setMenu(menu);
        menuButton->setPopupMode(QToolButton::InstantPopup);
    }
    if (state_->canManage())
        frame_->addBarAction(QStringLiteral("layers"), QStringLiteral("bulletinsLayouts"), bpTr(QStringLiteral("bulletin_templates")),
                             [this] { openLayouts(); });
    if (state_->mayGenerate()) {
        fab_ = ModulePageUi::fab(bpTr(QStringLiteral("generate_payslips")), [this] { generateBatch(); }, QStringLiteral("auto_awesome"));
        // A child of the page but in no layout, so it floats over the frame and gets its place
        // from placeFab. It is created only with the right to generate, hence the null tests in
        // the methods that use it.
        fab_->setParent(this);
        fab_->setObjectName(QStringLiteral("bulletinsGenerate"));
    }

    // A new month rewrites just the label here, and the views stay bound to the state's model. A
    // new layout needs buildList, as table and cards are different widgets.
    connect(state_, &BulletinsPageState::periodChanged, this, [this] { period_->setText(state_->periodLabel()); });
    connect(state_, &BulletinsPageState::layoutChanged, this, &BulletinsPage::buildList);
    connect(state_, &BulletinsPageState::busyChanged, this, &BulletinsPage::showBusy);
    // Comes last because it uses listHost_, toggle_ and fab_, which have to be set by then.
    buildList();
}

BulletinsPage::~BulletinsPage() = default;

bool BulletinsPage::mobile() const { return ListPageViews::windowIsMobile(this); }

// Handed to ModelStatusView as a callback, so the right to generate is read when the view is made,
// not when the page is. Without that right action stays null and the message stands alone.
QWidget* BulletinsPage::emptyState() {
    QPushButton* action = nullptr;
    if (state_->mayGenerate()) {
        action = new QPushButton(Icons::icon(QStringLiteral("auto_awesome"), Theme::onBrand, 20), bpTr(QStringLiteral("generate_for_period")));
        action->setObjectName(QStringLiteral("bulletinsEmptyGenerate"));
        Theme::setLook(action, "primary");
        connect(action, &QPushButton::clicked, this, [this] { generateBatch(); });
    }
    return ModulePageUi::emptyState(QStringLiteral("receipt_long"), bpTr(QStringLiteral("no_payslip_period")), action);
}

// Replaces the whole list area for the present window and layout choice. builtMobile_ and
// builtTable_ record what it was built for, and resizeEvent compares against them.
void BulletinsPage::buildList() {
    const bool phone = mobile();
    const bool table = state_->showTable(phone);
    builtMobile_ = phone;
    builtTable_ = table;
    state_->setCompactCards(phone);
    // The old view leaves the layout first; rows_ is set anew in either branch below.
    clearLayout(listHost_);
    toggle_->setVisible(!phone);
    // The icon shows the layout a tap leads to, not the present one: the card icon while the table
    // is up.
    toggle_->setIcon(Icons::icon(table ? QStringLiteral("view_module") : QStringLiteral("view_list"), Theme::onBrand, 22));
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("receipt_long");
    texts.emptyTitle = bpTr(QStringLiteral("no_payslip_period"));
    QWidget* shown = nullptr;
    if (table) {
        QList<QWidget*> header;
        const QStringList keys = BulletinsTableDelegate::headerKeys();
        const QList<int> flexes = BulletinsTableDelegate::flexes();
        const QList<Qt::Alignment> aligns = BulletinsTableDelegate::aligns();
        // The three lists are read with the same index, so they must be equally long and in the
        // same column order.
        for (int i = 0; i < keys.size(); ++i) header << PosTableUi::headerCell(bpTr(keys[i]), flexes[i], aligns[i]);
        QListView* rows = ListPageViews::plainList(QStringLiteral("bulletinsTable"), true);
        // Qt's views do not own their delegate, so rows is made its parent and the two are deleted
        // together.
        auto* delegate = new BulletinsTableDelegate(*state_, rows);
        rows->setItemDelegate(delegate);
        rows->setModel(state_->list());
        rows->setMouseTracking(true);
        connect(delegate, &BulletinsTableDelegate::buttonTapped, this, [this](int row, BulletinsTableDelegate::Button b) {
            // The delegate reports just a row number. If the state has no payslip for it, the tap
            // is dropped.
            const std::optional<Bulletin> bulletin = state_->bulletinAt(row);
            if (!bulletin) return;
            if (b == BulletinsTableDelegate::Button::validate) validate(*bulletin);
            else if (b == BulletinsTableDelegate::Button::remove) confirmDelete(*bulletin);
            else if (b == BulletinsTableDelegate::Button::toDraft) returnToDraft(*bulletin);
            else printBulletin(*bulletin);
        });
        rows_ = rows;
        shown = ListPageViews::tableCard(QStringLiteral("bulletinsTableCard"), BulletinsTableDelegate::minimumWidth,
                                         PosTableUi::headerBar(header), rows);
    } else {
        // The 80 depends on fab_, one reason why the button has to be created before the first
        // buildList.
        QListView* view = ModulePageUi::paintedList(QStringLiteral("bulletinsCards"), fab_ ? 80 : 0);
        // Qt then takes all items to be of one size, so the card delegate must not give rows
        // different heights.
        view->setUniformItemSizes(true);
        view->setItemDelegate(new CardDelegate(view));
        view->setModel(state_->list());
        ListPageViews::onRowTap(view, [this, view](int row, const QPoint& at) {
            const std::optional<Bulletin> bulletin = state_->bulletinAt(row);
            if (!bulletin) return;
            const QRect cell = view->visualRect(state_->list()->index(row));
            // cell comes from visualRect and is in viewport coordinates, and at has to be too for
            // this test. On a row without MenuRole a tap in this corner prints, as on the rest of
            // the card.
            if (state_->list()->index(row).data(QueryListModel::MenuRole).toBool() && CardDelegate::menuRect(cell).contains(at)) {
                QMenu* menu = rowMenu(*bulletin);
                menu->popup(view->viewport()->mapToGlobal(CardDelegate::menuRect(cell).bottomLeft()));
                return;
            }
            printBulletin(*bulletin);
        });
        rows_ = view;
        shown = view;
    }
    auto* status = new ModelStatusView(state_->list(), shown, [this] { return emptyState(); }, texts);
    status->setObjectName(QStringLiteral("bulletinsListStatus"));
    listHost_->addWidget(status, 1);
}

QMenu* BulletinsPage::rowMenu(const Bulletin& bulletin) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("bulletinsCardMenu"));
    // A new menu is made for each tap, so it deletes itself on closing instead of piling up under
    // the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions fire after popup has returned, when the tap handler's own bulletin is gone. Each
    // one therefore captures a copy.
    const Bulletin b = bulletin;
    connect(menu->addAction(Icons::icon(QStringLiteral("picture_as_pdf"), Theme::slateDark, 18), bpTr(QStringLiteral("pdf"))),
            &QAction::triggered, this, [this, b] { printBulletin(b); });
    // An action that is not allowed for this payslip is left out, not greyed; the PDF entry above
    // has no condition.
    if (state_->mayValidate(b))
        connect(menu->addAction(Icons::icon(QStringLiteral("check_circle"), BulletinsPageState::statusColor(QStringLiteral("valide")), 18),
                                bpTr(QStringLiteral("validate_lower"))),
                &QAction::triggered, this, [this, b] { validate(b); });
    if (state_->mayDelete(b))
        connect(menu->addAction(Icons::icon(QStringLiteral("delete"), PosTableUi::deleteColor(), 18), bpTr(QStringLiteral("delete_payslip"))),
                &QAction::triggered, this, [this, b] { confirmDelete(b); });
    if (state_->mayReturnToDraft(b))
        connect(menu->addAction(Icons::icon(QStringLiteral("undo"), Theme::slateDark, 18), bpTr(QStringLiteral("payslip_back_to_draft_action"))),
                &QAction::triggered, this, [this, b] { returnToDraft(b); });
    return menu;
}

void BulletinsPage::showBusy(bool busy) {
    if (!fab_) return;
    fab_->setText(bpTr(busy ? QStringLiteral("generating") : QStringLiteral("generate_payslips")));
    fab_->setIcon(Icons::icon(busy ? QStringLiteral("hourglass_empty") : QStringLiteral("auto_awesome"), Theme::onBrand, 20));
    // The two texts differ in width, so the button is resized first and then placed by its new
    // size.
    fab_->adjustSize();
    placeFab();
}

void BulletinsPage::generateBatch() {
    // Covers both ways in, the floating button and the one in the empty state, and drops a tap
    // while the state is busy.
    if (state_->busy() || !state_->mayGenerate()) return;
    QPointer<BulletinsPage> self(this);
    // The page goes in as an argument, not as a capture: arguments are copied into the coroutine's
    // frame, while captures belong to this temporary lambda, which is gone once the coroutine has
    // first suspended.
    runInBackground([](QPointer<BulletinsPage> page) -> QCoro::Task<void> {
        ToastCenter& toasts = page->sources_.toasts;
        auto asking = MessageBox::ask(page->state_->generateConfirmText(), bpTr(QStringLiteral("generate_payslips")), page);
        const bool yes = co_await asking;
        // The page may have been closed while the question was up, so it is tested before its
        // state is used again.
        if (!yes || !page) co_return;
        auto making = page->state_->generateBatch();
        const BulletinsPageState::Outcome out = co_await making;
        // An empty message means there is nothing to tell, whether the batch succeeded or not.
        if (out.message.isEmpty()) co_return;
        if (out.ok) MakeForm::successMessage(toasts, out.message, out.title);
        else MakeForm::errorMessage(toasts, out.message, out.title);
    }(self));
}

// Starts without a question, unlike deleting or returning to draft. toasts is fetched before the
// wait, so the lines after it do not touch page.
void BulletinsPage::validate(const Bulletin& bulletin) {
    QPointer<BulletinsPage> self(this);
    runInBackground([](QPointer<BulletinsPage> page, Bulletin b) -> QCoro::Task<void> {
        ToastCenter& toasts = page->sources_.toasts;
        auto validating = page->state_->validate(std::move(b));
        const BulletinsPageState::Outcome out = co_await validating;
        if (out.message.isEmpty()) co_return;
        if (out.ok) MakeForm::successMessage(toasts, out.message, out.title);
        else MakeForm::errorMessage(toasts, out.message, out.title);
    }(self, bulletin));
}

void BulletinsPage::returnToDraft(const Bulletin& bulletin) {
    // Asked again at the moment of the action, as the payslip was offered for it some time
    // earlier.
    if (!state_->mayReturnToDraft(bulletin)) return;
    QPointer<BulletinsPage> self(this);
    runInBackground([](QPointer<BulletinsPage> page, Bulletin b) -> QCoro::Task<void> {
        auto asking = ReasonDialog::ask(page, bpTr(QStringLiteral("payslip_back_to_draft_action")),
                                        bpTr(QStringLiteral("payslip_back_to_draft_reason")),
                                        bpTr(QStringLiteral("payslip_back_to_draft_action")));
        const std::optional<QString> motif = co_await asking;
        // No value means the dialog ended without a reason, and nothing is changed. The toasts are
        // fetched after this test because it is the first point where the page is known to be
        // still there.
        if (!motif || !page) co_return;
        ToastCenter& toasts = page->sources_.toasts;
        auto returning = page->state_->returnToDraft(std::move(b), *motif);
        const BulletinsPageState::Outcome out = co_await returning;
        if (out.message.isEmpty()) co_return;
        if (out.ok) MakeForm::successMessage(toasts, out.message, out.title);
        else MakeForm::errorMessage(toasts, out.message, out.title);
    }(self, bulletin));
}

void BulletinsPage::confirmDelete(const Bulletin& bulletin) {
    if (!state_->mayDelete(bulletin)) return;
    QPointer<BulletinsPage> self(this);
    runInBackground([](QPointer<BulletinsPage> page, Bulletin b) -> QCoro::Task<void> {
        ToastCenter& toasts = page->sources_.toasts;
        auto asking = MessageBox::ask(bpTr(QStringLiteral("delete_payslip_confirm")), bpTr(QStringLiteral("delete_payslip")), page);
        const bool yes = co_await asking;
        if (!yes || !page) co_return;
        auto removing = page->state_->remove(std::move(b));
        const BulletinsPageState::Outcome out = co_await removing;
        // A successful removal shows no toast; a failure shows one if it brings a message.
        if (!out.ok && !out.message.isEmpty()) MakeForm::errorMessage(toasts, out.message, out.title);
    }(self, bulletin));
}

void BulletinsPage::printBulletin(const Bulletin& bulletin) {
    QPointer<BulletinsPage> self(this);
    runInBackground([](QPointer<BulletinsPage> page, Bulletin b) -> QCoro::Task<void> {
        ToastCenter& toasts = page->sources_.toasts;
        // Lives in the coroutine's frame and so lasts through the whole wait for the printing.
        RhWaitFeedback feedback(toasts);
        auto printing = page->state_->printBulletin(std::move(b), feedback);
        const QString why = co_await printing;
        // The state answers with the reason for a failure; an empty text means there is no error
        // to show.
        if (!why.isEmpty()) MakeForm::errorMessage(toasts, why, bpTr(QStringLiteral("error")));
    }(self, bulletin));
}

// Printing and sharing take the same path; share is passed on and the state acts on it.
void BulletinsPage::printPayroll(bool share) {
    QPointer<BulletinsPage> self(this);
    runInBackground([](QPointer<BulletinsPage> page, bool shared) -> QCoro::Task<void> {
        ToastCenter& toasts = page->sources_.toasts;
        RhWaitFeedback feedback(toasts);
        auto printing = page->state_->printPayroll(shared, feedback);
        const QString why = co_await printing;
        if (!why.isEmpty()) MakeForm::errorMessage(toasts, why, bpTr(QStringLiteral("error")));
    }(self, share));
}

void BulletinsPage::openLayouts() {
    if (!state_->canManage()) return;
    // Takes the navigator and the arguments rather than the page, so nothing here depends on the
    // page while the picker is open.
    runInBackground([](Navigator& nav, BulletinTemplatePickerScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<BulletinTemplatePickerScreen>(std::move(args));
        co_await opening;
    }(nav_, BulletinTemplatePickerScreen::Args{state_->shop()}));
}

void BulletinsPage::placeFab() {
    if (!fab_) return;
    // Placed first and then raised, so that the list and frame do not cover it.
    ModulePageUi::placeFabAboveBar(fab_, frame_->bottomBar(), mobile());
    ModulePageUi::raiseFloating(fab_);
}

void BulletinsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFab();
    // Rebuilds when the phone width or the table choice differs from what was last built. Other
    // size changes just move the button and leave the view, with its scroll position, alone.
    if (mobile() != builtMobile_ || state_->showTable(mobile()) != builtTable_) buildList();
}

void BulletinsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // No layout places the button, so its position is set when the page is shown as well as on
    // each resize.
    placeFab();
}
