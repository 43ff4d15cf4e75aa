/*
 * Draws a rental contract as a card in a list view and turns clicks on it into signals.
 * sizeHint(), paint() and editorEvent() share one fixed geometry: the constants below,
 * iccButtonsTop() and the two button rectangles. Painting and hit testing thus agree, and a change
 * to a height has to be made in sizeHint(), iccButtonsTop() and paint() together. The expiry
 * warning and the button row are optional and add their height only when present. The texts come
 * from the model's roles, the rights from two callbacks asked anew at each call.
 */
#include "real_estate/ui/immo_contrat_card_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "real_estate/immo_contrats_state.h"
#include "real_estate/ui/immo_contrat_statut_colour.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kIccMargin = 6;     // around the card, in the row
constexpr int kIccPadding = 14;   // inside it
constexpr int kIccLine = 20;
constexpr int kIccWarning = 34;
constexpr int kIccButtons = 40;
constexpr int kIccButtonWidth = 120;

using ICS = ImmoContratsState;

bool iccExpiring(const QModelIndex& index) { return index.data(ICS::ExpirationRole).toBool(); }

// The margin is taken off above and below only; the card uses the full width of the cell.
QRect iccCard(const QRect& cell) { return cell.adjusted(0, kIccMargin, 0, -kIccMargin); }

// The top of the buttons' row in the card.
int iccButtonsTop(const QRect& card, const QModelIndex& index) {
    // Sums the padding, the title line of 22, four text lines and the optional warning with its
    // gap. The result is card.top() + 122, or + 162 with the warning.
    return card.top() + kIccPadding + 22 + 4 * kIccLine + (iccExpiring(index) ? kIccWarning + 6 : 0) + 6;
}

void iccButton(QPainter& p, const QRect& r, const QString& text, const QColor& color, bool filled) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.2));
    p.setBrush(filled ? QBrush(Theme::alpha(color, 0.08)) : Qt::NoBrush);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    PosTableUi::paintElided(p, r, text, color, Theme::font(13, 600), Qt::AlignCenter);
    p.restore();
}
}  // namespace

ImmoContratCardDelegate::ImmoContratCardDelegate(std::function<bool()> canEdit, std::function<bool()> canResilier, QObject* parent)
    : QStyledItemDelegate(parent), canEdit_(std::move(canEdit)), canResilier_(std::move(canResilier)) {}

// Buttons need an active contract and at least one of the two rights. An unset callback counts as
// a right refused.
bool ImmoContratCardDelegate::showsButtons(const QModelIndex& index) const {
    return index.data(ICS::ActifRole).toBool() && ((canEdit_ && canEdit_()) || (canResilier_ && canResilier_()));
}

QSize ImmoContratCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Gives 12 + 28 + 22 + 80 = 142 for the bare card. The warning adds 40 and the buttons 46, so
    // a card with both is 228 high.
    int h = 2 * kIccMargin + 2 * kIccPadding + 22 + 4 * kIccLine;
    if (iccExpiring(index)) h += kIccWarning + 6;
    if (showsButtons(index)) h += kIccButtons + 6;
    return QSize(option.rect.width(), h);
}

QRect ImmoContratCardDelegate::editRect(const QRect& cell, const QModelIndex& index) const {
    // showsButtons() is true with either right, so this button's own right is tested as well. The
    // null rectangle returned otherwise means not drawn and not clickable.
    if (!showsButtons(index) || !(canEdit_ && canEdit_())) return {};
    const QRect card = iccCard(cell);
    return QRect(card.left() + kIccPadding, iccButtonsTop(card, index), kIccButtonWidth, kIccButtons - 4);
}

QRect ImmoContratCardDelegate::resilierRect(const QRect& cell, const QModelIndex& index) const {
    if (!showsButtons(index) || !(canResilier_ && canResilier_())) return {};
    const QRect card = iccCard(cell);
    const QRect edit = editRect(cell, index);
    // Without the edit button this one takes its place at the left. With it, right() is the last
    // pixel inside, so + 1 + 10 leaves a gap of 10: with the card at 0, edit covers 14 to 133 and
    // this one starts at 144.
    const int left = edit.isNull() ? card.left() + kIccPadding : edit.right() + 1 + 10;
    return QRect(left, iccButtonsTop(card, index), kIccButtonWidth, kIccButtons - 4);
}

void ImmoContratCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = iccCard(option.rect);
    const QColor colour = immoContratStatutColour(StatutContrat(index.data(ICS::StatutRole).toInt()));
    p->setPen(QPen(Theme::alpha(colour, 0.35), 1));
    p->setBrush(option.state & QStyle::State_MouseOver ? Theme::surfaceHover : Theme::surface);
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

    const QRect inner = card.adjusted(kIccPadding, kIccPadding, -kIccPadding, -kIccPadding);
    const QString statut = index.data(QueryListModel::BadgeRole).toString();
    const QFontMetrics pillFm(Theme::font(12, 600));
    // The badge is sized to its text and the title gets what is left. With an inner width of 300
    // and a text of 56, the badge takes 80 and the title 300 - 80 - 8 = 212.
    const int pillWidth = pillFm.horizontalAdvance(statut) + 24;
    const QRect pill(inner.right() - pillWidth + 1, inner.top(), pillWidth, 24);
    PosTableUi::paintStatusBadge(*p, pill, statut, colour, Qt::AlignRight | Qt::AlignVCenter);
    QRect line(inner.left(), inner.top(), inner.width() - pillWidth - 8, 22);
    QStringList drawn{statut};
    // Paints a text and notes it in full, so drawn holds the whole string even where the card
    // shows it shortened.
    const auto say = [&](const QRect& r, const QString& text, const QColor& ink, const QFont& font) {
        PosTableUi::paintElided(*p, r, text, ink, font);
        drawn << text;
    };
    say(line, index.data(Qt::DisplayRole).toString(), Theme::darkText, Theme::font(15, 700));
    // The first line is 22 high and narrowed by the badge; from here on the lines have the full
    // inner width and move down by kIccLine.
    line = QRect(inner.left(), line.bottom() + 1, inner.width(), kIccLine);
    say(line, index.data(QueryListModel::SubtitleRole).toString(), Theme::slate, Theme::font(13, 500));
    line.translate(0, kIccLine);
    say(line, AppTranslations::trParams(QStringLiteral("immo_card_locataire"), {{QStringLiteral("nom"), index.data(ICS::LocataireRole).toString()}}),
        Theme::darkText, Theme::font(13, 500));
    line.translate(0, kIccLine);
    say(line,
        AppTranslations::trParams(QStringLiteral("immo_card_du_au"),
                                  {{QStringLiteral("debut"), index.data(ICS::DebutRole).toString()}, {QStringLiteral("fin"), index.data(ICS::FinRole).toString()}}),
        Theme::slate, Theme::font(13, 500));
    line.translate(0, kIccLine);
    say(line, AppTranslations::trParams(QStringLiteral("immo_card_loyer"), {{QStringLiteral("montant"), index.data(QueryListModel::TrailingRole).toString()}}),
        Theme::darkText, Theme::font(13, 700));
    if (iccExpiring(index)) {
        const QColor amber = Theme::figureColours().lowRate;
        // Starts 6 below the last text line, since bottom() is that line's last pixel. It ends 142
        // below the inner top, and iccButtonsTop() puts the buttons at 148, again a gap of 6.
        const QRect box(inner.left(), line.bottom() + 7, inner.width(), kIccWarning);
        p->setPen(QPen(Theme::alpha(amber, 0.4), 1));
        p->setBrush(Theme::alpha(amber, 0.12));
        p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QRect glyph(box.left() + 8, box.top() + (box.height() - 18) / 2, 18, 18);
        p->drawPixmap(glyph, Icons::icon(QStringLiteral("warning"), amber, 18).pixmap(18, 18));
        say(box.adjusted(34, 0, -8, 0), AppTranslations::tr(QStringLiteral("immo_contrat_expiration_proche")), Theme::orange, Theme::font(12, 600));
    }
    // The rectangle is computed from the whole cell, as in editorEvent(), so the click area is the
    // painted one.
    if (const QRect r = editRect(option.rect, index); !r.isNull()) {
        iccButton(*p, r, AppTranslations::tr(QStringLiteral("immo_modifier")), Theme::brand, false);
        drawn << AppTranslations::tr(QStringLiteral("immo_modifier"));
    }
    if (const QRect r = resilierRect(option.rect, index); !r.isNull()) {
        iccButton(*p, r, AppTranslations::tr(QStringLiteral("immo_resilier")), Theme::figureColours().urgent, false);
        drawn << AppTranslations::tr(QStringLiteral("immo_resilier"));
    }
    p->restore();
    // What was drawn, on the view, for the screen checks.
    drawn_.record(index.row(), index.model()->rowCount(), qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)), drawn);
}

bool ImmoContratCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only the release of the left button counts; other events are reported as not handled. The
    // type test must precede the cast to QMouseEvent.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    // An absent button has a null rectangle, which contains no point, so a click there falls
    // through to the tap on the card. The signals carry the row as it is at the click, which a
    // later change of the model can make stale.
    if (editRect(option.rect, index).contains(at)) emit editTapped(index.row());
    else if (resilierRect(option.rect, index).contains(at)) emit resilierTapped(index.row());
    else emit tapped(index.row());
    return true;
}
