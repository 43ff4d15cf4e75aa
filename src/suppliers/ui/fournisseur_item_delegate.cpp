/*
 * Draws each supplier straight from the page state, as a card or as a table row, and tells the
 * page where the action buttons lie. paint picks the layout, then adds the buttons from
 * actionRects, which the page also uses to read taps, so picture and touch agree. sizeHint repeats
 * paintCard's vertical arithmetic: a change to one has to be made in the other. The balance is
 * asked for when its row is painted and drawn once the state has it. setTable has to run before
 * the view lays out its items, as sizes, buttons and painting follow that flag.
 */
#include "suppliers/ui/fournisseur_item_delegate.h"

#include "foundation/app_translations.h"
#include "suppliers/fournisseur_page_state.h"
#include "suppliers/ui/fournisseur_solde_indicator.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

namespace {
constexpr int kFidCardHeading = 30;
constexpr int kFidContactLine = 22;
constexpr int kFidRowHeight = 72;
constexpr int kFidSide = 16;
// Weights of name, phone, e-mail, address, balance and actions, 15 in all. The header, the row's
// cells and the button squares share them, and the code picks them by index, so the order matters
// as much as the values.
const QList<int> kFidColumns = {3, 2, 3, 3, 2, 2};

QString fidText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Hands back paintElided's text so that the caller can add it to what the row drew.
QString fidDraw(QPainter& p, const QRect& r, const QString& s, const QColor& c, int size, int weight,
                Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
    return PosTableUi::paintElided(p, r, s, c, Theme::font(size, weight), a);
}

// The name on two lines at most, broken at a word, the second cut.
QStringList fidTwoLines(const QFontMetrics& fm, const QString& s, int width) {
    return PosTableUi::twoLines(fm, s, width);
}

// The contact lines a card shows: each of phone, e-mail, address that is present, an empty
// text included.
std::vector<std::pair<QString, QString>> fidContacts(const Fournisseur& f) {
    // sizeHint counts these entries and paintCard draws a line for each; taken from two different
    // lists, the last lines could fall outside the card.
    std::vector<std::pair<QString, QString>> out;
    if (f.telephone) out.push_back({QStringLiteral("phone"), *f.telephone});
    if (f.email) out.push_back({QStringLiteral("email"), *f.email});
    if (f.adresse) out.push_back({QStringLiteral("place"), *f.adresse});
    return out;
}

QString fidIcon(FournisseurItemDelegate::Action a) {
    switch (a) {
    case FournisseurItemDelegate::Action::voir: return QStringLiteral("visibility");
    case FournisseurItemDelegate::Action::modifier: return QStringLiteral("edit");
    case FournisseurItemDelegate::Action::supprimer: return QStringLiteral("delete");
    }
    // Every enumerator returns above; this serves a value outside the enum.
    return {};
}

QColor fidColor(FournisseurItemDelegate::Action a) {
    switch (a) {
    case FournisseurItemDelegate::Action::voir: return PosTableUi::viewColor;
    case FournisseurItemDelegate::Action::modifier: return PosTableUi::editColor();
    case FournisseurItemDelegate::Action::supprimer: return PosTableUi::deleteColor();
    }
    return Theme::slate;
}
}  // namespace

FournisseurItemDelegate::FournisseurItemDelegate(FournisseurPageState& state, QObject* parent) : QStyledItemDelegate(parent), state_(state) {}

void FournisseurItemDelegate::setTable(bool table) {
    // The recorded texts belong to the former layout; setting the same layout again keeps them.
    if (table != table_) drawn_.clear();
    table_ = table;
}

const QList<int>& FournisseurItemDelegate::columns() { return kFidColumns; }

QWidget* FournisseurItemDelegate::header() {
    QList<QWidget*> cells;
    // i runs from 0 to 4 in the loop and leaves index 5 to the centred actions column. The keys
    // follow the order in which paintRow fills its cells.
    int i = 0;
    for (const char* key : {"name", "phone", "email", "address", "supplier_balance"}) cells << PosTableUi::headerCell(fidText(key), kFidColumns[i++]);
    cells << PosTableUi::headerCell(fidText("actions"), kFidColumns[5], Qt::AlignHCenter);
    QWidget* bar = PosTableUi::headerBar(cells);
    bar->setObjectName(QStringLiteral("fournisseurTableHeader"));
    return bar;
}

// A row 400 wide without buttons leaves 400 - 52 - 40 - 10 = 298 for the name; a very narrow row
// still gets 60.
int FournisseurItemDelegate::nameWidth(int rowWidth) const {
    // Counts the same rights as actionRects does for a card, or a long name would run under the
    // buttons.
    const int buttons = (state_.canEdit() ? 1 : 0) + (state_.canDelete() ? 1 : 0);
    const int buttonsWidth = buttons * PosTableUi::kButtonSide + std::max(0, buttons - 1) * PosTableUi::kButtonGap;
    // The card's margins (12 + 14 each side), the glyph and its gap (40), the gap to the buttons.
    return qMax(60, rowWidth - 52 - 40 - buttonsWidth - 10);
}

QSize FournisseurItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The view asks for sizes before the rows are placed, so the viewport gives the width;
    // option.rect only serves without a view.
    const int width = view ? view->viewport()->width() : option.rect.width();
    if (table_) return QSize(width, kFidRowHeight);
    // Outer margins (6 + 6), inner margins (10 + 10), the heading with 8 below it, then the
    // banner.
    int h = 12 + 20 + kFidCardHeading + 8 + FournisseurSoldePaint::kBannerHeight;
    if (const std::optional<Fournisseur> f = state_.fournisseurAt(index.row())) {
        // Same font and same width as in paintCard, so both agree on whether the name breaks.
        if (fidTwoLines(QFontMetrics(Theme::font(16, 700)), f->nom, nameWidth(width)).size() > 1) h += 20;
        const size_t contacts = fidContacts(*f).size();
        // 8 above the first line and 22 for each: a phone and an address add 8 + 2 * 22 = 52.
        if (contacts > 0) h += 8 + int(contacts) * kFidContactLine;
    }
    return QSize(width, h);
}

std::vector<std::pair<FournisseurItemDelegate::Action, QRect>> FournisseurItemDelegate::actionRects(const QRect& row) const {
    std::vector<Action> actions;
    // A card has no view button, since a tap beside its buttons opens the supplier anyway.
    if (table_) actions.push_back(Action::voir);
    if (state_.canEdit()) actions.push_back(Action::modifier);
    if (state_.canDelete()) actions.push_back(Action::supprimer);
    std::vector<std::pair<Action, QRect>> out;
    if (table_) {
        const QRect cell = PosTableUi::weightedCells(row, kFidColumns, kFidSide).last();
        const QList<QRect> squares = PosTableUi::actionRowRects(cell, int(actions.size()));
        // Squares and actions are paired by position, so the order of the pushes above is the
        // order on screen.
        for (int i = 0; i < squares.size(); ++i) out.push_back({actions[size_t(i)], squares[i]});
        return out;
    }
    const QRect card = row.adjusted(12, 6, -12, -6);
    const int side = PosTableUi::kButtonSide;
    // Counted back from the right, so the last button ends 14 inside the card however many there
    // are. The + 1 makes up for QRect::right() being left + width - 1.
    int x = card.right() - 14 - int(actions.size()) * side - std::max(0, int(actions.size()) - 1) * PosTableUi::kButtonGap + 1;
    for (Action a : actions) {
        out.push_back({a, QRect(x, card.top() + 10, side, side)});
        x += side + PosTableUi::kButtonGap;
    }
    return out;
}

void FournisseurItemDelegate::ensureSolde(const QString& id) const {
    // Runs at every paint of the row; this test keeps a repaint from asking again for a balance
    // already requested.
    if (state_.soldeRequested(id)) return;
    // Started after the paint: a load that answers at once must not change the rows mid-paint.
    QPointer<FournisseurPageState> s(&state_);
    QMetaObject::invokeMethod(
        &state_, [s, id] { if (s) s->requestSolde(id); }, Qt::QueuedConnection);
}

void FournisseurItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A row without a supplier draws nothing, records nothing and asks for no balance.
    const std::optional<Fournisseur> f = state_.fournisseurAt(index.row());
    if (!f) return;
    ensureSolde(f->id);
    QPainter& p = *painter;
    // The view paints its other rows with this same painter, so pen, font and hints are put back
    // afterwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    QStringList drawn = table_ ? paintRow(p, option.rect, *f, hovered) : paintCard(p, option.rect, *f, hovered);
    drawn += paintActions(p, option.rect, hovered, mouse);
    p.restore();
    drawn_.record(index.row(), index.model()->rowCount(), qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)), drawn);
}

QStringList FournisseurItemDelegate::paintActions(QPainter& p, const QRect& r, bool hovered, const QPoint& mouse) const {
    // hovered speaks for the whole row; a button lights up only if the mouse is also inside its
    // own square.
    for (const auto& [action, square] : actionRects(r))
        PosTableUi::paintActionIconButton(p, square, fidColor(action), fidIcon(action), hovered && square.contains(mouse));
    // The buttons are icons and add no text to the record.
    return {};
}

QStringList FournisseurItemDelegate::paintCard(QPainter& p, const QRect& rect, const Fournisseur& f, bool hovered) const {
    QStringList drawn;
    const QRect card = rect.adjusted(12, 6, -12, -6);
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 12, 12);
    p.fillPath(path, hovered ? Theme::surfaceHover : Theme::surface);
    p.setPen(QPen(Theme::border, 1));
    p.drawPath(path);
    const QRect in = card.adjusted(14, 10, -14, -10);
    // Heading: the supplier glyph, the name on up to two lines, the buttons.
    const QRect glyph(in.left(), in.top() + 2, 30, 30);
    QPainterPath g;
    g.addRoundedRect(QRectF(glyph), 8, 8);
    p.fillPath(g, Theme::alpha(Theme::brand, 0.12));
    p.drawPixmap(glyph.left() + 5, glyph.top() + 5, Icons::icon(QStringLiteral("local_shipping"), Theme::brand, 20).pixmap(20, 20));
    const int nameLeft = glyph.right() + 10;
    const int width = nameWidth(rect.width());
    const QFont nameFont = Theme::font(16, 700);
    const QStringList lines = fidTwoLines(QFontMetrics(nameFont), f.nom, width);
    int y = in.top();
    // A single line gets a height of 34; two lines get 24 each and start 22 apart.
    for (const QString& l : lines) {
        drawn << fidDraw(p, QRect(nameLeft, y, width, kFidCardHeading + 4 - (lines.size() > 1 ? 10 : 0)), l, Theme::darkText, 16, 700);
        y += lines.size() > 1 ? 22 : kFidCardHeading + 4;
    }
    if (lines.size() > 1) y += 4;
    // The banner starts at least 38 below the top, clear of the glyph that ends at 32. One name
    // line reaches 34 and is raised to 38; two reach 2 * 22 + 4 = 48.
    y = qMax(y, in.top() + kFidCardHeading + 8);
    // The balance banner.
    const QRect banner(in.left(), y, in.width(), FournisseurSoldePaint::kBannerHeight);
    const std::optional<FournisseurSolde> solde = state_.solde(f.id);
    // A balance not there yet is formatted as 0; the empty optional and the pending flag are what
    // tell it from a real zero.
    drawn += FournisseurSoldePaint::banner(p, banner, FournisseurSoldeVue::of(solde), state_.soldePending(f.id),
                                           state_.devise().montant(solde ? solde->montantDu : 0));
    // QRect::bottom() is top + height - 1, so adding 9 leaves the gap of 8 that sizeHint counts.
    y = banner.bottom() + 9;
    // The contact lines.
    for (const auto& [icon, text] : fidContacts(f)) {
        p.drawPixmap(in.left(), y + 3, Icons::icon(icon, Theme::slate, 16).pixmap(16, 16));
        drawn << fidDraw(p, QRect(in.left() + 24, y, in.width() - 24, kFidContactLine), text, Theme::slate, 13, 500);
        y += kFidContactLine;
    }
    return drawn;
}

QStringList FournisseurItemDelegate::paintRow(QPainter& p, const QRect& r, const Fournisseur& f, bool hovered) const {
    QStringList drawn;
    // The shade is taken from the supplier's id, not from the row number.
    p.fillRect(r, PosTableUi::rowShade(f.id));
    if (hovered) p.fillRect(r, PosTableUi::hoverTint);
    p.setPen(QPen(PosTableUi::rule, 1));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> c = PosTableUi::weightedCells(r, kFidColumns, kFidSide);
    PosTableUi::paintNameWithAvatar(p, c[0], f.nom);
    // Recorded in full, whatever part of it fits the cell.
    drawn << f.nom;
    const auto cell = [&](const QRect& rect, const std::optional<QString>& text) {
        // Null, empty and blank texts all show a dash, which is not recorded. A card differs: it
        // keeps a line for an empty text.
        if (!text || text->trimmed().isEmpty()) {
            fidDraw(p, rect, QStringLiteral("—"), PosTableUi::emptyCellText, 13, 500);
            return;
        }
        const QFont font = Theme::font(13, 500);
        const QStringList lines = fidTwoLines(QFontMetrics(font), *text, rect.width());
        p.setFont(font);
        p.setPen(PosTableUi::cellText);
        // Joined by a line break and drawn in one call, so that two lines are centred in the cell
        // as one block.
        p.drawText(rect, int(Qt::AlignLeft | Qt::AlignVCenter), lines.join(QLatin1Char('\n')));
        drawn += lines;
    };
    cell(c[1], f.telephone);
    cell(c[2], f.email);
    cell(c[3], f.adresse);
    const std::optional<FournisseurSolde> solde = state_.solde(f.id);
    drawn += FournisseurSoldePaint::chip(p, c[4], FournisseurSoldeVue::of(solde), state_.soldePending(f.id),
                                         state_.devise().montant(solde ? solde->montantDu : 0));
    return drawn;
}
