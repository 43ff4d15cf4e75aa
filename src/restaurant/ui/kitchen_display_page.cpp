/*
 * Draws the kitchen's tickets as one column per status, under a bar, a warning line and a strip of
 * station chips. The constructor builds the fixed frame, connects the state's changed() to
 * rebuild() and opens the state. rebuild() then makes the chips and columns anew through column()
 * and card(), unless its signature shows nothing to redraw. Clicks on chips and tickets only call
 * state_, and the widgets follow when it reports a change. fitColumns() sets the column widths
 * after a rebuild and on each resize.
 */
#include "restaurant/ui/kitchen_display_page.h"

#include "docdb/json.h"
#include "foundation/navigator.h"
#include "foundation/app_translations.h"
#include "restaurant/kitchen_ticket_keys.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "ui/page_back.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace KT = KitchenTicketKeys;

struct ColumnLook {
    const char* titleKey;
    const char* tone;  // the look word of its colour
};

// A status that is neither pending nor preparing gets the done look, so a new status would need
// its own branch here.
ColumnLook lookOf(const QString& status) {
    if (status == KT::Status::pending) return {"kitchen_display_col_pending", "pending"};
    if (status == KT::Status::preparing) return {"kitchen_display_col_preparing", "preparing"};
    return {"kitchen_display_col_done", "done"};
}

QLabel* text(const QString& t, const char* look, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    // Names and notes from tickets are shown as typed: "<b>" stays those three characters instead
    // of being read as markup.
    l->setTextFormat(Qt::PlainText);
    // Wrapping is the default for these labels; the small badges switch it off again.
    l->setWordWrap(true);
    Theme::setLook(l, look);
    return l;
}

QLabel* ink(const QString& t, int size, int weight, QWidget* parent) {
    QLabel* l = text(t, "kitchenInk", parent);
    l->setFont(Theme::font(size, weight));
    return l;
}

// A column keeps its width on a phone, where the three scroll side by side.
constexpr int kPhoneColumnWidth = 260;

}  // namespace

// The state is created as a child of the page and is deleted with it.
KitchenDisplayPage::KitchenDisplayPage(Navigator& nav, KitchenDisplaySources sources, QWidget* parent)
    : QWidget(parent), state_(new KitchenDisplayPageState(std::move(sources), this)) {
    setObjectName(QStringLiteral("kitchenDisplayPage"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(this, "kitchenPage");
    const Theme::Tokens& tk = Theme::tokens();
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("kitchenBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(bar, "kitchenBar");
    bar->setMinimumHeight(tk.controls.navBar + tk.spacing.l);
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(tk.spacing.m, tk.spacing.s, tk.spacing.m, tk.spacing.s);
    QToolButton* back = PageBack::button(Theme::onBrand, bar);
    // nav is captured by reference, so it must outlive the page.
    connect(back, &QToolButton::clicked, this, [&nav] { nav.back(); });
    bl->addWidget(back);
    QLabel* title = ink(AppTranslations::tr(QStringLiteral("kitchen_display_title")), tk.type.title, 800, bar);
    title->setObjectName(QStringLiteral("kitchenTitle"));
    // On a phone the title takes two lines rather than pushing the bar past the window.
    title->setWordWrap(true);
    // The stretch gives the title the spare width, which keeps the button and the indicator at the
    // far end.
    bl->addWidget(title, 1);
    clear_ = new QPushButton(AppTranslations::tr(QStringLiteral("kitchen_display_clear_done")), bar);
    clear_->setObjectName(QStringLiteral("kitchenClearDone"));
    clear_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(clear_, "kitchenClear");
    connect(clear_, &QPushButton::clicked, this, [this] { state_->clearDone(); });
    bl->addWidget(clear_);
    // The connectivity indicator in the bar's own row: pinned over the page's corner instead,
    // it would sit on the clear button.
    bl->addWidget(new OfflineWifiAppBarButton(bar), 0, Qt::AlignVCenter);
    l->addWidget(bar);

    unreadable_ = text(AppTranslations::tr(QStringLiteral("kitchen_display_state_unreadable")), "kitchenWarning", this);
    unreadable_->setObjectName(QStringLiteral("kitchenStateUnreadable"));
    l->addWidget(unreadable_);

    chipsArea_ = new QScrollArea(this);
    chipsArea_->setObjectName(QStringLiteral("kitchenStationChips"));
    Theme::setLook(chipsArea_, "strip");
    chipsArea_->setFrameShape(QFrame::NoFrame);
    chipsArea_->setWidgetResizable(true);
    chipsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    auto* chipsBody = new QWidget();
    Theme::setLook(chipsBody, "clear");
    chips_ = new QHBoxLayout(chipsBody);
    chips_->setContentsMargins(tk.spacing.xxl, tk.spacing.m, tk.spacing.xxl, tk.spacing.xs);
    chips_->setSpacing(tk.spacing.m);
    chipsArea_->setWidget(chipsBody);
    // The chip's height plus the strip's top and bottom margins, plus room for the horizontal
    // scroll bar. Without that last part the bar would cut into the chips, as vertical scrolling
    // is off.
    chipsArea_->setFixedHeight(tk.controls.chip + tk.spacing.m + tk.spacing.xs + tk.controls.scrollBar);
    l->addWidget(chipsArea_);

    columnsArea_ = new QScrollArea(this);
    columnsArea_->setObjectName(QStringLiteral("kitchenColumns"));
    Theme::setLook(columnsArea_, "clear");
    columnsArea_->setFrameShape(QFrame::NoFrame);
    columnsArea_->setWidgetResizable(true);
    columnsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnsBody_ = new QWidget();
    Theme::setLook(columnsBody_, "clear");
    columns_ = new QHBoxLayout(columnsBody_);
    columns_->setContentsMargins(tk.spacing.l, tk.spacing.m, tk.spacing.l, tk.spacing.m);
    columns_->setSpacing(tk.spacing.l);
    columnsArea_->setWidget(columnsBody_);
    // The only stretched row of the page: the columns take all the height the other rows leave.
    l->addWidget(columnsArea_, 1);

    QLabel* hint = text(AppTranslations::tr(QStringLiteral("kitchen_display_tap_advance")), "kitchenFaded", this);
    hint->setObjectName(QStringLiteral("kitchenHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setContentsMargins(tk.spacing.xxl, tk.spacing.xs, tk.spacing.xxl, tk.spacing.m);
    l->addWidget(hint);

    // Connected before open(), so that a change reported while opening already reaches rebuild().
    connect(state_, &KitchenDisplayPageState::changed, this, &KitchenDisplayPage::rebuild);
    state_->open();
}

KitchenDisplayPage::~KitchenDisplayPage() = default;

void KitchenDisplayPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width band can change with any resize, so the columns are fitted each time.
    fitColumns();
}

void KitchenDisplayPage::fitColumns() {
    // The comparison relies on the bands being ordered by width, with phone at the narrow end.
    const bool narrow = Theme::bandFor(width()) <= Theme::Band::phone;
    for (int i = 0; i < columns_->count(); ++i)
        if (QWidget* c = columns_->itemAt(i)->widget()) {
            // Sets both minimum and maximum to 260. Three columns then need 780 before gaps and
            // margins, which is what makes the area scroll on a phone.
            if (narrow) c->setFixedWidth(kPhoneColumnWidth);
            else {
                // Undoes both halves of setFixedWidth(): with either limit left in place, a window
                // widened from phone size would keep a column bound to 260.
                c->setMinimumWidth(0);
                c->setMaximumWidth(QWIDGETSIZE_MAX);
            }
        }
    // In a wide window the columns share the width through their stretch, so no bar is wanted.
    columnsArea_->setHorizontalScrollBarPolicy(narrow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void KitchenDisplayPage::rebuild() {
    // Asked anew at every build: a right taken away shows at the next refresh.
    const bool manage = state_->canManageTickets();
    // Shown only to those who may manage tickets, and only while a done ticket is there to clear.
    clear_->setVisible(manage && !state_->byStatus(KT::Status::done).empty());
    // Set before the signature test below, because the unreadable state is not part of the
    // signature and a change in it alone would otherwise not show.
    unreadable_->setVisible(state_->stateUnreadable());

    docdb::Array shownTickets;
    for (const docdb::Map& t : state_->tickets()) shownTickets.push_back(docdb::Value(t));
    // A text form of the tickets, the chosen station (null for all), the right and the language.
    // Anything else that column() or card() comes to depend on must be added here, or a change in
    // it would not be drawn.
    const QByteArray signature = docdb::json::write(docdb::Value(docdb::Map{
        {QStringLiteral("t"), shownTickets},
        {QStringLiteral("s"), state_->selectedStation() ? docdb::Value(*state_->selectedStation()) : docdb::Value()},
        {QStringLiteral("m"), manage},
        {QStringLiteral("l"), AppTranslations::locale()}}));
    // An unchanged signature leaves the widgets alone, so a refresh without news does not reset a
    // column's scroll position.
    if (signature == shown_) return;
    shown_ = signature;

    clearLayout(chips_);
    chipsArea_->setVisible(state_->showStationChips());
    if (state_->showStationChips()) {
        // An id of none stands for all stations. It is captured by value because the click comes
        // long after this lambda has returned.
        const auto addChip = [this](const QString& label, bool picked, std::optional<QString> id) {
            auto* chip = new QPushButton(label);
            chip->setObjectName(QStringLiteral("kitchenStationChip"));
            chip->setCursor(Qt::PointingHandCursor);
            Theme::setLook(chip, picked ? "kitchenChip picked" : "kitchenChip");
            connect(chip, &QPushButton::clicked, this, [this, id] { state_->selectStation(id); });
            chips_->addWidget(chip);
        };
        addChip(AppTranslations::tr(QStringLiteral("all")), !state_->selectedStation(), std::nullopt);
        // With no station selected the optional equals no id, so only the "all" chip is picked.
        for (const PrinterStation& s : state_->stations())
            addChip(s.displayName(), state_->selectedStation() == s.id, s.id);
        // Takes the spare width, so a few chips stay together at the start of the strip.
        chips_->addStretch(1);
    }

    // Emptied first, or the new columns would be added beside the old ones.
    clearLayout(columns_);
    for (const QString& status : KitchenDisplayPageState::statuses()) columns_->addWidget(column(status, manage), 1);
    // The new columns have no width limits yet, and no resize event need follow to set them.
    fitColumns();
}

// Returns a widget without a parent; adding it to the columns layout gives it one. The right is
// passed in, so all cards of one rebuild follow the same answer.
QWidget* KitchenDisplayPage::column(const QString& status, bool manage) {
    const Theme::Tokens& tk = Theme::tokens();
    const ColumnLook look = lookOf(status);
    const std::vector<docdb::Map> tickets = state_->byStatus(status);
    auto* col = new QWidget();
    col->setObjectName(QStringLiteral("kitchenColumn_") + status);
    col->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(col, "kitchenColumn");
    auto* cl = new QVBoxLayout(col);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);

    auto* head = new QWidget(col);
    head->setAttribute(Qt::WA_StyledBackground);
    // The look is put together at run time, "kitchenHead pending" for instance. A style sheet does
    // not react to a changed property by itself, hence the repolish.
    head->setProperty("look", QStringLiteral("kitchenHead %1").arg(QString::fromLatin1(look.tone)));
    Theme::repolish(head);
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(tk.spacing.l, tk.spacing.base, tk.spacing.l, tk.spacing.base);
    QLabel* title = ink(AppTranslations::tr(QString::fromLatin1(look.titleKey)), tk.type.large, 800, head);
    title->setObjectName(QStringLiteral("kitchenColumnTitle"));
    hl->addWidget(title, 1);
    QLabel* count = text(QString::number(tickets.size()), "kitchenCount", head);
    count->setObjectName(QStringLiteral("kitchenColumnCount"));
    // The number must stay on one line; the minimum size below still lets the badge grow for
    // longer counts.
    count->setWordWrap(false);
    count->setAlignment(Qt::AlignCenter);
    count->setMinimumSize(tk.controls.countBadge, tk.controls.countBadge);
    hl->addWidget(count);
    cl->addWidget(head);

    // An empty column ends here with a centred text and no scroll area.
    if (tickets.empty()) {
        QLabel* empty = text(AppTranslations::tr(QStringLiteral("kitchen_display_empty_column")), "kitchenEmpty", col);
        empty->setObjectName(QStringLiteral("kitchenEmptyColumn"));
        empty->setAlignment(Qt::AlignCenter);
        cl->addWidget(empty, 1);
        return col;
    }
    auto* scroll = new QScrollArea(col);
    Theme::setLook(scroll, "clear");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Each column scrolls up and down on its own. With no sideways scrolling, long texts wrap to
    // the column's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    Theme::setLook(body, "clear");
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(tk.spacing.m, tk.spacing.m, tk.spacing.m, tk.spacing.m);
    bl->setSpacing(tk.spacing.m);
    for (const docdb::Map& t : tickets) bl->addWidget(card(t, status, manage, body));
    // Takes the height left over, so a few cards stay at the top instead of spreading out.
    bl->addStretch(1);
    scroll->setWidget(body);
    cl->addWidget(scroll, 1);
    return col;
}

// The status and the right decide what the card offers: with the right, a done card gets a close
// button and any other card a tap that advances it. Without the right it only displays.
QWidget* KitchenDisplayPage::card(const docdb::Map& ticket, const QString& status, bool manage, QWidget* parent) {
    const Theme::Tokens& tk = Theme::tokens();
    const KitchenTicketView v = state_->viewOf(ticket);
    auto* c = new QWidget(parent);
    c->setObjectName(QStringLiteral("kitchenTicket"));
    c->setProperty("ticketId", v.id);
    c->setAttribute(Qt::WA_StyledBackground);
    c->setProperty("look", QStringLiteral("kitchenTicket %1").arg(QString::fromLatin1(lookOf(status).tone)));
    Theme::repolish(c);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(tk.spacing.l, tk.spacing.base, tk.spacing.l, tk.spacing.base);
    l->setSpacing(tk.spacing.xs);

    auto* head = new QHBoxLayout();
    QLabel* heading = ink(v.heading, tk.type.headline, 800, c);
    heading->setObjectName(QStringLiteral("kitchenTicketHeading"));
    head->addWidget(heading, 1);
    if (!v.course.isEmpty()) {
        QLabel* course = text(AppTranslations::trParams(QStringLiteral("kitchen_display_course"), {{QStringLiteral("course"), v.course}}),
                              "kitchenCourse", c);
        course->setWordWrap(false);
        head->addWidget(course, 0, Qt::AlignVCenter);
    }
    const bool done = status == KT::Status::done;
    if (done && manage) {
        auto* close = new QToolButton(c);
        close->setObjectName(QStringLiteral("kitchenDismiss"));
        close->setToolTip(AppTranslations::tr(QStringLiteral("kitchen_display_dismiss")));
        close->setIcon(Icons::icon(QStringLiteral("close"), Theme::onBrand, 20));
        close->setCursor(Qt::PointingHandCursor);
        Theme::setLook(close, "kitchenDismiss");
        // The ticket is captured as a copy: the parameter refers to an entry of column()'s local
        // list, which is gone by the time of the click.
        connect(close, &QToolButton::clicked, this, [this, ticket] { state_->dismiss(ticket); });
        head->addWidget(close, 0, Qt::AlignTop);
    }
    l->addLayout(head);
    if (!v.table.isEmpty())
        l->addWidget(ink(v.table, tk.type.control, 700, c));
    if (!v.serveur.isEmpty()) l->addWidget(text(v.serveur, "kitchenFaded", c));
    for (const KitchenTicketView::Line& line : v.lines) {
        // Quantity "2" and name "Soupe" read "2 × Soupe"; the note and the station follow on their
        // own lines when they are not empty.
        l->addWidget(ink(line.quantity + QStringLiteral(" × ") + line.name, tk.type.body, 600, c));
        if (!line.note.isEmpty()) l->addWidget(text(line.note, "kitchenNote", c));
        if (!line.station.isEmpty()) l->addWidget(text(line.station, "kitchenFaded", c));
    }
    // Pending and preparing cards move on with a tap, for those who may.
    if (!done && manage) {
        c->setCursor(Qt::PointingHandCursor);
        // The whole card is the tap target. It never holds the close button as well, since that
        // one needs a done ticket. The ticket is copied here for the same reason as there.
        DebouncedTap::wrap(c, [this, ticket] { state_->advance(ticket); });
    }
    return c;
}
