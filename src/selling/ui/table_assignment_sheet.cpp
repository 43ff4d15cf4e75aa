/*
 * Walks the user through choosing a table, a server and an optional customer for a restaurant
 * order, one step at a time in a bottom sheet. The choices and the current step live in the shared
 * TableAssignmentState: clicks go to it, and its changed signal makes rebuild() throw away the
 * drawn step and draw the current one. The footer buttons and the customer search field are kept
 * across redraws. show() opens the sheet, waits for finished, and asks the state for the result.
 */
#include "selling/ui/table_assignment_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "orders/ui/user_search_field.h"
#include "selling/table_assignment_state.h"
#include "ui/bottom_sheet.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Border of a reserved table's card; a card that is both reserved and chosen takes the brand
// colour instead.
const QColor kAmberBorder{0xFF, 0xB3, 0x00};

QLabel* notice(const QString& key, const QString& hintKey = {}) {
    auto* l = new QLabel(T(key) + (hintKey.isEmpty() ? QString() : QStringLiteral("\n") + T(hintKey)));
    l->setObjectName(QStringLiteral("assignmentNotice"));
    // The untranslated key is kept as a property, so a notice can be told apart whatever language
    // its text is in.
    l->setProperty("key", key);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    Theme::setLook(l, "emptyNotice");
    return l;
}

// A card takes its section's colour from the floor plan's palette: computed per card, so its own sheet.
QString cardSheet(const QColor& color, bool chosen, bool reserved, int radius) {
    // Chosen wins over reserved, and reserved over the section's own colour. A chosen reserved
    // table is thus drawn in brand colours with a 3 px border, while an unchosen reserved one
    // keeps a faint section fill and gets a 2 px amber border. The fill is written with its alpha,
    // so the 0.08 tint reaches the style sheet.
    const QColor fill = chosen ? Theme::brand : Theme::alpha(color, 0.08);
    const QColor text = chosen ? Theme::onBrand : color;
    const QColor border = chosen ? Theme::brand : reserved ? kAmberBorder : Theme::alpha(color, 0.35);
    return Theme::sheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %4; border-radius: %5px;"
                                       " font-size: @t.body; font-weight: @w.bold; padding: @sp.s; }"))
        .arg(fill.name(QColor::HexArgb), text.name(), QString::number(chosen ? 3 : 2), border.name(), QString::number(radius));
}

}  // namespace

// state must not be null, since it is dereferenced at once. hold_ is declared before state_ in the
// class and so is initialised first; swapping the two members would bind state_ through an empty
// pointer. The footer is built here once, and rebuild() places the step's content above it.
TableAssignmentSheet::TableAssignmentSheet(std::shared_ptr<TableAssignmentState> state, bool mobile, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), hold_(std::move(state)), state_(*hold_), mobile_(mobile), toasts_(toasts) {
    setObjectName(QStringLiteral("tableAssignmentSheet"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(20, 16, 20, 16);
    layout_->setSpacing(12);
    auto* footer = new QHBoxLayout;
    back_ = new QPushButton(QStringLiteral("<"));
    back_->setObjectName(QStringLiteral("assignmentBack"));
    next_ = new QPushButton;
    next_->setObjectName(QStringLiteral("assignmentNext"));
    cancel_ = new QPushButton(T(QStringLiteral("cancel")));
    cancel_->setObjectName(QStringLiteral("assignmentCancel"));
    for (QPushButton* b : {back_, next_, cancel_}) {
        b->setMinimumHeight(46);
        b->setCursor(Qt::PointingHandCursor);
    }
    back_->setFixedWidth(56);
    Theme::setLook(back_, "pale rounder titleText heavy");
    Theme::setLook(next_, "solid rounder largeText heavy wide");
    Theme::setTone(next_, Theme::Tone::brand);
    Theme::setLook(cancel_, "still rounder");
    Theme::setTone(cancel_, Theme::Tone::error);
    footer->addWidget(back_);
    footer->addWidget(cancel_);
    footer->addStretch(1);
    footer->addWidget(next_);
    connect(back_, &QPushButton::clicked, this, [this] { state_.back(); });
    // When next() answers true the choices are complete and the sheet ends with finished(false).
    // Otherwise the sheet stays open, and a new step is drawn when the state reports a change.
    connect(next_, &QPushButton::clicked, this, [this] {
        if (state_.next()) emit finished(false);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { emit finished(true); });
    layout_->addStretch(1);
    layout_->addLayout(footer);
    // The first drawing is called directly, as the state need not have changed yet. With this
    // widget as receiver, the connection ends with the widget even if the state lives on.
    connect(&state_, &TableAssignmentState::changed, this, &TableAssignmentSheet::rebuild);
    rebuild();
}

// The search covers the current content_ alone, so cards of a replaced step that still await
// deletion are not returned. The list is empty while no content has been built, and pointers from
// it go stale after the next rebuild().
QList<QPushButton*> TableAssignmentSheet::cards() const {
    return content_ ? content_->findChildren<QPushButton*>(QStringLiteral("assignmentCard")) : QList<QPushButton*>();
}

// Replaces the whole step instead of updating it, so widgets inside content_ must not be kept from
// one change to the next. The customer field is the exception and is moved out first.
void TableAssignmentSheet::rebuild() {
    // The field is a child of the old content once it has been shown. Taking it back under this
    // widget saves it, and the text typed in it, from being deleted with that content.
    if (clientSearch_) {
        clientSearch_->hide();
        clientSearch_->setParent(this);
    }
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        // A redraw can start from a click on one of these cards, so deleting them at once would
        // destroy the button while its signal is still running. They are hidden now and deleted
        // from the event loop.
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto* l = new QVBoxLayout(content_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(header());
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    Theme::setLook(scroll, "clear");
    switch (state_.current()) {
    case TableAssignmentState::Kind::table: scroll->setWidget(tableStep()); break;
    case TableAssignmentState::Kind::server: scroll->setWidget(serverStep()); break;
    case TableAssignmentState::Kind::client: scroll->setWidget(clientStep()); break;
    }
    l->addWidget(scroll, 1);
    // Index 0 puts the new content above the stretch and the footer, where the old one was; the
    // layout also makes this widget its parent.
    layout_->insertWidget(0, content_, 1);
    // The first step has nothing to go back to.
    back_->setVisible(state_.step() > 0);
    next_->setText(T(state_.nextKey()));
}

// Draws the progress markers and the titles from the state's step. With three steps and step() at
// 1, the first marker is a check, the second shows 2 and looks reached, and the third shows 3 and
// looks plain; the line after the first is reached, the line after the second is not.
QWidget* TableAssignmentSheet::header() {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* markers = new QHBoxLayout;
    const QStringList labels = state_.stepLabels();
    for (int i = 0; i < labels.size(); ++i) {
        const bool passed = i < state_.step(), current = i == state_.step();
        const bool reached = passed || current;
        auto* dot = new QLabel(passed ? Icons::glyph(QStringLiteral("check")) : QString::number(i + 1));
        dot->setFixedSize(28, 28);
        dot->setAlignment(Qt::AlignCenter);
        // The check is a glyph of the icon font, so a passed marker needs that font; the numbers
        // use the text font.
        QFont f = passed ? QFont(Theme::iconFamily()) : Theme::font(13, 800);
        f.setPixelSize(passed ? 16 : 13);
        dot->setFont(f);
        Theme::setLook(dot, reached ? "stepDot reached" : "stepDot");
        auto* label = new QLabel(T(labels[i]));
        Theme::setText(label, Theme::tokens().type.caption, 700, reached ? Theme::Tone::brand : Theme::Tone::greyLight);
        markers->addWidget(dot);
        if (!mobile_) markers->addWidget(label);
        if (i + 1 < labels.size()) {
            auto* bar = new QFrame;
            bar->setFixedHeight(3);
            bar->setMinimumWidth(20);
            Theme::setLook(bar, passed ? "stepLine reached" : "stepLine");
            markers->addWidget(bar, 1);
        }
    }
    l->addLayout(markers);
    auto* title = new QLabel(T(state_.titleKey()));
    title->setObjectName(QStringLiteral("assignmentTitle"));
    title->setFont(Theme::font(20, 800));
    auto* subtitle = new QLabel(T(state_.subtitleKey()));
    Theme::setLook(subtitle, "subtitle");
    l->addSpacing(8);
    l->addWidget(title);
    l->addWidget(subtitle);
    return box;
}

// Shows one notice or a spinner for a plan that failed, is not read yet or has no sections, then
// draws the sections of the plan if there is one. The two parts are separate, so a plan still held
// while floorPlanFailed() is true appears below the error notice.
QWidget* TableAssignmentSheet::tableStep() {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    const auto& plan = state_.floorPlan();
    if (state_.floorPlanFailed()) {
        l->addWidget(notice(QStringLiteral("error"), QStringLiteral("floor_plan_not_read")));
    } else if (!plan) {
        l->addWidget(new Spinner(28, 3, Theme::brand), 0, Qt::AlignCenter);
    } else if (plan->sections.empty()) {
        l->addWidget(notice(QStringLiteral("add_section"), QStringLiteral("sections_tables_created_in_settings")));
    }
    if (plan) {
        for (int s = 0; s < int(plan->sections.size()); ++s) {
            const Section& section = plan->sections[size_t(s)];
            auto* name = new QLabel(section.nom);
            name->setFont(Theme::font(15, 800));
            l->addWidget(name);
            const QList<TableSection> tables = plan->tablesBySectionId.value(section.id);
            if (tables.isEmpty()) {
                l->addWidget(notice(QStringLiteral("no_table_in_section")));
                // An empty section keeps its name and notice but gets no grid.
                continue;
            }
            // The colour follows the section's position in the plan, and sections without tables
            // count too, so a section keeps its colour when another one gains or loses its last
            // table.
            const QColor color = QColor::fromRgba(RestaurantFloor::paletteColor(s));
            const bool bar = RestaurantFloor::isBarSection(section.nom);
            auto* holder = new QWidget;
            // Bar tables flow freely as round cards, other tables sit in a grid of equal columns.
            // The casts to QGridLayout below hold because they are made just when bar is false.
            QLayout* grid = bar ? static_cast<QLayout*>(new FlowLayout(holder, 12, 12)) : static_cast<QLayout*>(new QGridLayout(holder));
            grid->setContentsMargins(0, 0, 0, 0);
            const int columns = mobile_ ? 2 : 5;
            if (!bar)
                for (int c = 0; c < columns; ++c) static_cast<QGridLayout*>(grid)->setColumnStretch(c, 1);
            for (int i = 0; i < tables.size(); ++i) {
                const TableSection& t = tables[i];
                const bool reserved = plan->reservedIds.contains(t.id);
                const bool chosen = state_.table() && state_.table()->id == t.id;
                auto* card = new QPushButton(t.nom + QLatin1Char('\n') + T(reserved ? QStringLiteral("reserved_badge") : QStringLiteral("table_available")));
                card->setObjectName(QStringLiteral("assignmentCard"));
                card->setProperty("name", t.nom);
                card->setProperty("round", bar);
                card->setProperty("reserved", reserved);
                card->setCursor(Qt::PointingHandCursor);
                if (bar) card->setFixedSize(80, 80);
                else card->setMinimumHeight(76);
                // Half of the fixed 80 px side gives the bar card its round shape.
                card->setStyleSheet(cardSheet(color, chosen, reserved, bar ? 40 : 14));
                // The tag is a plain child of the card, outside any layout, so it has to be sized
                // and placed by hand. Reserved is a mark here, not a lock: the card's click is
                // connected like that of a free table.
                if (reserved) {
                    auto* tag = new QLabel(T(QStringLiteral("reserved_badge")), card);
                    Theme::setLook(tag, "amberTag");
                    tag->adjustSize();
                    tag->move(bar ? 20 : 6, 4);
                }
                // The click comes after this method has returned, when the list that t refers to
                // is gone, so the lambda carries its own copy.
                const TableSection picked = t;
                connect(card, &QPushButton::clicked, this, [this, picked] { state_.pickTable(picked); });
                // In a grid of 5 columns the table at index 7 lands in row 1, column 2; with the 2
                // columns of mobile it lands in row 3, column 1.
                if (bar) grid->addWidget(card);
                else static_cast<QGridLayout*>(grid)->addWidget(card, i / columns, i % columns);
            }
            l->addWidget(holder);
        }
    }
    l->addStretch(1);
    return box;
}

void TableAssignmentSheet::readServers() {
    // Read again each time the step is drawn; a failed read keeps the progress indicator.
    QPointer<TableAssignmentSheet> self(this);
    // The lambda captures nothing on purpose of lifetime: it is destroyed when readServers()
    // returns, while its coroutine may still be waiting. What the coroutine uses comes in as
    // parameters, which live in its own frame.
    auto read = [](QPointer<TableAssignmentSheet> self, docdb::Database db, QString shop) -> QCoro::Task<void> {
        auto servers = RestaurantFloor::servers(std::move(db), shop);
        std::optional<QList<Utilisateur>> found = co_await servers;
        // The sheet may have been closed during the read, so self is tested before state_ is
        // touched. An empty optional means the read gave no list, and the servers already in the
        // state are then left alone.
        if (self && found) self->state_.setServers(std::move(found));
    };
    runInBackground(read(self, state_.db(), state_.boutiqueId()), logBackgroundFailure(QStringLiteral("selling.servers")));
}

QWidget* TableAssignmentSheet::serverStep() {
    // Redrawing the same step, for instance after a server is picked, does not start another read.
    // The step is noted before the read begins, so a redraw caused by the list's arrival finds it
    // noted and cannot set off an endless chain of reads.
    if (serversReadFor_ != state_.step()) {
        serversReadFor_ = state_.step();
        readServers();
    }
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    const auto& servers = state_.servers();
    // No list yet and an empty list are different cases: the first shows the spinner, the second
    // tells the user that there are no servers.
    if (!servers) {
        l->addWidget(new Spinner(28, 3, Theme::brand), 0, Qt::AlignCenter);
    } else if (servers->isEmpty()) {
        l->addWidget(notice(QStringLiteral("no_server_available"), QStringLiteral("add_servers_from_settings")));
    } else {
        auto* grid = new QGridLayout;
        const int columns = mobile_ ? 2 : 4;
        for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
        for (int i = 0; i < servers->size(); ++i) {
            const Utilisateur& u = (*servers)[i];
            const bool chosen = state_.server() && state_.server()->id == u.id;
            // The colour comes from the server's place in the list, so it can change when the list
            // does.
            const QColor color = QColor::fromRgba(RestaurantFloor::paletteColor(i));
            auto* card = new QPushButton(RestaurantFloor::serverInitial(u.nom) + QStringLiteral("\n") + u.nom.trimmed() +
                                         QStringLiteral("\nServeur"));
            card->setObjectName(QStringLiteral("assignmentCard"));
            card->setProperty("name", u.nom);
            card->setProperty("initial", RestaurantFloor::serverInitial(u.nom));
            card->setMinimumHeight(110);
            card->setCursor(Qt::PointingHandCursor);
            card->setStyleSheet(cardSheet(color, chosen, false, 14));
            // A copy for the click, since u refers into the state's list, which a later read may
            // replace.
            const Utilisateur picked = u;
            connect(card, &QPushButton::clicked, this, [this, picked] { state_.pickServer(picked); });
            // With 4 columns the server at index 5 goes to row 1, column 1.
            grid->addWidget(card, i / columns, i % columns);
        }
        l->addLayout(grid);
    }
    l->addStretch(1);
    return box;
}

QWidget* TableAssignmentSheet::clientStep() {
    // Forgets the earlier read, so stepping back from here to the servers reads their list afresh.
    serversReadFor_ = -1;
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(20, 20, 20, 20);
    l->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->addWidget(Icons::label(QStringLiteral("person"), Theme::brand, 22));
    auto* h = new QLabel(T(QStringLiteral("search_client")));
    h->setFont(Theme::font(16, 800));
    heading->addWidget(h, 1);
    l->addLayout(heading);
    auto* info = new QLabel(T(QStringLiteral("client_association_optional")));
    info->setWordWrap(true);
    Theme::setLook(info, "hintBox");
    // Created on the first visit and reused afterwards, so the signal is connected once and a
    // customer choice is not reported twice.
    if (!clientSearch_) {
        // Cargo shops may enter the recipient here.
        clientSearch_ = new UserSearchField(state_.session(), state_.boutique(), state_.db(), state_.guard(), true, toasts_, state_.country(), this);
        // The optional is passed on as it is, so clearing the field also clears the customer held
        // by the state.
        connect(clientSearch_, &UserSearchField::clientChanged, this,
                [this](const std::optional<Customer>& c) { state_.pickClient(c); });
    }
    l->addWidget(clientSearch_);
    // rebuild() hid the field explicitly, and Qt keeps such a widget hidden even when its new
    // parent is shown, so it has to be shown again here.
    clientSearch_->show();
    l->addWidget(info);
    // The box appears just when a customer is set; the step can be finished without one.
    if (const auto& c = state_.client()) {
        auto* chosen = new QLabel(T(QStringLiteral("client_selected")) + QStringLiteral("\n") + c->nom);
        Theme::setLook(chosen, "pickedBox");
        l->addWidget(chosen);
    }
    l->addStretch(1);
    return box;
}

// state is taken by value, so this coroutine's frame keeps it alive for the last line even after
// the sheet and its view are gone.
QCoro::Task<RestaurantAssignment> TableAssignmentSheet::show(QWidget* host, std::shared_ptr<TableAssignmentState> state, bool mobile,
                                                             ToastCenter& toasts) {
    auto* sheet = new BottomSheet(host, mobile ? 0.85 : 1.0, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("assignmentOverlay"));
    // Closing by other means than the buttons is turned off, so the answer comes from finished.
    sheet->setDismissible(false);
    // Outside mobile the limit is set so high that it does not narrow the panel.
    sheet->setMaxPanelWidth(mobile ? BottomSheet::maxPanelWidth : 100000);
    auto* view = new TableAssignmentSheet(state, mobile, toasts);
    sheet->panelLayout()->addWidget(view, 1);
    QPointer<BottomSheet> guard(sheet);
    // Carries the view's answer into the sheet's result: true from cancel, false from the
    // completed last step. The guard keeps a late signal from reaching a deleted sheet.
    connect(view, &TableAssignmentSheet::finished, sheet, [guard](bool userClose) {
        if (guard) guard->close(userClose);
    });
    sheet->open();
    auto wait = sheet->result();
    const QVariant closed = co_await wait;
    co_return state->result(closed.toBool());
}
