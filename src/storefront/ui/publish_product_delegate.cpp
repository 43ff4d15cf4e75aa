/*
 * Draws a product of the publishing list as a grid card, a full row or a simple row, and turns
 * clicks and typing into signals. What it shows is read from the model's roles at each paint, and
 * it writes nothing back itself. Sizes, painting, hit testing and the editor's place come from the
 * same constants and helpers, so a change to one must be matched in the others. Only the full form
 * has an editor, laid over the space sizeHint keeps at the bottom of the row. Thumbnails load in
 * the background and ask for a repaint when they arrive.
 */
#include "storefront/ui/publish_product_delegate.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "storefront/publish_entries_model.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPublishRowPad = 12;
constexpr int kPublishThumb = 48;
constexpr int kPublishGap = 8;

// The space between cards is part of each cell, at its right and bottom: a cell of 200 by 100
// holds a card of 192 by 92.
QRect publishCard(const QRect& cell) { return cell.adjusted(0, 0, -kPublishGap, -kPublishGap); }
}  // namespace

PublishProductDelegate::PublishProductDelegate(ProduitImageLoader& images, QObject* parent) : QStyledItemDelegate(parent), images_(images) {}

QSize PublishProductDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto& t = Theme::tokens();
    if (form_ == Form::grid) {
        const QFontMetrics name(Theme::font(t.type.body, 600));
        // Follows the grid branch of paint: a square picture nearly as wide as the card, two name
        // lines and a price line. The 40 has to hold the remaining spacing and the switch row.
        return QSize(cardWidth_ + kPublishGap, cardWidth_ + 2 * name.lineSpacing() + QFontMetrics(Theme::font(t.type.caption)).height() + 40 + kPublishGap);
    }
    const QFontMetrics small(Theme::font(t.type.caption));
    int h = kPublishThumb + 2 * kPublishRowPad;
    // Every row of a form has one height, so ten thousand rows lay out without measuring each; the
    // simple row keeps room for its custom-settings line.
    (void)index;
    // The base is 48 + 2 * 12 = 72. A simple row adds one caption line, so with a line of 16 it is
    // 72 + 16 + 8 = 96 high, gap included. A full row adds two caption lines and the editor's
    // fields.
    h += form_ == Form::full ? 2 * small.lineSpacing() + t.spacing.xs + kFieldsHeight + t.spacing.m : small.lineSpacing();
    // No width of its own: a row spans the list's viewport as it is now, never the width the
    // view had when it first measured a row (an unshown widget's default), which ran the cards
    // and their switches off a phone's screen.
    (void)option;
    return QSize(1, h + kPublishGap);
}

// Takes the whole cell, not the card, and serves both paint and editorEvent, so the switch is hit
// where it is drawn. A row cell of 400 by 100 at 0, 0 has a card of 392 by 92 and its switch at x
// 335, y 38.
QRect PublishProductDelegate::switchRect(const QRect& cell) const {
    const QRect card = publishCard(cell);
    if (form_ == Form::grid) return QRect(card.left() + kPublishRowPad, card.bottom() - kPublishRowPad - 20, 38, 20);
    return QRect(card.right() - kPublishRowPad - 44, card.top() + kPublishRowPad + 26, 44, 24);
}

// Draws the picture clipped to rounded corners, whole when fit is set, else covering the square. A
// picture of 160 by 80 in a square of 48 is drawn at 48 by 24 with fit and at 96 by 48, sides cut,
// without.
void PublishProductDelegate::paintThumb(QPainter* p, const QRect& r, const QString& url, bool fit) const {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(r), 8, 8);
    p->save();
    p->setClipPath(clip);
    p->fillRect(r, Theme::paleField);
    const QImage* img = url.isEmpty() ? nullptr : images_.cachedThumbnail(url, 160);
    if (img && !img->isNull()) {
        const QSize s = img->size().scaled(r.size(), fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        p->drawImage(QRect(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()), *img);
    } else {
        // Painting happens again and again, so the set lets each address be requested once only.
        // Nothing here takes an address out again, not even after a failed load.
        if (!url.isEmpty() && !asked_.contains(url)) {
            asked_.insert(url);
            // Painted again once the picture is in memory.
            auto* self = const_cast<PublishProductDelegate*>(this);
            auto task = images_.thumbnail(url, 160);
            // The load may end after the delegate is gone; the guarded pointer is then null and no
            // signal is sent.
            QPointer<PublishProductDelegate> guard(self);
            task.then([guard](const std::optional<QImage>&) {
                if (guard) emit guard->repaintWanted();
            });
        }
        const int side = qMin(r.width(), r.height()) / 2;
        Icons::icon(QStringLiteral("inventory"), Theme::slate, side).paint(p, QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side));
    }
    // Also lifts the clip, which would otherwise cut off the rest of the card.
    p->restore();
}

void PublishProductDelegate::paintSwitch(QPainter* p, const QRect& r, bool on) const {
    p->save();
    p->setPen(Qt::NoPen);
    p->setBrush(on ? Theme::brand : Theme::border);
    p->drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
    const int d = r.height() - 4;
    p->setBrush(Theme::surface);
    // The knob keeps 2 pixels from the edge on either side. In a switch of 44 by 24 it is 20 wide
    // and starts at 2 when off and at 22 when on.
    p->drawEllipse(QRect(on ? r.right() - d - 1 : r.left() + 2, r.top() + 2, d, d));
    p->restore();
}

void PublishProductDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto& t = Theme::tokens();
    const bool published = index.data(PublishEntriesModel::PublishedRole).toBool();
    const bool dirty = index.data(PublishEntriesModel::DirtyRole).toBool();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString price = index.data(PublishEntriesModel::PriceTextRole).toString();
    const QString url = index.data(PublishEntriesModel::ImageRole).toString();
    const QRect card = publishCard(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Unsaved changes win over the published state, so a published product with edits has the
    // orange border.
    const QColor border = dirty ? Theme::orange : published ? Theme::alpha(Theme::brand, 0.25) : Theme::border;
    p->setPen(QPen(border, dirty ? 1.5 : 1));
    p->setBrush(Theme::surface);
    // The half pixel inset puts a line one pixel wide onto whole pixels and keeps it inside the
    // card.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QFont nameFont = Theme::font(t.type.body, 600), smallFont = Theme::font(t.type.caption);
    const QFontMetrics nm(nameFont), sm(smallFont);

    if (form_ == Form::grid) {
        const QRect thumb(card.left() + kPublishRowPad, card.top() + kPublishRowPad, card.width() - 2 * kPublishRowPad, card.width() - 2 * kPublishRowPad);
        paintThumb(p, thumb, url, true);
        p->setPen(Qt::NoPen);
        if (published) {
            p->setBrush(Theme::surface);
            // A disc one pixel larger all round sets the dot off from the picture.
            p->drawEllipse(QRect(thumb.right() - 13, thumb.top() + 3, 10, 10));
            p->setBrush(Theme::brand);
            p->drawEllipse(QRect(thumb.right() - 12, thumb.top() + 4, 8, 8));
        }
        if (dirty) {
            p->setBrush(Theme::orange);
            p->drawEllipse(QRect(thumb.right() - 12, thumb.bottom() - 12, 8, 8));
        }
        const QRect nameRect(thumb.left(), thumb.bottom() + t.spacing.m, thumb.width(), 2 * nm.lineSpacing());
        p->setPen(Theme::darkText);
        p->setFont(nameFont);
        // The text is clipped to two lines, so a long name cannot run into the price.
        p->drawText(nameRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, name);
        p->setPen(Theme::slate);
        p->setFont(smallFont);
        p->drawText(QRect(thumb.left(), nameRect.bottom() + 2, thumb.width(), sm.height()), Qt::AlignLeft, sm.elidedText(price, Qt::ElideRight, thumb.width()));
        paintSwitch(p, switchRect(option.rect), published);
        const int s = 18;
        // Just a drawing: a click on it counts as one on the card and emits opened.
        Icons::icon(QStringLiteral("tune"), Theme::slate, s).paint(p, QRect(card.right() - kPublishRowPad - s, switchRect(option.rect).top() + 1, s, s));
        // The grid form leaves early, so it must balance the save above itself.
        p->restore();
        return;
    }

    const QRect thumb(card.left() + kPublishRowPad, card.top() + kPublishRowPad, kPublishThumb, kPublishThumb);
    paintThumb(p, thumb, url, false);
    const QRect sw = switchRect(option.rect);
    // The status chip above the switch.
    const QString status = published ? T("storefront_publish_status_online") : T("storefront_publish_status_offline");
    const QColor statusColour = published ? Theme::brand : Theme::slate;
    const int chipW = sm.horizontalAdvance(status) + 16;
    // The chip's top is 26 pixels above the switch's, so the caption font must stay at most 20
    // high for the two not to overlap.
    const QRect chip(card.right() - kPublishRowPad - chipW, card.top() + kPublishRowPad, chipW, sm.height() + 6);
    p->setPen(Qt::NoPen);
    p->setBrush(Theme::alpha(statusColour, 0.12));
    p->drawRoundedRect(QRectF(chip), chip.height() / 2.0, chip.height() / 2.0);
    p->setPen(statusColour);
    p->setFont(smallFont);
    p->drawText(chip, Qt::AlignCenter, status);
    paintSwitch(p, sw, published);

    const int textLeft = thumb.right() + t.spacing.l;
    // The chip's width depends on the translated status, so the text stops before whichever of
    // chip and switch reaches further left.
    const int textRight = qMin(chip.left(), sw.left()) - t.spacing.l;
    // Keeps the width positive on very narrow rows.
    const int textWidth = qMax(10, textRight - textLeft);
    const QRect nameRect(textLeft, card.top() + kPublishRowPad, textWidth, 2 * nm.lineSpacing());
    p->setPen(Theme::darkText);
    p->setFont(nameFont);
    // Measured so that the price moves up under a name of one line. The measured box can be taller
    // than two lines, hence the qMin below.
    const QRect used = p->boundingRect(nameRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, name);
    p->drawText(nameRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, name);
    int y = qMin(used.bottom(), nameRect.bottom()) + t.spacing.xs;
    p->setFont(smallFont);
    p->setPen(Theme::slate);
    const QString priceLine = trParams(QStringLiteral("storefront_publish_pos_price"), {{QStringLiteral("price"), price}});
    // The 12 pixels held back leave room for the dot of unsaved changes, which starts 5 after the
    // text and is 6 wide.
    p->drawText(QRect(textLeft, y, textWidth, sm.height()), Qt::AlignLeft, sm.elidedText(priceLine, Qt::ElideRight, textWidth - 12));
    if (dirty) {
        p->setPen(Qt::NoPen);
        p->setBrush(Theme::orange);
        const int w = qMin(sm.horizontalAdvance(priceLine), textWidth - 12);
        p->drawEllipse(QRect(textLeft + w + 5, y + sm.height() / 2 - 3, 6, 6));
    }
    y += sm.lineSpacing();
    if (form_ == Form::full) {
        p->setPen(published ? Theme::brand : Theme::slate);
        const QString online = T("storefront_publish_online") + QStringLiteral(" : ") + index.data(PublishEntriesModel::OnlinePriceTextRole).toString();
        p->drawText(QRect(textLeft, y, textWidth, sm.height()), Qt::AlignLeft, sm.elidedText(online, Qt::ElideRight, textWidth));
        y += sm.lineSpacing();
        QStringList extra;
        // Only the parts that are set are joined, so no separator is left dangling.
        if (const QString cat = index.data(PublishEntriesModel::CategoryRole).toString(); !cat.isEmpty()) extra << cat;
        if (const QString d = index.data(PublishEntriesModel::DeliveryRole).toString(); !d.isEmpty()) extra << d;
        if (index.data(PublishEntriesModel::PromoRole).toBool()) extra << T("storefront_publish_promo");
        p->setPen(Theme::slate);
        p->drawText(QRect(textLeft, y, textWidth, sm.height()), Qt::AlignLeft, sm.elidedText(extra.join(QStringLiteral(" · ")), Qt::ElideRight, textWidth));
    } else if (published && index.data(PublishEntriesModel::CustomSettingsRole).toBool()) {
        p->setPen(Theme::brand);
        p->drawText(QRect(textLeft, y, textWidth, sm.height()), Qt::AlignLeft,
                    sm.elidedText(T("storefront_publish_options_configured"), Qt::ElideRight, textWidth));
    }
    p->restore();
}

QWidget* PublishProductDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Without an editor the view opens nothing, so the other forms stay display only.
    if (form_ != Form::full) return nullptr;
    // The signals carry the entry's number from the model, not the view's row; editorEvent does
    // the same.
    const int row = index.data(PublishEntriesModel::EntryRowRole).toInt();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("publishRowFields"));
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(Theme::tokens().spacing.base);
    auto* price = new QLineEdit(box);
    price->setObjectName(QStringLiteral("publishRowPrice"));
    price->setPlaceholderText(trParams(QStringLiteral("storefront_publish_online_price_hint"),
                                       {{QStringLiteral("price"), index.data(PublishEntriesModel::PriceTextRole).toString()}}));
    // A hint for on-screen keyboards only; it does not check what is typed.
    price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* delivery = new QLineEdit(box);
    delivery->setObjectName(QStringLiteral("publishRowDelivery"));
    delivery->setPlaceholderText(T("storefront_publish_delivery_time_hint"));
    l->addWidget(price, 1);
    l->addWidget(delivery, 1);
    auto* self = const_cast<PublishProductDelegate*>(this);
    // textEdited fires for typing but not for setText, so refilling the fields does not report an
    // edit. The second argument tells the fields apart: 0 is the price, 1 the delivery.
    connect(price, &QLineEdit::textEdited, self, [self, row](const QString& t) { emit self->fieldEdited(row, 0, t); });
    connect(delivery, &QLineEdit::textEdited, self, [self, row](const QString& t) { emit self->fieldEdited(row, 1, t); });
    return box;
}

void PublishProductDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* price = editor->findChild<QLineEdit*>(QStringLiteral("publishRowPrice"));
    auto* delivery = editor->findChild<QLineEdit*>(QStringLiteral("publishRowDelivery"));
    const QString p = index.data(PublishEntriesModel::OnlinePriceInputRole).toString();
    const QString d = index.data(PublishEntriesModel::DeliveryInputRole).toString();
    // The view calls this again when the row's data changes under an open editor. Setting the same
    // text would still move the cursor to the end, so equal text is left alone.
    if (price && price->text() != p) price->setText(p);
    if (delivery && delivery->text() != d) delivery->setText(d);
}

void PublishProductDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QRect card = publishCard(option.rect);
    const int left = card.left() + kPublishRowPad + kPublishThumb + Theme::tokens().spacing.l;
    // Sits at the bottom of the card, right of the thumbnail's column, in the height that sizeHint
    // adds for the full form.
    editor->setGeometry(left, card.bottom() - kPublishRowPad - kFieldsHeight, card.right() - kPublishRowPad - left, kFieldsHeight);
}

bool PublishProductDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Acts on release of the left button; other events are left to the view.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    const int row = index.data(PublishEntriesModel::EntryRowRole).toInt();
    // Tested before the card, which contains it. The margin of 6 makes the 44 by 24 switch of a
    // row a target of 56 by 36.
    if (switchRect(option.rect).adjusted(-6, -6, 6, 6).contains(me->position().toPoint()))
        emit switchToggled(row);
    else if (publishCard(option.rect).contains(me->position().toPoint()))
        emit opened(row);
    // A release in the gap between cards emits nothing but is still taken as handled.
    return true;
}
