/*
 * Paints each order draft as a card of constant height and tells which of its two painted buttons
 * a point falls on. A thin list model exposes the state's drafts by row and resets on the state's
 * changed signal, while the delegate reads the whole draft from that state through the model
 * rather than through roles. Painting and hit testing share one computation of the button
 * rectangles, so what is drawn and what reacts stay in step. The state must outlive the model, and
 * the model the delegate's use of it.
 */
#include "selling/ui/draft_card_delegate.h"

#include "foundation/app_translations.h"
#include "orders/client_keys.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QPainter>

namespace {

constexpr int kPad = 14;
constexpr int kButtonHeight = 36;
// Includes the shadow margins. The text is laid out from the top and the buttons from the bottom,
// so another line of text needs a larger value or it runs into the buttons.
constexpr int kHeight = 178;

QRect inner(const QRect& row) { return row.marginsRemoved(Card::shadowMargins()).adjusted(kPad, kPad, -kPad, -kPad); }

// The two buttons share the bottom row of the card.
std::pair<QRect, QRect> buttonRects(const QRect& row) {
    const QRect in = inner(row);
    // Leaves a gap of 10: an inner width of 310 gives two buttons of 150. QRect's right() and
    // bottom() are one less than left + width and top + height, hence the + 1 corrections that
    // keep the buttons flush with the inner edges.
    const int w = (in.width() - 10) / 2;
    const QRect print(in.left(), in.bottom() - kButtonHeight + 1, w, kButtonHeight);
    const QRect details(in.right() - w + 1, print.top(), w, kButtonHeight);
    return {print, details};
}

// Returns the width drawn so that the caller can place the next pill after it. The painter's font,
// pen and brush are left changed, so callers set their own afterwards.
int pill(QPainter& p, QPoint at, const QString& text, const QColor& color, bool filled) {
    p.setFont(Theme::font(11, 700));
    const QFontMetrics fm(p.font());
    const QRect r(at.x(), at.y(), fm.horizontalAdvance(text) + 20, fm.height() + 8);
    p.setPen(QPen(Theme::alpha(color, filled ? 1.0 : 0.3), 1));
    p.setBrush(filled ? color : Theme::alpha(color, 0.12));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2.0, r.height() / 2.0);
    p.setPen(filled ? Theme::onBrand : color);
    p.drawText(r, Qt::AlignCenter, text);
    return r.width();
}

void button(QPainter& p, const QRect& r, const QString& icon, const QString& text, const QColor& color) {
    p.setPen(QPen(Theme::alpha(color, 0.5), 1));
    p.setBrush(Theme::alpha(color, 0.08));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.setFont(Theme::font(14, 700));
    const QFontMetrics fm(p.font());
    // Icon, gap and text are centred as one group: a text 54 wide gives 80, so the icon starts 40
    // left of the centre and the text 26 after that.
    const int total = 20 + 6 + fm.horizontalAdvance(text);
    const int x = r.center().x() - total / 2;
    Icons::icon(icon, color, 20).paint(&p, QRect(x, r.center().y() - 10, 20, 20));
    p.setPen(color);
    p.drawText(QRect(x + 26, r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

}  // namespace

DraftListModel::DraftListModel(CommandesBrouillonPageState* state, QObject* parent) : QAbstractListModel(parent), state_(state) {
    connect(state_, &CommandesBrouillonPageState::changed, this, [this] {
        // The handler is not told which rows changed, so the view rereads the whole list.
        beginResetModel();
        endResetModel();
    });
}

int DraftListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(state_->drafts().size());
}

QVariant DraftListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const CommandeBrouillon& d = state_->drafts().at(size_t(index.row()));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return d.numeroCommande;
    // Gives the row number, not the draft; the draft itself is read from the state.
    if (role == draftRole) return index.row();
    return {};
}

DraftCardDelegate::DraftCardDelegate(const DraftListModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

QSize DraftCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), kHeight);
}

// The gap between the buttons and the rest of the card give none.
DraftCardDelegate::Button DraftCardDelegate::buttonAt(const QRect& rect, const QPoint& pos) {
    const auto [print, details] = buttonRects(rect);
    if (print.contains(pos)) return Button::print;
    if (details.contains(pos)) return Button::details;
    return Button::none;
}

void DraftCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto& state = model_->state();
    const int row = index.row();
    if (row < 0 || size_t(row) >= state.drafts().size()) return;
    const CommandeBrouillon& d = state.drafts().at(size_t(row));
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect.marginsRemoved(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::border, 1));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(card, 14, 14);

    const QRect in = inner(option.rect);
    // Heading: icon, number and day on the left, the status badge on the right.
    Icons::icon(QStringLiteral("edit_note"), Theme::brand, 28).paint(&p, QRect(in.left(), in.top(), 28, 28));
    const QString badge = d.isFinalisee() ? T("finalized").toUpper() : T("draft").toUpper();
    p.setFont(Theme::font(11, 700));
    // Repeats the font and the padding of 20 used in pill, because the badge is aligned to the
    // right and its width must be known before it is drawn. The two must change together.
    const int badgeWidth = QFontMetrics(p.font()).horizontalAdvance(badge) + 20;
    pill(p, QPoint(in.right() - badgeWidth + 1, in.top() + 2), badge, d.isFinalisee() ? Theme::successGreen : Theme::orange, true);
    const int textLeft = in.left() + 38;
    // Removes the icon with its gap, the badge and a space of 8: an inner width of 320 with a
    // badge of 90 leaves 184. Longer numbers are elided.
    const int textWidth = in.width() - 38 - badgeWidth - 8;
    p.setPen(Theme::darkText);
    p.setFont(Theme::font(16, 700));
    const QFontMetrics big(p.font());
    p.drawText(QRect(textLeft, in.top(), textWidth, big.height()), Qt::AlignLeft | Qt::AlignVCenter,
               big.elidedText(d.numeroCommande, Qt::ElideRight, textWidth));
    p.setPen(Theme::slate);
    p.setFont(Theme::font(13, 500));
    const QFontMetrics small(p.font());
    p.drawText(QRect(textLeft, in.top() + big.height(), textWidth, small.height()), Qt::AlignLeft | Qt::AlignVCenter,
               CommandesBrouillonPageState::shortDate(d.dateCreation));

    // Chips: the total and the number of lines.
    int y = in.top() + big.height() + small.height() + 8;
    int x = in.left();
    x += pill(p, QPoint(x, y), T("total_amount") + QStringLiteral(": ") + state.moneyText(d.montantTotal), Theme::info, false) + 8;
    pill(p, QPoint(x, y), T("products") + QStringLiteral(": ") + QString::number(d.lignes.size()), Theme::brand, false);
    // Moves past the pills: their height is the font's plus 8, then a gap of 6.
    y += QFontMetrics(Theme::font(11, 700)).height() + 8 + 6;

    // Cashier, then the customer when there is one.
    p.setFont(Theme::font(13, 500));
    p.setPen(Theme::slateDark);
    QString people = T("cashier") + QStringLiteral(": ") + CommandesBrouillonPageState::cashierText(d);
    if (d.client) {
        const docdb::Value nom = d.client->value(ClientKeys::nom);
        if (nom.isString() && !nom.toString().isEmpty()) people += QStringLiteral("   ·   ") + nom.toString();
    }
    p.drawText(QRect(in.left(), y, in.width(), small.height()), Qt::AlignLeft | Qt::AlignVCenter,
               small.elidedText(people, Qt::ElideRight, in.width()));

    const auto [print, details] = buttonRects(option.rect);
    button(p, print, QStringLiteral("print"), T("print"), Theme::info);
    button(p, details, QStringLiteral("visibility"), T("details"), Theme::brand);
    p.restore();
}
