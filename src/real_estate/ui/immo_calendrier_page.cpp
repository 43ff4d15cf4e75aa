/*
 * Shows one month of a shop's due dates and lets the user step through months. The page keeps no
 * data of its own: ImmoCalendrierState holds the month, the transactions and the error, and its
 * changed signal leads to rebuild(), which chooses between the spinner, the error page and the
 * month. load() and changeMonth() only start background work on the state, and their results come
 * back through that signal. A tap on a day with due dates opens a sheet built from the same tiles
 * as the month's list, and tiles and sheet button alike end in openPayments().
 */
#include "real_estate/ui/immo_calendrier_page.h"

#include "foundation/app_translations.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/firestore_index_dialog.h"
#include "ui/flow_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using IcpDayTone = ImmoCalendrierState::DayTone;
using IcpTone = ImmoCalendrierState::Tone;

// The return after the switch answers for a value outside the enumerators, which a cast could
// produce; it falls back to the neutral colour.
QColor icpDayColour(IcpDayTone tone) {
    const Theme::FigureColours& c = Theme::figureColours();
    switch (tone) {
    case IcpDayTone::enRetard: return c.urgent;
    case IcpDayTone::enAttente: return c.lowRate;
    case IcpDayTone::settled: return c.goodRate;
    case IcpDayTone::none: return Theme::slate;
    }
    return Theme::slate;
}

// Colours a single due date by its own status, where icpDayColour() colours a day from the tone
// computed over its whole list.
QColor icpToneColour(IcpTone tone) {
    const Theme::FigureColours& c = Theme::figureColours();
    switch (tone) {
    case IcpTone::paye: return c.goodRate;
    case IcpTone::enAttente: return c.lowRate;
    case IcpTone::enRetard: return c.urgent;
    case IcpTone::annule: return Theme::grey;
    }
    return Theme::grey;
}

// One day of the month: its number, and under it the count of its due dates in its colour; the
// current date outlined in the brand green.
class IcpDayCell : public QWidget {
public:
    static constexpr int kSide = 44;
    IcpDayCell(int day, int count, IcpDayTone tone, bool today, std::function<void()> onTap)
        : day_(day), count_(count), tone_(tone), today_(today), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("immoCalendrierDay%1").arg(day));
        setFixedSize(kSide, kSide);
        // A day without due dates keeps the plain cursor, has no tooltip and ignores clicks, so
        // the three agree on count_ > 0.
        if (count_ > 0) setCursor(Qt::PointingHandCursor);
        setToolTip(count_ > 0 ? QString::number(count_) : QString());
        // The cell paints its content itself and has no child labels; these properties make the
        // same values readable from outside.
        setProperty("day", day);
        setProperty("count", count);
        setProperty("tone", int(tone));
        setProperty("today", today);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = icpDayColour(tone_);
        // The inset of 1 leaves room for the outline: a pen 2 wide is centred on the edge and
        // would otherwise be cut at the widget's border.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(today_ ? QPen(Theme::brand, 2) : Qt::NoPen);
        p.setBrush(count_ > 0 ? Theme::alpha(colour, 0.12) : Theme::paleField);
        p.drawRoundedRect(r, 10, 10);
        const QFont dayFont = Theme::font(14, 700);
        const QFont countFont = Theme::font(10, 600);
        const int dayH = QFontMetrics(dayFont).height();
        const int countH = count_ > 0 ? QFontMetrics(countFont).height() : 0;
        // Centres number and count as one block. With text heights of 18 and 13 in a cell of 44,
        // top is 6 and the count starts at 24; without a count its height is 0 and the number
        // alone starts at 13.
        const int top = (height() - dayH - countH) / 2;
        p.setFont(dayFont);
        p.setPen(Theme::darkText);
        p.drawText(QRect(0, top, width(), dayH), Qt::AlignCenter, QString::number(day_));
        if (count_ > 0) {
            p.setFont(countFont);
            p.setPen(colour);
            p.drawText(QRect(0, top + dayH, width(), countH), Qt::AlignCenter, QString::number(count_));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt sends the release to the widget that got the press, even when the pointer has left
        // it. The rect test therefore lets the user cancel by dragging off the cell.
        if (e->button() == Qt::LeftButton && count_ > 0 && rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }

private:
    int day_, count_;
    IcpDayTone tone_;
    bool today_;
    std::function<void()> onTap_;
};

// Makes a month arrow without a parent; the layout it is added to takes it over. The callback
// lives in the connection and goes with the button.
QToolButton* icpArrow(const QString& name, const QString& icon, std::function<void()> onClick) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    Theme::setLook(b, "icon");
    b->setIcon(Icons::icon(icon, Theme::darkText, 24));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 40);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QToolButton::clicked, b, [onClick = std::move(onClick)] { onClick(); });
    return b;
}

}  // namespace

ImmoCalendrierPage::ImmoCalendrierPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav) {
    setObjectName(QStringLiteral("immoCalendrierPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    // Created before the widgets, because the month title below is read from it. The shop is moved
    // into the state, and later uses read it back through state_->shop().
    state_ = new ImmoCalendrierState(sources_.immo, std::move(shop), this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new ImmoAppBar(nav_, QStringLiteral("Calendrier échéances")));

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("immoCalendrierMonthBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(icpArrow(QStringLiteral("immoCalendrierPrev"), QStringLiteral("chevron_left"), [this] { changeMonth(-1); }));
    title_ = HeadingKit::label(state_->monthTitle(), ImmobilierTheme::title(17));
    title_->setObjectName(QStringLiteral("immoCalendrierMonth"));
    title_->setAlignment(Qt::AlignCenter);
    row->addWidget(title_, 1);
    row->addWidget(icpArrow(QStringLiteral("immoCalendrierNext"), QStringLiteral("chevron_right"), [this] { changeMonth(+1); }));
    v->addWidget(bar);

    auto* stackHost = new QWidget;
    // The page numbers 0, 1 and 2 come from the order of the addWidget() calls, and rebuild()
    // relies on them.
    stack_ = new QStackedLayout(stackHost);
    // 0: loading.
    auto* waiting = new QWidget;
    auto* wl = new QVBoxLayout(waiting);
    wl->addStretch(1);
    auto* spinner = new Spinner(32, 3, Theme::brand);
    spinner->setObjectName(QStringLiteral("immoCalendrierLoading"));
    wl->addWidget(spinner, 0, Qt::AlignCenter);
    wl->addStretch(1);
    stack_->addWidget(waiting);
    // 1: a failed read, with its retry.
    auto* failed = new QWidget;
    auto* fl = new QVBoxLayout(failed);
    fl->setContentsMargins(24, 24, 24, 24);
    fl->addStretch(1);
    fl->addWidget(Icons::label(QStringLiteral("error_outline"), Theme::figureColours().urgent, 40), 0, Qt::AlignCenter);
    errorText_ = HeadingKit::label(QString(), ImmobilierTheme::subtitle(14));
    errorText_->setObjectName(QStringLiteral("immoCalendrierError"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    fl->addWidget(errorText_);
    auto* retry = new QPushButton(QStringLiteral("Réessayer"));
    retry->setObjectName(QStringLiteral("immoCalendrierRetry"));
    Theme::setLook(retry, "primary");
    retry->setCursor(Qt::PointingHandCursor);
    // The local button named retry hides the method of the same name here, hence the qualified
    // call.
    connect(retry, &QPushButton::clicked, this, [this] { ImmoCalendrierPage::retry(); });
    fl->addWidget(retry, 0, Qt::AlignCenter);
    indexDetails_ = new QPushButton(AppTranslations::tr(trKey("details")));
    indexDetails_->setObjectName(QStringLiteral("immoCalendrierIndex"));
    Theme::setLook(indexDetails_, "text");
    indexDetails_->setCursor(Qt::PointingHandCursor);
    connect(indexDetails_, &QPushButton::clicked, this, [this] {
        // The failure is read at the click, not when the button is made, so the dialog gets the
        // error of the latest read. rebuild() shows this button only for an index error.
        runInBackground(showIndexErrorsDialog(this, {state_->failure()}), logBackgroundFailure(QStringLiteral("index dialog")));
    });
    fl->addWidget(indexDetails_, 0, Qt::AlignCenter);
    fl->addStretch(1);
    stack_->addWidget(failed);
    // 2: the month.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("immoCalendrierScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    Theme::setLook(scroll, "clear");
    auto* month = new QWidget;
    Theme::setLook(month, "clear");
    monthHost_ = new QVBoxLayout(month);
    monthHost_->setContentsMargins(16, 8, 16, 16);
    monthHost_->setSpacing(8);
    scroll->setWidget(month);
    stack_->addWidget(scroll);
    v->addWidget(stackHost, 1);

    // Connected before load() so that no change is missed. The direct rebuild() paints the state
    // as it stands before the first read.
    connect(state_, &ImmoCalendrierState::changed, this, &ImmoCalendrierPage::rebuild);
    rebuild();
    load();
}

void ImmoCalendrierPage::load() {
    QPointer<ImmoCalendrierState> state(state_);
    // The state is passed as a parameter, since captures of a temporary lambda would not survive a
    // suspension. It is used before the first co_await and not touched after it, so the coroutine
    // reads nothing from a page closed in the meantime.
    runInBackground([](QPointer<ImmoCalendrierState> s) -> QCoro::Task<void> {
        auto loading = s->load();
        co_await loading;
    }(state));
}

// Moves by the given number of months, -1 and +1 from the arrows. The title and the content follow
// when the state reports the change.
void ImmoCalendrierPage::changeMonth(int step) {
    QPointer<ImmoCalendrierState> state(state_);
    runInBackground([](QPointer<ImmoCalendrierState> s, int by) -> QCoro::Task<void> {
        auto loading = s->changeMonth(by);
        co_await loading;
    }(state, step));
}

void ImmoCalendrierPage::retry() { load(); }

void ImmoCalendrierPage::rebuild() {
    // The title is set before the early returns, so it names the state's month during loading and
    // after a failure too.
    title_->setText(state_->monthTitle());
    // Loading is tested before the error, so a retry shows the spinner even if the state still
    // holds the previous message.
    if (state_->loading()) {
        stack_->setCurrentIndex(0);
        return;
    }
    if (!state_->error().isEmpty()) {
        errorText_->setText(state_->error());
        indexDetails_->setVisible(FirestoreIndexDebug::isIndexError(state_->failure()));
        stack_->setCurrentIndex(1);
        return;
    }
    // The old month is cleared only once a new one can be shown; while loading or after a failure
    // it stays on its hidden page.
    clearLayout(monthHost_);
    const QMap<int, std::vector<TransactionImmobiliere>> days = state_->byDay();
    auto* cells = new QWidget;
    cells->setObjectName(QStringLiteral("immoCalendrierDays"));
    auto* flow = new FlowLayout(cells, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The cells start at day 1 with no fillers before it, so a column does not stand for a
    // weekday. A day missing from the map yields an empty list, and with it a cell showing only
    // its number.
    for (int day = 1; day <= state_->daysInMonth(); ++day) {
        const std::vector<TransactionImmobiliere> list = days.value(day);
        flow->addWidget(new IcpDayCell(day, int(list.size()), ImmoCalendrierState::dayTone(list), state_->isToday(day),
                                       [this, day] { showDaySheet(day); }));
    }
    monthHost_->addWidget(cells);
    QLabel* heading = HeadingKit::label(QStringLiteral("Liste du mois"), ImmobilierTheme::title(16));
    heading->setObjectName(QStringLiteral("immoCalendrierListHeading"));
    monthHost_->addSpacing(8);
    monthHost_->addWidget(heading);
    if (state_->transactions().empty()) {
        QLabel* none = HeadingKit::label(QStringLiteral("Aucune échéance ce mois."), ImmobilierTheme::subtitle(14));
        none->setObjectName(QStringLiteral("immoCalendrierEmpty"));
        monthHost_->addWidget(none);
    } else {
        for (const TransactionImmobiliere& t : state_->transactions()) monthHost_->addWidget(tile(t, nullptr));
    }
    monthHost_->addStretch(1);
    stack_->setCurrentIndex(2);
}

// Builds the card of one due date, for the month's list with a null sheet and for the day sheet
// with that sheet. Nothing here keeps a reference to t, so the caller's list may go once the card
// is made.
QWidget* ImmoCalendrierPage::tile(const TransactionImmobiliere& t, QWidget* sheet) {
    const QColor colour = icpToneColour(ImmoCalendrierState::toneOf(t.statut));
    Card* card = ImmobilierTheme::card(Theme::alpha(colour, 0.2));
    card->setObjectName(QStringLiteral("immoCalendrierTile_") + t.id);
    card->setTappable(true);
    QPointer<QWidget> sheetPtr(sheet);
    connect(card, &Card::tapped, this, [this, sheetPtr] {
        // The sheet is closed before the payments page is pushed. The QPointer turns null if the
        // sheet is gone, and the cast of null gives null, so a tile of the month's list goes
        // straight on.
        if (auto* s = qobject_cast<ModalOverlay*>(sheetPtr.data())) s->close();
        openPayments();
    });
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Card::shadowMargins() + QMargins(12, 10, 12, 10));
    row->setSpacing(10);
    row->addWidget(Icons::label(QStringLiteral("event"), colour, 22, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The name comes from a loosely typed map; a missing or non-text value leaves the part after
    // the dash empty.
    const docdb::Value nom = t.bien.value(BienImmobilierKeys::nom);
    QLabel* first = HeadingKit::label(t.typeLabel() + QStringLiteral(" — ") + (nom.isString() ? nom.toString() : QString()),
                                      ImmobilierTheme::title(14), card);
    first->setWordWrap(true);
    texts->addWidget(first);
    // Converted to local time, which can move the day: 23:30 UTC on the 4th reads as the 5th where
    // clocks are an hour ahead.
    texts->addWidget(HeadingKit::label(t.datePrevue.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")), ImmobilierTheme::subtitle(12), card));
    row->addLayout(texts, 1);
    QLabel* amount = HeadingKit::label(Money::moneyFormat(docdb::Value(t.montant), state_->shop().devise), ImmobilierTheme::title(14), card);
    Theme::setTextColor(amount, Theme::brand);
    row->addWidget(amount);
    return card;
}

BottomSheet* ImmoCalendrierPage::showDaySheet(int day) {
    const std::vector<TransactionImmobiliere> list = state_->byDay().value(day);
    // Also covers a day outside the month, for which the map has no entry. Callers must expect
    // null.
    if (list.empty()) return nullptr;
    auto* sheet = new BottomSheet(this, 0.7, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("immoCalendrierDaySheet"));
    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    const QDate date(state_->month().year(), state_->month().month(), day);
    // The date is written in the application's language, which may differ from the system's.
    QLabel* title = HeadingKit::label(QLocale(AppTranslations::locale()).toString(date, QStringLiteral("dd MMMM yyyy")),
                                      ImmobilierTheme::title(17));
    title->setObjectName(QStringLiteral("immoCalendrierDayTitle"));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 8, 16, 16);
    bl->setSpacing(8);
    bl->addWidget(title);
    for (const TransactionImmobiliere& t : list) bl->addWidget(tile(t, sheet));
    auto* all = new QPushButton(QStringLiteral("Voir les paiements"));
    all->setObjectName(QStringLiteral("immoCalendrierVoirPaiements"));
    Theme::setLook(all, "outlined");
    all->setCursor(Qt::PointingHandCursor);
    // The click is connected with the page as context, so the sheet is held weakly and tested
    // before it is closed.
    QPointer<BottomSheet> guard(sheet);
    connect(all, &QPushButton::clicked, this, [this, guard] {
        if (guard) guard->close();
        openPayments();
    });
    bl->addWidget(all);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    Theme::setLook(scroll, "clear");
    scroll->setWidget(body);
    l->addWidget(scroll, 1);
    // Opened only when its content is in place, as the sheet is asked to fit that content.
    sheet->open();
    return sheet;
}

// Passes the shop alone; the tapped due date is not handed on, so a tile and the sheet's button
// open the same page.
void ImmoCalendrierPage::openPayments() { nav_.pushPage(ImmoTransactionsPageArgs{state_->shop()}); }
