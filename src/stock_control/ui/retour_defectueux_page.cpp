/*
 * Builds the page that reports a shop's defective returns and keeps it in step with
 * RetourDefectueuxPageState. Chips, the period dialog and the print action only call the state;
 * the state answers with its changed signal, and sync() then rewrites the texts, the chip
 * selection and the visible body. The constructor creates every widget that sync() touches before
 * calling it, and only then starts the load. Loading, period changes and printing run as
 * background coroutines that log their failures. The registration function at the end makes the
 * page reachable as a route.
 */
#include "stock_control/ui/retour_defectueux_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "stock_control/retour_defectueux_labels.h"
#include "stock_control/retour_rapport_model.h"
#include "stock_control/ui/retour_tile_delegate.h"
#include "ui/chip.h"
#include "ui/date_fields.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

#include <array>

namespace {
using RdpComp = CompensationRetourDefectueux;
// The order matters: filters() appends one chip per entry after the "all" chip, and sync() finds
// the chip of entry i at chips_[i + 1].
constexpr std::array<RdpComp, 3> kRdpCompensations{RdpComp::echange, RdpComp::avoir, RdpComp::remboursement};
// These are page indexes of body_, so they must follow the order in which the constructor adds the
// loading, error, empty and list widgets.
enum RdpBody { kRdpLoading = 0, kRdpError = 1, kRdpEmpty = 2, kRdpList = 3 };


QLabel* rdpCentred(const QString& name) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    Theme::setText(l, Theme::tokens().type.body, 500, Theme::Tone::slate);
    return l;
}

// A label above its value in brand green.
QWidget* rdpFigure(const QString& label, QLabel*& value, const QString& name) {
    // The value label is handed back through the reference parameter, so that sync() can write the
    // number later; the card stays its parent and owner.
    auto* card = new QWidget;
    card->setObjectName(name);
    Theme::setLook(card, "card");
    card->setAttribute(Qt::WA_StyledBackground, true);
    auto* l = new QVBoxLayout(card);
    const auto& sp = Theme::tokens().spacing;
    l->setContentsMargins(sp.l, sp.base, sp.l, sp.base);
    l->setSpacing(sp.xxs);
    auto* caption = new QLabel(label, card);
    Theme::setText(caption, Theme::tokens().type.caption, 600, Theme::Tone::slate);
    l->addWidget(caption);
    value = new QLabel(card);
    value->setObjectName(name + QStringLiteral("Value"));
    Theme::setText(value, Theme::tokens().type.title, 800, Theme::Tone::brand);
    l->addWidget(value);
    return card;
}
}  // namespace

RetourDefectueuxPage::RetourDefectueuxPage(RetourDefectueuxSources sources, ToastCenter& toasts, Boutique shop,
                                           std::optional<RetourDefectueuxPageState::Period> period, Navigator& nav, QWidget* parent)
    : QWidget(parent), toasts_(toasts), state_(new RetourDefectueuxPageState(std::move(sources), std::move(shop), period, this)) {
    setObjectName(QStringLiteral("retourDefectueuxPage"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("retourPageContent"));
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // filters() and figures() also fill members such as chips_, period_ and count_, so both have
    // to run before the first sync().
    l->addWidget(ModulePageUi::filterPanel(filters()));
    auto* inner = new QVBoxLayout;
    const auto& sp = Theme::tokens().spacing;
    inner->setContentsMargins(sp.l, sp.l, sp.l, 0);
    inner->setSpacing(sp.l);
    inner->addWidget(figures());
    body_ = new QStackedWidget;
    body_->setObjectName(QStringLiteral("retourPageBody"));
    auto* loading = new QWidget;
    auto* ll = new QVBoxLayout(loading);
    ll->addStretch(1);
    ll->addWidget(new Spinner(28, 3, Theme::brand), 0, Qt::AlignHCenter);
    ll->addStretch(1);
    body_->addWidget(loading);
    error_ = rdpCentred(QStringLiteral("retourPageError"));
    Theme::setTone(error_, Theme::Tone::error);
    body_->addWidget(error_);
    empty_ = rdpCentred(QStringLiteral("retourPageEmpty"));
    body_->addWidget(empty_);
    list_ = ModulePageUi::paintedList(QStringLiteral("retourPageList"));
    list_->setModel(state_->model());
    const RetourRapportModel* model = state_->model();
    // The delegate asks the model for a row each time it needs one, so nothing is copied here. The
    // list is its parent because setItemDelegate() takes no ownership.
    delegate_ = new RetourTileDelegate([model](int row) { return model->at(row); }, state_->shop().devise, list_);
    list_->setItemDelegate(delegate_);
    body_->addWidget(list_);
    inner->addWidget(body_, 1);
    l->addLayout(inner, 1);

    ModulePageSetup setup;
    setup.title = ::tr("retour_def_report");
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // sync() enables and disables this button, so the frame and its action must exist before the
    // first call below.
    print_ = frame_->addBarAction(QStringLiteral("print"), QStringLiteral("retourPagePrint"), ::tr("retour_def_report_print"),
                                  [this] { print(); });

    // The connection is made before load() starts, so no change reported by the load is missed.
    connect(state_, &RetourDefectueuxPageState::changed, this, [this] { sync(); });
    sync();
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("retour_defectueux.page_load")));
}

RetourDefectueuxPage::~RetourDefectueuxPage() = default;

QWidget* RetourDefectueuxPage::filters() {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(Theme::tokens().spacing.m);
    periodLine_ = new QLabel(box);
    periodLine_->setObjectName(QStringLiteral("retourPagePeriodText"));
    periodLine_->setWordWrap(true);
    Theme::setText(periodLine_, Theme::tokens().type.small, 500, Theme::Tone::slate);
    l->addWidget(periodLine_);
    period_ = new QToolButton(box);
    period_->setObjectName(QStringLiteral("retourPagePeriod"));
    Theme::setLook(period_, "outlinePill");
    period_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    period_->setIcon(Icons::icon(QStringLiteral("calendar"), Theme::brand, 18));
    connect(period_, &QToolButton::clicked, this, [this] { pickPeriod(); });
    l->addWidget(period_, 0, Qt::AlignLeft);
    QList<QWidget*> chips;
    // The "all" chip stands for no filter, must be the first entry of chips_, and starts out
    // selected.
    auto* all = ModulePageUi::filterChip(::tr("retour_def_report_all"), [this] { state_->setFilter(std::nullopt); }, true);
    all->setObjectName(QStringLiteral("retourFilterAll"));
    chips_.push_back(all);
    chips << all;
    for (const RdpComp c : kRdpCompensations) {
        Chip* chip = ModulePageUi::filterChip(RetourDefectueuxLabels::compensation(c),
                                              [this, c] { state_->setFilter(c); }, false);
        chip->setObjectName(QStringLiteral("retourFilter_") + RetourDefectueux::compensationName(c));
        chips_.push_back(chip);
        chips << chip;
    }
    l->addWidget(ModulePageUi::filterChipsRow(chips));
    return box;
}

QWidget* RetourDefectueuxPage::figures() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("retourPageFigures"));
    figureRow_ = new QBoxLayout(QBoxLayout::LeftToRight, row);
    figureRow_->setContentsMargins(0, 0, 0, 0);
    figureRow_->setSpacing(Theme::tokens().spacing.m);
    figureRow_->addWidget(rdpFigure(::tr("retour_def_report_count"), count_, QStringLiteral("retourFigureCount")), 1);
    figureRow_->addWidget(rdpFigure(::tr("retour_def_report_qty"), qty_, QStringLiteral("retourFigureQty")), 1);
    figureRow_->addWidget(rdpFigure(::tr("retour_def_report_amount"), amount_, QStringLiteral("retourFigureAmount")), 1);
    return row;
}

void RetourDefectueuxPage::sync() {
    const RetourDefectueuxPageState& s = *state_;
    const QString period = s.periodText();
    periodLine_->setText(period);
    period_->setText(period);
    // Each pass sets every chip, which keeps the choice exclusive. With avoir as the filter, entry
    // 1 of kRdpCompensations, chips_[2] is selected and chips_[0] is cleared.
    chips_[0]->setSelected(!s.filter());
    for (size_t i = 0; i < kRdpCompensations.size(); ++i) chips_[i + 1]->setSelected(s.filter() == kRdpCompensations[i]);
    count_->setText(QString::number(s.count()));
    qty_->setText(QString::number(s.quantite()));
    amount_->setText(s.montantText());
    print_->setEnabled(!s.loading());
    empty_->setText(::tr("retour_def_report_empty"));
    // Loading takes precedence over an error, and an error over the rows, so a reload does not
    // leave an old error or list in view.
    if (s.loading()) {
        body_->setCurrentIndex(kRdpLoading);
    } else if (s.error()) {
        error_->setText(*s.error());
        body_->setCurrentIndex(kRdpError);
    } else {
        // Emptiness is judged on the filtered rows: a period that has returns still shows the
        // empty text when none matches the chosen compensation.
        body_->setCurrentIndex(s.filtered().empty() ? kRdpEmpty : kRdpList);
    }
}

void RetourDefectueuxPage::print() {
    // The button is already disabled while loading, but print() is public and can be called
    // without it.
    if (state_->loading()) return;
    if (state_->filtered().empty()) {
        MakeForm::errorMessage(toasts_, ::tr("retour_def_report_empty"), ::tr("retour_def_report"));
        return;
    }
    auto run = [](QPointer<RetourDefectueuxPage> self) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        try {
            // A QCoro task starts running as soon as it is called, so the page still exists when
            // self is read here. It may be gone after the await, and self is not touched again
            // from there on.
            QCoro::Task<RetourDefectueuxPageState::PrintOutcome> printing = self->state_->print();
            co_await printing;
        } catch (...) {
            // The wait dialog closes either way; the failure goes on to the action's logger.
            MakeForm::waitWidget(false);
            throw;
        }
        MakeForm::waitWidget(false);
    };
    runInBackground(run(QPointer<RetourDefectueuxPage>(this)), logBackgroundFailure(QStringLiteral("retour_defectueux.print")));
}

void RetourDefectueuxPage::pickPeriod() {
    const QDate today = state_->today();
    const QDate first = state_->period().first.date();
    // The last day offered is the later of today and the current end. With today on 10 March and a
    // period ending on 15 March the bound is 15 March, so the current range stays inside the
    // calendar.
    auto* dlg = new CalendarDialog(first, true, DateBounds::first, std::max(today, state_->period().second.date()), this);
    dlg->setRange(first, state_->period().second.date());
    QPointer<RetourDefectueuxPage> self(this);
    dlg->onPicked([self](const QVariant& v) {
        const QVariantList range = v.toList();
        // A picked range arrives as a list of exactly two dates, start then end; any other answer
        // is dropped, as is one that comes after the page is gone.
        if (!self || range.size() != 2) return;
        runInBackground(self->state_->setPeriod(range[0].toDate(), range[1].toDate()),
                        logBackgroundFailure(QStringLiteral("retour_defectueux.period")));
    });
    dlg->open();
}

void RetourDefectueuxPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool phone = screenTypeForWidth(width()) <= ScreenType::mobile;
    // Only the direction of the existing layout changes, so the three cards and their labels are
    // kept when the width crosses the phone limit.
    figureRow_->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void registerRetourDefectueuxPage(RetourDefectueuxSources sources, ToastCenter& toasts) {
    // The sources are copied into the factory and again into each page, while the toast centre is
    // captured by reference and must live as long as the route.
    RouteTable::add(ModuleRoutes::retourDefectueux, [sources, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        // Without a shop in the arguments there is nothing to report on, and the factory returns
        // null instead of a page.
        if (!shop) return nullptr;
        return new RetourDefectueuxPage(sources, toasts, *shop, RetourDefectueuxPageState::periodOf(args), nav);
    });
}
