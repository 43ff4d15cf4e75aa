/*
 * Shows one employee's clock entry in a bottom sheet and records a clock-in or clock-out.
 * SelfClockState holds the data and the mode: its changed signal runs rebuild(), which throws the
 * body away and builds it again for the current mode, then place() fits the panel to the new
 * content. Loading and clocking run as background coroutines that hold the page through a
 * QPointer, as it may be closed while they wait. A recorded action is answered with true; going
 * back passes no answer from here.
 */
#include "hr/ui/self_clock_sheet_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/fmt_date_short.h"
#include "hr/pointages_page_state.h"
#include "hr/self_clock_state.h"
#include "hr/ui/employer_avatar.h"
#include "session/session_user_source.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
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
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString scpTr(const QString& key) { return AppTranslations::tr(key); }

// Fixed colours, not theme tokens: the entry time, the exit time and the day's total, each used
// for both text and tinted border.
const QColor kScpIn(0x10, 0xB9, 0x81);
const QColor kScpOut(0xEF, 0x44, 0x44);
const QColor kScpTotal(0x3B, 0x82, 0xF6);

// One of the two time cards: its label over the time, in its colour.
QWidget* scpTimeCard(const QString& name, const QString& labelKey, const QString& time, const QColor& color) {
    auto* card = new QWidget;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground, true);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(2);
    auto* label = new QLabel(scpTr(labelKey), card);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Theme::font(12, 600));
    Theme::setTextColor(label, color);
    v->addWidget(label);
    auto* value = new QLabel(time, card);
    value->setObjectName(name + QStringLiteral("Time"));
    value->setAlignment(Qt::AlignCenter);
    value->setFont(Theme::font(22, 800));
    Theme::setTextColor(value, color);
    v->addWidget(value);
    // The outer Card draws the border, and its layout keeps the shadow's margins free so that the
    // inner widget does not cover the shadow.
    auto* framed = new Card;
    framed->setObjectName(name + QStringLiteral("Card"));
    framed->setBorderColor(Theme::alpha(color, 0.35));
    auto* fl = new QVBoxLayout(framed);
    fl->setContentsMargins(Card::shadowMargins());
    fl->addWidget(card);
    return framed;
}
}  // namespace

SelfClockSheetPage::SelfClockSheetPage(HrUiSources sources, const SelfClockScreen::Args& args, Navigator& nav, Answer answer,
                                       QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      state_(std::make_unique<SelfClockState>(sources.hr, args.employee)),
      nav_(nav),
      answer_(std::move(answer)) {
    setObjectName(QStringLiteral("selfClockSheetPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("selfClockSheet"));
    Theme::setLook(panel_, "sheetTop");
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    auto* l = new QVBoxLayout(panel_);
    l->setContentsMargins(0, 0, 0, 12);
    l->setSpacing(4);
    l->addWidget(HeadingKit::sheetHandle());
    CheckoutUiTheme::SheetOptions look;
    look.compact = ListPageViews::windowIsMobile(this);
    QWidget* header = CheckoutUiTheme::sheetHeader(QStringLiteral("touch_app"), scpTr(QStringLiteral("self_clock_title")), look);
    header->setObjectName(QStringLiteral("selfClockTitle"));
    l->addWidget(header);
    auto* subtitle = new QLabel(scpTr(QStringLiteral("rh_mod_timesheets_sub")), panel_);
    subtitle->setObjectName(QStringLiteral("selfClockSubtitle"));
    subtitle->setWordWrap(true);
    subtitle->setContentsMargins(20, 0, 20, 0);
    Theme::setText(subtitle, 13, 500, Theme::Tone::slate);
    l->addWidget(subtitle);
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("selfClockBody"));
    body_ = new QVBoxLayout(host);
    body_->setContentsMargins(16, 8, 16, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("selfClockScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(host);
    l->addWidget(scroll, 1);

    // Connected before the first load starts, so that no change signalled by it is missed.
    connect(state_.get(), &SelfClockState::changed, this, &SelfClockSheetPage::rebuild);
    // The times shown follow the clock while the sheet stays open.
    repaint_ = new QTimer(this);
    repaint_->setInterval(30 * 1000);
    connect(repaint_, &QTimer::timeout, this, [this] { update(); });
    repaint_->start();
    // Fills the body at once from the state's present mode, so the sheet is not empty while the
    // load runs.
    rebuild();
    QPointer<SelfClockSheetPage> self(this);
    // The page is a parameter, not a capture: a coroutine copies its parameters into its frame,
    // while captures stay in the lambda object, which is gone once this statement ends. A captured
    // pointer would dangle after the first suspension.
    runInBackground([](QPointer<SelfClockSheetPage> page) -> QCoro::Task<void> {
        if (!page) co_return;
        auto loading = page->state_->load();
        co_await loading;
    }(self));
}

// Defaulted here because the header only declares SelfClockState, and the unique_ptr needs the
// complete type to delete it.
SelfClockSheetPage::~SelfClockSheetPage() = default;

// Releases that the panel's children leave unhandled also travel up to the page, so the position
// has to be tested against the panel; without that a click on a blank part of the sheet would
// close it. Both are in the page's coordinates.
void SelfClockSheetPage::mouseReleaseEvent(QMouseEvent* event) {
    // A tap above the sheet closes it, as the scrim of a sheet does.
    if (event->button() == Qt::LeftButton && !panel_->geometry().contains(event->position().toPoint())) nav_.back();
    QWidget::mouseReleaseEvent(event);
}

// Rebuilds everything instead of updating widgets in place, so no pointer to a body widget may be
// kept across calls. Each way out ends in place(), because the new content may need another panel
// height.
void SelfClockSheetPage::rebuild() {
    clearLayout(body_);
    const SelfClockState& st = *state_;
    // The equal stretches above and below keep the spinner in the middle of the body; the employee
    // and the buttons are not built until the load ends.
    if (st.mode() == SelfClockState::Mode::loading) {
        auto* spinner = new Spinner(32, 3, Theme::brand);
        spinner->setObjectName(QStringLiteral("selfClockLoading"));
        body_->addStretch(1);
        body_->addWidget(spinner, 0, Qt::AlignCenter);
        body_->addStretch(1);
        place();
        return;
    }
    if (st.mode() == SelfClockState::Mode::failed) {
        // Left spinning, the sheet gave no sign that today's entry could not be had.
        auto* why = new QLabel(st.loadError());
        why->setObjectName(QStringLiteral("selfClockError"));
        why->setWordWrap(true);
        why->setAlignment(Qt::AlignCenter);
        Theme::setText(why, 14, 600, Theme::Tone::error);
        auto* retry = new QPushButton(Icons::icon(QStringLiteral("refresh"), Theme::brand, 20), scpTr(QStringLiteral("retry")));
        retry->setObjectName(QStringLiteral("selfClockRetry"));
        Theme::setLook(retry, "textButton");
        QPointer<SelfClockSheetPage> self(this);
        // Starts the same load as the constructor does, with the page again passed as a parameter.
        // Nothing is redrawn here: the view follows only when the state signals changed.
        connect(retry, &QPushButton::clicked, this, [self] {
            runInBackground([](QPointer<SelfClockSheetPage> page) -> QCoro::Task<void> {
                if (!page) co_return;
                auto loading = page->state_->load();
                co_await loading;
            }(self));
        });
        body_->addStretch(1);
        body_->addWidget(Icons::label(QStringLiteral("error_outline"), Theme::errorRed, 40), 0, Qt::AlignHCenter);
        body_->addWidget(why);
        body_->addWidget(retry, 0, Qt::AlignHCenter);
        body_->addStretch(1);
        place();
        return;
    }
    const Employer& e = st.employee();
    // Gathered in display order without parents; moduleFormSection receives the whole list at the
    // end.
    QList<QWidget*> children;
    auto* avatar = new EmployerAvatar(e.nom, e.photo, 72, &sources_.images);
    avatar->setObjectName(QStringLiteral("selfClockAvatar"));
    // The row lets the avatar sit centred at its own width instead of being stretched across the
    // section.
    auto* avatarRow = new QWidget;
    auto* ah = new QHBoxLayout(avatarRow);
    ah->setContentsMargins(0, 0, 0, 0);
    ah->addWidget(avatar, 0, Qt::AlignHCenter);
    children << avatarRow;
    // A post made only of spaces counts as none; otherwise the text is shown untrimmed.
    if (e.poste && !e.poste->trimmed().isEmpty()) {
        auto* poste = new QLabel(*e.poste);
        poste->setObjectName(QStringLiteral("selfClockPoste"));
        poste->setAlignment(Qt::AlignCenter);
        poste->setWordWrap(true);
        Theme::setText(poste, 14, 500, Theme::Tone::slate);
        children << poste;
    }
    const std::optional<Pointage>& entry = st.entry();
    // Without a clock-in time there are no cards at all. With one, both cards appear, and the exit
    // time is handed to timeText as it stands, even before the employee has clocked out.
    if (entry && entry->entree) {
        // The date is added only when the entry belongs to another day, so that its times are not
        // taken for today's.
        if (st.entryOfAnotherDay()) {
            auto* day = new QLabel(fmtDateShort(std::optional<QDateTime>(entry->dateOnly)));
            day->setObjectName(QStringLiteral("selfClockDay"));
            day->setAlignment(Qt::AlignCenter);
            Theme::setText(day, 13, 700, Theme::Tone::slateDark);
            children << day;
        }
        auto* cards = new QWidget;
        auto* ch = new QHBoxLayout(cards);
        ch->setContentsMargins(0, 0, 0, 0);
        ch->setSpacing(10);
        ch->addWidget(scpTimeCard(QStringLiteral("selfClockIn"), QStringLiteral("clock_in_short"),
                                  PointagesPageState::timeText(entry->entree), kScpIn), 1);
        ch->addWidget(scpTimeCard(QStringLiteral("selfClockOut"), QStringLiteral("clock_out_short"),
                                  PointagesPageState::timeText(entry->sortie), kScpOut), 1);
        children << cards;
    }
    // Loading and failed have already returned, so the default case stands for the modes in which
    // the employee can clock in.
    switch (st.mode()) {
    case SelfClockState::Mode::clockOut: {
        auto* out = new QPushButton(Icons::icon(QStringLiteral("logout"), Theme::onBrand, 20), scpTr(QStringLiteral("clock_out")));
        out->setObjectName(QStringLiteral("selfClockOutButton"));
        Theme::setLook(out, "danger");
        out->setMinimumHeight(48);
        // While an action is running the button is disabled; it is enabled again only by a rebuild
        // after the state stops being busy.
        out->setEnabled(!st.busy());
        connect(out, &QPushButton::clicked, this, &SelfClockSheetPage::clockOut);
        children << out;
        break;
    }
    case SelfClockState::Mode::done: {
        auto* total = new Card;
        total->setObjectName(QStringLiteral("selfClockTotal"));
        total->setBorderColor(Theme::alpha(kScpTotal, 0.35));
        auto* tl = new QHBoxLayout(total);
        tl->setContentsMargins(Card::shadowMargins() + QMargins(14, 10, 14, 10));
        auto* label = new QLabel(scpTr(QStringLiteral("todays_total")), total);
        label->setWordWrap(true);
        label->setFont(Theme::font(14, 700));
        Theme::setTextColor(label, kScpTotal);
        tl->addWidget(label, 1);
        // With no entry the total is computed from 0 minutes.
        auto* hours = new QLabel(SelfClockState::totalText(entry ? entry->dureeMinutes() : 0), total);
        hours->setObjectName(QStringLiteral("selfClockTotalHours"));
        hours->setFont(Theme::font(20, 800));
        Theme::setTextColor(hours, kScpTotal);
        tl->addWidget(hours);
        children << total;
        break;
    }
    default: {
        PrimaryButton* in = PrimaryButton::make(scpTr(QStringLiteral("clock_in")), [this] { clockIn(); }, true, st.busy());
        in->setObjectName(QStringLiteral("selfClockInButton"));
        in->setEnabled(!st.busy());
        children << in;
        break;
    }
    }
    // The section is titled with the employee's name, and the stretch after it keeps it at the top
    // when the panel is higher than its content.
    body_->addWidget(moduleFormSection(e.nom, QStringLiteral("person"), children));
    body_->addStretch(1);
    place();
}

void SelfClockSheetPage::clockIn() { act(true); }
void SelfClockSheetPage::clockOut() { act(false); }

// The one path for both actions. clockIn() and clockOut() are public and can be called without the
// buttons, so a disabled button is not enough: the busy test here drops a second action while one
// is running.
void SelfClockSheetPage::act(bool in) {
    if (state_->busy()) return;
    QPointer<SelfClockSheetPage> self(this);
    runInBackground([](QPointer<SelfClockSheetPage> page, bool clockIn) -> QCoro::Task<void> {
        if (!page) co_return;
        // Taken before the wait, so that an error can still be shown without going through the
        // page, which may be gone by then.
        ToastCenter& toasts = page->sources_.toasts;
        auto acting = clockIn ? page->state_->clockIn() : page->state_->clockOut();
        // An empty string means the action was recorded; other text is the error to show.
        const QString failure = co_await acting;
        // A failure is shown even if the sheet has been closed meanwhile, and the caller gets no
        // answer. On success the page is tested again, since it can be deleted during the wait,
        // and the answer callback may be empty.
        if (!failure.isEmpty()) MakeForm::errorMessage(toasts, failure, scpTr(QStringLiteral("error")));
        else if (page && page->answer_) page->answer_(true);
    }(self, in));
}

void SelfClockSheetPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Sets the panel's size and position by hand, from both resizeEvent() and rebuild(), as either the
// window or the content may have changed.
void SelfClockSheetPage::place() {
    // At least 62 % of the window, and as high as the day's state needs up to 92 %: held to 62 %
    // on a laptop's short window the times were squeezed out of their cards.
    const int w = std::min(width(), BottomSheet::maxPanelWidth);
    // Found by object name, so these names must match those set in the constructor; a missing
    // widget counts as height 0.
    auto* body = panel_->findChild<QWidget*>(QStringLiteral("selfClockBody"));
    auto* scroll = panel_->findChild<QWidget*>(QStringLiteral("selfClockScroll"));
    // What the panel needs besides the scroll area: handle, header, subtitle, spacing and margins.
    // The body is measured on its own because a scroll area's size hint is capped and does not
    // grow with long content.
    const int chrome = panel_->sizeHint().height() - (scroll ? scroll->sizeHint().height() : 0);
    const int needed = chrome + (body ? body->sizeHint().height() : 0) + 8;
    // In a window 1000 high the bounds are 620 and 920: a need of 400 gives 620, 700 stays 700
    // with the top at 300, and 1200 gives 920 with the rest reached by scrolling.
    const int h = std::clamp(needed, int(height() * 0.62), int(height() * 0.92));
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
}

// Stores a factory that keeps its own copy of the sources and builds a new sheet for each opening.
void registerSelfClockScreen(HrUiSources sources) {
    ScreenPages<SelfClockScreen>::add(
        [sources](const SelfClockScreen::Args& args, Navigator& nav, ScreenPages<SelfClockScreen>::Answer answer) -> QWidget* {
            // Tested when the screen is opened, not at registration, so the session's rights at
            // that moment decide.
            if (!sources.hr.session.can(UserAction::pointerSelf)) return nullptr;
            return new SelfClockSheetPage(sources, args, nav, [answer](bool clocked) { answer(clocked); });
        });
}
