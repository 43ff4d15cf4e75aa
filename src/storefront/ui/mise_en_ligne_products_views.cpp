/*
 * Paints the selection toolbar and the product tiles of the wizard's products step. The toolbar is
 * built from plain counts and callbacks and keeps no link to the selection, so a changed selection
 * needs a new toolbar. The delegate reads each product through the model's roles and picks the
 * list or the grid painter by the layout last given to setLayout. Both painters share one
 * thumbnail routine, which draws from the loader's cache or else starts a load and emits
 * repaintWanted when it ends. The view's owner has to connect that signal, or a loaded picture
 * waits for the next chance repaint.
 */
#include "storefront/ui/mise_en_ligne_products_views.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "storefront/mise_en_ligne_products_model.h"
#include "storefront/mise_en_ligne_wizard_state.h"
#include "ui/checkout_ui_theme.h"
#include "ui/flow_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

namespace {
const QColor kTilePictureGround(0xEE, 0xEE, 0xEE);
const QColor kNoPhotoText(0xEF, 0x6C, 0x00);
const QColor kNoPhotoFill(0xFF, 0xF3, 0xE0);
const QColor kNoPhotoBorder(0xFF, 0xCC, 0x80);
// A list row is 88 high: the card takes 80 and the gap is the empty strip of 8 at the bottom of
// the cell. The view itself therefore needs no spacing.
constexpr int kListTileHeight = 80;
constexpr int kListGap = 8;
// Used for both the cache lookup and the load request, so that a paint after the load looks up the
// very size that was asked for. Both tile forms scale from it.
constexpr int kThumbSide = 160;

// The font must be the one the painter then draws with, or the cut falls at the wrong width.
QString productsElided(const QString& text, const QFont& font, int width) { return QFontMetrics(font).elidedText(text, Qt::ElideRight, width); }
}  // namespace

BulkChip::BulkChip(const QString& label, bool selected, QWidget* parent) : QAbstractButton(parent), selected_(selected) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Set on the widget because sizeHint measures with font() and paintEvent draws with it; the
    // two have to agree.
    setFont(Theme::font(12, 600));
}

// Leaves 14 pixels on each side of the text: a label 60 wide gives a chip of 88 by 32.
QSize BulkChip::sizeHint() const { return {QFontMetrics(font()).horizontalAdvance(text()) + 28, 32}; }

void BulkChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the one-pixel outline falls on whole pixels and is not cut at the
    // widget's edge. A chip 32 high gives a shape 31 high with a radius of 15.5, hence fully round
    // ends.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(selected_ ? Theme::brand : Theme::border, 1));
    p.setBrush(selected_ ? Theme::alpha(Theme::brand, 0.15) : Theme::surface);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(selected_ ? Theme::brand : Theme::darkText);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

ProductsToolbar::ProductsToolbar(int selectedCount, int total, int withPhotoCount, bool allSelected, bool wide, Actions actions,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ProductsToolbar"));
    // Decides which chips are lit and whether the toggle may be used; allSelected only picks the
    // toggle's icon and tooltip.
    const MiseEnLigneProductPicker::BulkChips state = MiseEnLigneProductPicker::bulkChips(selectedCount, total, withPhotoCount);
    auto* count = HeadingKit::label(CountText::trParams(QStringLiteral("ma_vitrine_products_selected_count"), QStringLiteral("count"), selectedCount,
                                                        {{QStringLiteral("total"), QString::number(total)}}),
                                    CheckoutUiTheme::title(wide ? 15 : 14), this);
    count->setObjectName(QStringLiteral("ProductsCount"));
    auto* toggle = new QToolButton(this);
    toggle->setObjectName(QStringLiteral("ProductsToggleAll"));
    toggle->setAutoRaise(true);
    toggle->setIcon(Icons::icon(allSelected ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"), Theme::brand, 22));
    toggle->setToolTip(T(allSelected ? "ma_vitrine_products_deselect_all" : "ma_vitrine_products_select_all"));
    // Both conditions must hold, so an empty callback is enough to grey the button whatever the
    // counts say.
    toggle->setEnabled(bool(actions.toggleAll) && state.toggleEnabled);
    connect(toggle, &QToolButton::clicked, this, [f = actions.toggleAll] { if (f) f(); });
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // A tap does not change the chip's own look; it only calls back, and the new look comes with
    // the next toolbar. The callback is moved into the connection because it has to outlive this
    // constructor.
    const auto chip = [&](const QString& label, bool selected, const char* name, std::function<void()> tap) {
        auto* c = new BulkChip(label, selected, chips);
        c->setObjectName(QString::fromLatin1(name));
        connect(c, &BulkChip::clicked, this, [tap = std::move(tap)] { if (tap) tap(); });
        flow->addWidget(c);
    };
    chip(T("ma_vitrine_products_select_all"), state.all, "ChipAll", actions.selectAll);
    chip(trParams(QStringLiteral("ma_vitrine_products_with_photo"), {{QStringLiteral("count"), QString::number(withPhotoCount)}}),
         state.withPhoto, "ChipWithPhoto", actions.selectWithPhoto);
    chip(T("ma_vitrine_products_deselect_all"), state.none, "ChipNone", actions.selectNone);
    // Wide puts the count, the chips and the toggle on one row, the chips taking the spare width.
    // Narrow keeps the count and the toggle on top and gives the chips the full width below.
    if (wide) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 16);
        row->setSpacing(12);
        count->setMinimumWidth(140);
        count->setMaximumWidth(220);
        count->setWordWrap(true);
        row->addWidget(count);
        row->addWidget(chips, 1);
        row->addSpacing(4);
        row->addWidget(toggle);
    } else {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(14, 12, 14, 14);
        col->setSpacing(4);
        auto* row = new QHBoxLayout;
        count->setWordWrap(true);
        row->addWidget(count, 1);
        row->addWidget(toggle);
        col->addLayout(row);
        col->addWidget(chips);
    }
}

void ProductsToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Three pixels stay free at the bottom for the shadow, which is the same shape moved down by
    // 2: in a toolbar 60 high the card ends at 57 and the shadow at 59.
    const QRectF r = QRectF(rect()).adjusted(1, 0.5, -1, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::nearBlack, 0.05));
    p.drawRoundedRect(r.translated(0, 2), 14, 14);
    p.setPen(QPen(Theme::border, 1));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(r, 14, 14);
}

ProductSelectTileDelegate::ProductSelectTileDelegate(ProduitImageLoader& images, QObject* parent)
    : QStyledItemDelegate(parent), images_(images) {}

// Only stores the values and signals nothing, so the caller must have the view lay its items out
// again afterwards.
void ProductSelectTileDelegate::setLayout(ProductTileLayout layout, QSize gridCell) {
    layout_ = layout;
    gridCell_ = gridCell;
}

QSize ProductSelectTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A default QSize is invalid, so a grid layout set without a cell falls through to the list
    // size below.
    if (layout_ == ProductTileLayout::grid && gridCell_.isValid()) return gridCell_;
    // The option may carry no width yet when the view first measures; 320 stands in for it.
    return {option.rect.width() > 0 ? option.rect.width() : 320, kListTileHeight + kListGap};
}

void ProductSelectTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view uses one painter for all its cells, so pens, fonts and hints must not leak into the
    // next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (layout_ == ProductTileLayout::grid)
        paintGrid(painter, option.rect, index);
    else
        paintList(painter, option.rect, index);
    painter->restore();
}

void ProductSelectTileDelegate::paintThumb(QPainter* p, const QRect& r, const QString& url, bool hasPhoto, int radius) const {
    p->save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(r), radius, radius);
    p->setClipPath(clip);
    p->fillRect(r, kTilePictureGround);
    // A product without a photo is never looked up or requested, whatever its URL holds.
    const QImage* img = hasPhoto ? images_.cachedThumbnail(url, kThumbSide) : nullptr;
    if (img && !img->isNull()) {
        // Fills the box and lets the clip cut the overflow: a 160 by 80 picture in a box of 56
        // becomes 112 by 56 and loses 28 on each side. The 1 added below makes up for
        // QRect::center rounding down on even sizes.
        const QSize s = img->size().scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        p->drawImage(QRect(r.center().x() - s.width() / 2 + 1, r.center().y() - s.height() / 2 + 1, s.width(), s.height()), *img);
    } else {
        // Each URL is requested once per delegate. Without this set, every repaint before the
        // picture arrives would start another load.
        if (hasPhoto && !asked_.contains(url)) {
            asked_.insert(url);
            // Qt declares paint as const, while the signal and the guarded pointer need a
            // non-const object.
            auto* self = const_cast<ProductSelectTileDelegate*>(this);
            // The load may end after the page and its delegate are gone; the guard is then null
            // and the continuation returns before touching any member.
            QPointer<ProductSelectTileDelegate> guard(self);
            auto task = images_.thumbnail(url, kThumbSide);
            task.then([guard, url](const std::optional<QImage>& loaded) {
                if (!guard) return;
                if (!loaded) guard->failed_.insert(url);
                emit guard->repaintWanted();
            });
        }
        // The broken icon appears only once a load has come back empty. Until then a product with
        // a photo shows the same plain icon as one without.
        const bool broken = hasPhoto && failed_.contains(url);
        // A third of the shorter side, but at least 16: the 56 pixel list thumbnail gets 18, a box
        // of 40 gets 16 instead of 13.
        const int side = std::max(16, std::min(r.width(), r.height()) / 3);
        Icons::icon(broken ? QStringLiteral("broken_image") : QStringLiteral("image"), Theme::slate, side)
            .paint(p, QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side));
    }
    p->restore();
}

void ProductSelectTileDelegate::paintList(QPainter* p, const QRect& cell, const QModelIndex& index) const {
    const bool selected = index.data(MiseEnLigneProductsModel::selectedRole).toBool();
    const bool hasPhoto = index.data(MiseEnLigneProductsModel::hasPhotoRole).toBool();
    const QRect card = cell.adjusted(0, 0, 0, -kListGap);
    const double bw = selected ? 1.6 : 1;
    p->setPen(QPen(selected ? Theme::brand : Theme::border, bw));
    // The outline is inset by half its pen, so the thicker selected one grows inwards and stays
    // inside the card.
    p->setBrush(Theme::surface);
    p->drawRoundedRect(QRectF(card).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 14, 14);
    const QRect thumb(card.left() + 12, card.top() + (card.height() - 56) / 2, 56, 56);
    paintThumb(p, thumb, index.data(MiseEnLigneProductsModel::imageRole).toString(), hasPhoto, 10);
    const int markSide = 24;
    const QRect mark(card.right() - 12 - markSide, card.center().y() - markSide / 2, markSide, markSide);
    Icons::icon(selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), selected ? Theme::brand : Theme::slate, markSide)
        .paint(p, mark);
    const int textLeft = thumb.right() + 12;
    // The text gets what the thumbnail and the mark leave. In a card 600 wide starting at 0, the
    // text begins at 79, the mark at 563, and 474 pixels remain.
    const int textWidth = mark.left() - 10 - textLeft;
    const QFont nameFont = Theme::font(14, 700);
    p->setFont(nameFont);
    p->setPen(Theme::darkText);
    p->drawText(QRect(textLeft, card.top() + 18, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                productsElided(index.data(MiseEnLigneProductsModel::nameRole).toString(), nameFont, textWidth));
    const QFont small = Theme::font(12, 500);
    p->setFont(small);
    p->setPen(hasPhoto ? Theme::slate : kNoPhotoText);
    // The warning takes the place of the price, so an unphotographed product shows no price in
    // list form.
    const QString under = hasPhoto ? index.data(MiseEnLigneProductsModel::priceTextRole).toString() : T("ma_vitrine_products_no_photo");
    p->drawText(QRect(textLeft, card.top() + 42, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, productsElided(under, small, textWidth));
}

void ProductSelectTileDelegate::paintGrid(QPainter* p, const QRect& cell, const QModelIndex& index) const {
    const bool selected = index.data(MiseEnLigneProductsModel::selectedRole).toBool();
    const bool hasPhoto = index.data(MiseEnLigneProductsModel::hasPhotoRole).toBool();
    // The margin also holds the shadow, which moves down by at most 3 and so stays within the
    // cell.
    const QRect card = cell.adjusted(6, 6, -6, -6);
    p->setPen(Qt::NoPen);
    p->setBrush(Theme::alpha(Theme::nearBlack, selected ? 0.12 : 0.06));
    p->drawRoundedRect(QRectF(card).translated(0, selected ? 3 : 1), 16, 16);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(card), 16, 16);
    p->save();
    p->setClipPath(clip);
    p->fillRect(card, Theme::surface);
    // The heights under the picture: a gap of 10, two name lines of 20, a gap of 4, the price at
    // 18 and a margin of 12, 84 in all. A card 328 high leaves 244 for the picture; a very low
    // card still gets 40.
    const int textBlock = 10 + 40 + 4 + 18 + 12;
    const QRect picture(card.left(), card.top(), card.width(), std::max(40, card.height() - textBlock));
    paintThumb(p, picture, index.data(MiseEnLigneProductsModel::imageRole).toString(), hasPhoto, 0);
    // The tick on its white badge, top right.
    const QRect badge(picture.right() - 10 - 30, picture.top() + 10, 30, 30);
    p->setPen(Qt::NoPen);
    p->setBrush(Theme::alpha(Theme::surface, 0.92));
    p->drawEllipse(badge);
    Icons::icon(selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), selected ? Theme::brand : Theme::slate, 22)
        .paint(p, badge.adjusted(4, 4, -4, -4));
    if (!hasPhoto) {
        const QFont pill = Theme::font(10, 600);
        const QString warn = T("ma_vitrine_products_no_photo");
        const int maxW = picture.width() - 20;
        // The pill shrinks to its text plus 8 on each side, and the text is elided first if it is
        // too long. In a picture 200 wide the pill may take 180 and its text 164.
        const QString shown = productsElided(warn, pill, maxW - 16);
        const int w = std::min(maxW, QFontMetrics(pill).horizontalAdvance(shown) + 16);
        const QRect r(picture.left() + 10, picture.bottom() - 10 - 20, w, 20);
        p->setPen(QPen(kNoPhotoBorder, 1));
        p->setBrush(kNoPhotoFill);
        p->drawRoundedRect(QRectF(r), 10, 10);
        p->setFont(pill);
        p->setPen(kNoPhotoText);
        p->drawText(r, Qt::AlignCenter, shown);
    }
    const QRect text(card.left() + 12, picture.bottom() + 10, card.width() - 24, card.bottom() - picture.bottom() - 22);
    const QFont nameFont = Theme::font(14, 700);
    p->setFont(nameFont);
    p->setPen(Theme::darkText);
    const QFontMetrics fm(nameFont);
    // Two lines at most, the second elided.
    const QString name = index.data(MiseEnLigneProductsModel::nameRole).toString();
    QString first = name;
    QString second;
    if (fm.horizontalAdvance(name) > text.width()) {
        // Drops characters from the end until the rest fits, keeping at least one. If "Grand sac
        // en cui" is what fits of "Grand sac en cuir noir", the last space is at 12, so the lines
        // are "Grand sac en" and "cuir noir".
        int cut = name.size();
        while (cut > 1 && fm.horizontalAdvance(name.left(cut)) > text.width()) --cut;
        const int space = name.left(cut).lastIndexOf(u' ');
        // Without a space the word itself is broken. A space at 0 does not count, as it would
        // leave the first line empty.
        if (space > 0) cut = space;
        first = name.left(cut).trimmed();
        second = productsElided(name.mid(cut).trimmed(), nameFont, text.width());
    }
    p->drawText(QRect(text.left(), text.top(), text.width(), 20), Qt::AlignLeft | Qt::AlignVCenter, first);
    if (!second.isEmpty()) p->drawText(QRect(text.left(), text.top() + 20, text.width(), 20), Qt::AlignLeft | Qt::AlignVCenter, second);
    p->setFont(Theme::font(12, 700));
    p->setPen(Theme::brand);
    // The offset is fixed at two name lines plus 4, so prices line up across a row even when some
    // names need only one line.
    p->drawText(QRect(text.left(), text.top() + 44, text.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(MiseEnLigneProductsModel::priceTextRole).toString());
    p->restore();
    // The outline comes last because the picture reaches the card's edges and would cover it.
    const double bw = selected ? 1.8 : 1;
    p->setPen(QPen(selected ? Theme::brand : Theme::border, bw));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(card).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 16, 16);
}
