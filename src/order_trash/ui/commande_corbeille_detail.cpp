/*
 * Builds the widgets that show a trashed order: the dialog with its detail, and the row or card
 * that stands for it in the list. Small helpers make the labelled lines, tiles and buttons, which
 * the dialog's constructor and the two entry builders put together. Money, client and cashier
 * texts come from CommandeCorbeilleState, so no amount is computed here. The order is read while
 * the widgets are built, so a later change to it needs new widgets. The buttons leave restoring
 * and deleting to the functions handed in, and layoutContent sizes the dialog from its host and
 * its body.
 */
#include "order_trash/ui/commande_corbeille_detail.h"

#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/device_helpers.h"
#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "ui/checkout_ui_theme.h"
#include "ui/icons.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using Style = HeadingKit::TextStyle;

// Wrapping is off unless asked for, so a long text widens its row; lineTile turns it on for the
// product name.
QLabel* text(const QString& t, const Style& s, QWidget* parent = nullptr, bool wrap = false) {
    QLabel* l = HeadingKit::label(t, s, parent);
    l->setWordWrap(wrap);
    return l;
}

// The Dates helpers are given text rather than a QDateTime, so both uses of the order's date pass
// through this form, which keeps the milliseconds.
QString isoOf(const QDateTime& dt) { return dt.toString(Qt::ISODateWithMs); }
// An order without a valid date gives an empty text, which leaves the list's cell blank; the
// dialog shows "N/A" instead.
QString dateText(const Commande& o) { return o.dateCommande.isValid() ? Dates::dateFormat(isoOf(o.dateCommande)) : QString(); }

QWidget* deletedBadge() {
    auto* l = new QLabel(T("deleted"));
    l->setObjectName(QStringLiteral("deletedBadge"));
    l->setFont(Theme::font(10, 700));
    Theme::setLook(l, "smallPill");
    Theme::setTone(l, Theme::Tone::error);
    // Maximum keeps the pill no wider than its text; otherwise the vertical layout in desktopRow
    // could stretch it across the whole column.
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

// The glyph takes half the side of its chip: 32 in the table gives a 16 pixel icon, 36 on a card
// gives 18.
QWidget* orderIcon(int side) {
    auto* box = new QLabel;
    box->setFixedSize(side, side);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(Icons::icon(QStringLiteral("receipt_long"), Theme::errorRed, side / 2).pixmap(side / 2, side / 2));
    Theme::setLook(box, "iconChip");
    Theme::setTone(box, Theme::Tone::error);
    return box;
}

// A filled button gets a white icon and keeps the primary look's own colours; an outlined one
// takes its icon and its tone from the colour given. The function is called without a check, so it
// must not be empty: the dialog wraps its callbacks in a lambda that tests them, while mobileCard
// passes its own straight in.
QPushButton* footerButton(const QString& label, const QString& icon, const QColor& color, bool filled, std::function<void()> onTap) {
    auto* b = new QPushButton(label);
    b->setIcon(Icons::icon(icon, filled ? QColor(Qt::white) : color, 18));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(38);
    Theme::setLook(b, filled ? "primary light snugPad" : "bordered light snugPad");
    if (!filled) Theme::setTone(b, Theme::toneOf(color));
    QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onTap)] { cb(); });
    return b;
}

QWidget* infoRow(const QString& label, const QString& value) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 3, 0, 3);
    h->addWidget(text(label, CheckoutUiTheme::subtitle(13)));
    h->addStretch();
    QLabel* v = text(value, {Theme::font(13, 600), Theme::darkText, 0}, w);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The value takes the spare width (stretch 1) and is right-aligned inside it, so the values of
    // stacked rows end on the same edge.
    h->addWidget(v, 1);
    return w;
}

// An explicit colour wins; without one a bold row's value takes the brand colour and a plain row's
// the dark text colour. Bold also raises the size from 13 to 15.
QWidget* totalRow(const QString& label, const QString& value, bool bold, std::optional<QColor> valueColor) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("totalRow"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 3, 0, 3);
    h->addWidget(text(label, {Theme::font(bold ? 15 : 13, bold ? 700 : 400), Theme::darkText, 0}));
    h->addStretch();
    const QColor color = valueColor.value_or(bold ? Theme::brand : Theme::darkText);
    h->addWidget(text(value, {Theme::font(bold ? 15 : 13, bold ? 800 : 600), color, 0}));
    return w;
}

QWidget* dotted() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    Theme::setLook(line, "dashedRule");
    return line;
}

// The layout reparents the content into the frame, so the caller hands it over and must not delete
// it.
QWidget* box(QWidget* content, const char* look) {
    auto* b = new QFrame;
    b->setObjectName(QStringLiteral("detailBox"));
    Theme::setLook(b, look);
    auto* l = new QVBoxLayout(b);
    l->setContentsMargins(12, 8, 12, 8);
    l->addWidget(content);
    return b;
}

// One product line: picture, then name, category and quantity by unit price, then the line's
// amount. The quantity is already text in the Line and is joined as it stands, so a quantity of 3
// reads "3 × " followed by the formatted unit price.
QWidget* lineTile(const CommandeCorbeilleState& state, ProduitImageLoader& images, const CommandeCorbeilleState::Line& line) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("trashLine"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 6, 0, 6);
    h->setSpacing(10);
    // An empty image text is turned into nullopt, so the picture box is told there is no image
    // instead of being given an empty name to load.
    auto* picture = new ProduitImageBox(images, Qt::KeepAspectRatioByExpanding,
                                        line.image.isEmpty() ? std::nullopt : std::optional<QString>(line.image), 60, 60, w);
    h->addWidget(picture);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(text(line.name, {Theme::font(14, 700), Theme::darkText, 0}, w, true));
    texts->addWidget(text(line.category, CheckoutUiTheme::subtitle(12), w));
    texts->addWidget(text(T("quantity_short") + QStringLiteral(": ") + line.quantity + QStringLiteral(" × ") + state.moneyText(line.unitPrice),
                          CheckoutUiTheme::subtitle(12), w));
    h->addLayout(texts, 1);
    h->addWidget(text(state.moneyText(line.amount), {Theme::font(14, 700), Theme::brand, 0}, w));
    return w;
}
}  // namespace

// Builds the card from top to bottom: header, scrolling body, footer. Only the body scrolls, so
// the close, restore and delete buttons stay in reach however many lines the order has. The state
// and the order are not kept in a member, while the two callbacks are copied into the footer
// buttons.
CommandeCorbeilleDetail::CommandeCorbeilleDetail(const CommandeCorbeilleState& state, ProduitImageLoader& images, const Commande& o,
                                                 std::function<void()> onRestore, std::function<void()> onDelete, QWidget* host)
    : ModalOverlay(host) {
    setDismissible(true);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("trashDetailCard"));
    card_->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card_, "roundCard");
    auto* l = new QVBoxLayout(card_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto* header = new QWidget(card_);
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(18, 14, 10, 10);
    hh->setSpacing(10);
    hh->addWidget(Icons::label(QStringLiteral("delete"), Theme::errorRed, 24, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(text(T("deleted_order"), CheckoutUiTheme::title(17), header));
    titles->addWidget(text(o.numeroCommande, CheckoutUiTheme::subtitle(13), header));
    hh->addLayout(titles, 1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("trashDetailClose"));
    close->setAutoRaise(true);
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 22));
    connect(close, &QToolButton::clicked, this, [this] { this->close(); });
    hh->addWidget(close, 0, Qt::AlignTop);
    l->addWidget(header);

    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(18, 4, 18, 12);
    bl->setSpacing(10);
    auto* info = new QWidget;
    auto* il = new QVBoxLayout(info);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(0);
    il->addWidget(infoRow(T("date"), o.dateCommande.isValid() ? Dates::formatDateTime(isoOf(o.dateCommande)) : QStringLiteral("N/A")));
    il->addWidget(infoRow(T("cashier"), CommandeCorbeilleState::cashierText(o, QStringLiteral("N/A"))));
    // An order without a client gets no client row at all. The copy is an untyped map, so each
    // field goes through textForm, and one that yields no text counts as empty.
    if (o.client) {
        const QString nom = records::textForm(o.client->value(ClientKeys::nom)).value_or(QString());
        const QString tel = records::textForm(o.client->value(ClientKeys::telephone)).value_or(QString());
        // A client copy without one of the two shows what it has.
        QString shown = nom;
        // With the name "Awa" and the phone "123" the row reads "Awa (123)"; with the phone alone,
        // "123"; with neither, the translated word for client fills the value.
        if (!tel.isEmpty()) shown = nom.isEmpty() ? tel : nom + QStringLiteral(" (") + tel + QStringLiteral(")");
        il->addWidget(infoRow(T("client"), shown.isEmpty() ? T("client") : shown));
    }
    il->addWidget(infoRow(T("type"), T(o.commandeEnGros ? "wholesale" : "normal")));
    bl->addWidget(box(info, "tile"));

    bl->addWidget(text(T("items"), CheckoutUiTheme::title(15), body));
    for (const auto& line : CommandeCorbeilleState::lines(o)) bl->addWidget(lineTile(state, images, line));

    auto* totals = new QWidget;
    totals->setObjectName(QStringLiteral("trashTotals"));
    auto* tl = new QVBoxLayout(totals);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    for (const auto& r : CommandeCorbeilleState::totals(o)) {
        using Tone = CommandeCorbeilleState::TotalRow::Tone;
        // The rule goes in just before the "total" row, so it parts the rows above from the sum
        // wherever that row comes in the list.
        if (r.key == QStringLiteral("total")) tl->addWidget(dotted());
        std::optional<QColor> color;
        // Red colours any row, bold or not. A bold green row is left without a colour here because
        // totalRow already gives bold values the brand colour, so the result is the same.
        if (r.tone == Tone::Red) color = Theme::errorRed;
        else if (r.tone == Tone::Green && !r.bold) color = Theme::brand;
        // The minus comes from the row's flag and is put before the formatted text, so a negative
        // row is expected to carry its amount without a sign.
        const QString value = (r.negative ? QStringLiteral("-") : QString()) + state.moneyText(r.amount);
        QWidget* row = totalRow(AppTranslations::tr(r.key), value, r.bold, color);
        // The untranslated key stays on the widget, so a row can be told apart whatever the
        // language on screen.
        row->setProperty("key", r.key);
        tl->addWidget(row);
    }
    bl->addWidget(box(totals, "softTile"));
    // Takes up the spare height when the body is shorter than the scroll area, so the boxes stay
    // together at the top.
    bl->addStretch();

    scroll_ = new QScrollArea(card_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(body);
    l->addWidget(scroll_, 1);

    auto* footer = new QWidget(card_);
    auto* fl = new QHBoxLayout(footer);
    fl->setContentsMargins(18, 10, 18, 16);
    fl->setSpacing(10);
    // The dialog is closed before the callback runs, so what the callback opens does not have to
    // share the screen with it. An empty callback just closes the dialog.
    auto* restore = footerButton(T("restore"), QStringLiteral("refresh"), Theme::brand, true, [this, onRestore] {
        this->close();
        if (onRestore) onRestore();
    });
    restore->setObjectName(QStringLiteral("detailRestore"));
    auto* remove = footerButton(T("delete_button"), QStringLiteral("delete"), Theme::errorRed, false, [this, onDelete] {
        this->close();
        if (onDelete) onDelete();
    });
    remove->setObjectName(QStringLiteral("detailDelete"));
    fl->addWidget(remove, 1);
    fl->addWidget(restore, 1);
    l->addWidget(footer);
}

// Sizes and centres the card in the overlay. On a host of 1000 × 800 that does not count as a
// phone, the card is 600 wide and at most 680 high; if the body and the rest want 530, it is 530
// high and sits at (200, 135). A body that wants more than the limit scrolls.
void CommandeCorbeilleDetail::layoutContent() {
    const bool phone = isMobile(ScreenMetrics{QSizeF(size()), 1.0});
    const int w = int(width() * (phone ? 0.9 : 0.6));
    const int maxH = int(height() * 0.85);
    card_->setFixedWidth(w);
    QWidget* body = scroll_->widget();
    // What the card needs besides the scroll area, that is header and footer. The scroll area's
    // own hint is taken out because it does not tell the full height of the body, which the next
    // step adds.
    const int chrome = card_->layout()->sizeHint().height() - scroll_->sizeHint().height();
    // heightForWidth is preferred since wrapped product names grow taller on a narrow card; it
    // returns -1 when the layout's height does not depend on its width, and then the size hint is
    // used.
    const int wanted = chrome + (body ? body->heightForWidth(w) > 0 ? body->heightForWidth(w) : body->sizeHint().height() : 0);
    card_->setFixedHeight(qMin(maxH, wanted));
    card_->move((width() - w) / 2, (height() - card_->height()) / 2);
}

// The base class paints first and the card's drawing goes on top of it; in the other order the
// base could cover the card.
void CommandeCorbeilleDetail::paintEvent(QPaintEvent* e) {
    ModalOverlay::paintEvent(e);
    paintCard(card_);
}

namespace CommandeCorbeilleEntries {

// The limit is 1, not 0: a credit of 0 gives the brand colour, and 1 or more gives red.
QColor totalColor(const Commande& o) { return o.credit < 1 ? Theme::brand : Theme::errorRed; }

// Builds one table row. The view action is given both to its button and to the row itself, so a
// click on the row opens the same detail; restore and delete are reached through their own
// buttons.
QWidget* desktopRow(const CommandeCorbeilleState& state, const Commande& o, int row, std::function<void()> onView,
                    std::function<void()> onRestore, std::function<void()> onDelete) {
    auto* number = new QWidget;
    auto* nl = new QVBoxLayout(number);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(2);
    nl->addWidget(text(o.numeroCommande, {Theme::font(13, 700), Theme::darkText, 0}));
    nl->addWidget(deletedBadge());
    auto* view = PosTableUi::viewAction(onView, T("view_details"));
    view->setObjectName(QStringLiteral("rowView"));
    auto* restore = PosTableUi::actionIconButton(Theme::brand, QStringLiteral("refresh"), onRestore, T("restore"));
    restore->setObjectName(QStringLiteral("rowRestore"));
    auto* remove = PosTableUi::actionIconButton(Theme::errorRed, QStringLiteral("delete"), onDelete, T("delete_permanently"));
    remove->setObjectName(QStringLiteral("rowDelete"));
    QWidget* money = PosTableUi::moneyCell(state.moneyText(o.montantTotal), totalColor(o));
    money->setObjectName(QStringLiteral("rowTotal"));
    QWidget* r = PosTableUi::row({PosTableUi::column(orderIcon(32), 1), PosTableUi::column(number, 3),
                                  PosTableUi::dataCell(dateText(o), 3),
                                  PosTableUi::dataCell(CommandeCorbeilleState::clientText(o, false), 3), money,
                                  PosTableUi::dataCell(CommandeCorbeilleState::cashierText(o, T("cashier")), 3),
                                  PosTableUi::column(PosTableUi::actionRow({view, restore, remove}), 3)},
                                 row, onView);
    r->setObjectName(QStringLiteral("trashRow"));
    return r;
}

// Builds the narrow-screen counterpart of desktopRow from the same order and callbacks, stacked as
// header, people, amounts and buttons. The content is built without a parent and handed to
// listCard, which also receives the view action for the card as a whole.
QWidget* mobileCard(const CommandeCorbeilleState& state, const Commande& o, std::function<void()> onView,
                    std::function<void()> onRestore, std::function<void()> onDelete) {
    auto* c = new QWidget;
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(14, 12, 14, 10);
    l->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(orderIcon(36));
    auto* ht = new QVBoxLayout;
    ht->setSpacing(0);
    ht->addWidget(text(o.numeroCommande, {Theme::font(15, 700), Theme::darkText, 0}));
    ht->addWidget(text(dateText(o), CheckoutUiTheme::subtitle(12)));
    head->addLayout(ht, 1);
    head->addWidget(deletedBadge(), 0, Qt::AlignTop);
    l->addLayout(head);
    auto* who = new QHBoxLayout;
    who->addWidget(Icons::label(QStringLiteral("person"), Theme::slate, 16));
    who->addWidget(text(CommandeCorbeilleState::clientText(o, true), {Theme::font(13, 600), Theme::darkText, 0}), 1);
    who->addWidget(Icons::label(QStringLiteral("badge"), Theme::slate, 16));
    who->addWidget(text(CommandeCorbeilleState::cashierText(o, T("cashier")), CheckoutUiTheme::subtitle(12)));
    l->addLayout(who);
    auto* sep = new QFrame;
    sep->setFixedHeight(1);
    Theme::setLook(sep, "hairline");
    l->addWidget(sep);
    // Appends one amount line to the card's layout at the moment it is called, so the order of the
    // calls is the order on screen. It captures locals by reference and must not outlive this
    // function.
    const auto amountRow = [&](const QString& label, const QString& value, const QColor& color, const QString& name) {
        auto* h = new QHBoxLayout;
        h->addWidget(text(label, CheckoutUiTheme::subtitle(13)));
        h->addStretch();
        QLabel* v = text(value, {Theme::font(15, 800), color, 0});
        v->setObjectName(name);
        h->addWidget(v);
        l->addLayout(h);
    };
    amountRow(T("total_amount"), state.moneyText(o.montantTotal), totalColor(o), QStringLiteral("cardTotal"));
    // Shown only while something is owed: with a total of 5000 and a credit of 2000 the card has
    // two red amounts, with a credit of 0 it has the total alone in the brand colour.
    if (o.credit > 0) amountRow(T("remaining_to_pay"), state.moneyText(o.credit), Theme::errorRed, QStringLiteral("cardRemaining"));
    auto* foot = new QHBoxLayout;
    foot->setSpacing(8);
    auto* restore = footerButton(T("restore"), QStringLiteral("refresh"), Theme::brand, false, onRestore);
    restore->setObjectName(QStringLiteral("cardRestore"));
    auto* remove = footerButton(T("delete_button"), QStringLiteral("delete"), Theme::errorRed, false, onDelete);
    remove->setObjectName(QStringLiteral("cardDelete"));
    foot->addWidget(restore, 1);
    foot->addWidget(remove, 1);
    l->addLayout(foot);
    QWidget* card = PosMobileListUi::listCard(c, std::nullopt, onView);
    card->setObjectName(QStringLiteral("trashCard"));
    return card;
}

}  // namespace CommandeCorbeilleEntries
