/*
 * Paints the customer's screen directly from a CustomerDisplayView. A change of the live state
 * runs rebuild, which makes a new view, starts a fade if the kind changed, checks the logo and
 * asks for a repaint. paintEvent draws the brand bar first, as its height fixes the area left to
 * the idle, cart or thank-you painter. view_ is the new view as soon as it is built; previous_ is
 * painted only while the fade runs. A logo at an address arrives later through a coroutine, which
 * checks that the page still wants it.
 */
#include "customer_display/ui/customer_display_page.h"

#include "catalogue/produit_image_loader.h"
#include "customer_display/customer_display_live.h"
#include "foundation/offline_safe.h"
#include "ui/icons.h"
#include "customer_display/ui/customer_display_palette.h"
#include "ui/theme.h"

#include <QCryptographicHash>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

using View = CustomerDisplayView;

int pick(const View& v, int compact, int wide) { return v.compact ? compact : wide; }

QFont textFont(int px, int weight) { return Theme::font(px, weight); }

// A text cut to at most lines lines of the width, the last one ending in an ellipsis.
QStringList wrapped(const QString& text, const QFont& font, int width, int lines) {
    const QFontMetrics fm(font);
    QStringList out;
    // Line breaks and runs of spaces become single spaces, so the search for a cut below has only
    // spaces to look for.
    QString rest = text.simplified();
    while (!rest.isEmpty() && out.size() < lines) {
        // The last line allowed takes all that remains and is elided if too wide. A rest that fits
        // ends the loop early, so short texts give fewer lines.
        if (out.size() == lines - 1 || fm.horizontalAdvance(rest) <= width) {
            out << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Shortened one character at a time until it fits. It stops at 1, so each pass uses up
        // some text even when the width is tiny.
        int cut = rest.size();
        while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > width) --cut;
        // The character after the cut is included, so a word that just fits is kept whole. For
        // "Merci beaucoup", 5 fitting characters cut at the space at 5; 8 fitting characters go
        // back to that same space. With no space found, the word itself is split.
        const int space = rest.left(cut + 1).lastIndexOf(QLatin1Char(' '));
        if (space > 0) cut = space;
        out << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    return out;
}

void drawText(QPainter& p, const QRect& r, int flags, const QString& text, const QFont& f, const QColor& c) {
    p.setFont(f);
    p.setPen(c);
    // Elided to the rectangle's width, so a long text ends in an ellipsis instead of running into
    // its neighbour.
    p.drawText(r, flags, QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
}

int textHeight(const QFont& f) { return QFontMetrics(f).height(); }

}  // namespace

CustomerDisplayPage::CustomerDisplayPage(CustomerDisplayLive& live, ProduitImageLoader& images, QWidget* parent)
    : QWidget(parent), live_(live), images_(images), fade_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("customerDisplayPage"));
    // Qt no longer clears the background for an opaque widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setDuration(kFadeMs);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&live_, &CustomerDisplayLive::changed, this, &CustomerDisplayPage::rebuild);
    // size() may not be final yet; resizeEvent builds the view again for the real size.
    view_ = View::of(live_.current(), size());
    previous_ = view_;
    loadLogo();
}

bool CustomerDisplayPage::fading() const { return fade_->state() == QAbstractAnimation::Running; }

void CustomerDisplayPage::rebuild() {
    const View next = View::of(live_.current(), size());
    // Only a change of kind fades. A line added to the cart is repainted at once, so quick
    // scanning does not flicker.
    if (next.kind != view_.kind) {
        previous_ = view_;
        // start does nothing on a running animation, so it is stopped first. A second change
        // during a fade then begins again from 0, out of the view that was coming in.
        fade_->stop();
        fade_->start();
    }
    view_ = next;
    loadLogo();
    update();
    emit shown();
}

void CustomerDisplayPage::resizeEvent(QResizeEvent*) {
    view_ = View::of(live_.current(), size());
    // The outgoing view's snapshot is gone, so it cannot be built again. Taking over the compact
    // flag is enough for a fade under way to use the same spacing as the incoming view.
    previous_.compact = view_.compact;
    emit shown();
}

void CustomerDisplayPage::loadLogo() {
    // The key that identifies the logo: its address, a digest of the picture's bytes, or empty
    // when the initial is shown.
    const QString source = view_.logo == View::Logo::address ? view_.logoAddress
                           : view_.logo == View::Logo::picture
                               ? QString::fromLatin1(QCryptographicHash::hash(view_.logoBytes, QCryptographicHash::Sha1).toHex())
                               : QString();
    // The same logo comes back with successive snapshots; an unchanged key spares decoding or
    // loading it again. An address whose load gave nothing is not asked for again until the key
    // changes.
    if (source == logoSource_) return;
    logoSource_ = source;
    // The old image goes at once, so it is never shown beside another brand's name while the new
    // one loads.
    logo_ = QImage();
    if (view_.logo == View::Logo::picture) logo_ = QImage::fromData(view_.logoBytes);
    else if (view_.logo == View::Logo::address) runInBackground(fetchLogo(this, view_.logoAddress));
}

// The address is taken by value because view_ may be replaced during the load, and the page is
// held by a QPointer, which turns null if it is destroyed.
QCoro::Task<void> CustomerDisplayPage::fetchLogo(QPointer<CustomerDisplayPage> self, QString address) {
    auto loading = self->images_.load(address);
    const std::optional<QByteArray> bytes = co_await loading;
    // If address B replaced A while A was loading, logoSource_ is now B and A's bytes are dropped.
    if (!self || self->logoSource_ != address || !bytes) co_return;
    self->logo_ = QImage::fromData(*bytes);
    self->update();
    emit self->shown();
}

int CustomerDisplayPage::paintBrandBar(QPainter& p, const View& v) const {
    const int pad = pick(v, 16, 28);
    const int circle = pick(v, 44, 52);
    // The bar is 44 + 2 * 12 = 68 high when compact, else 52 + 2 * 16 = 84. The caller starts the
    // view's area at this height.
    const int height = circle + 2 * pick(v, 12, 16);
    p.setPen(QPen(CustomerDisplayPalette::rule, 1));
    p.drawLine(0, height - 1, width(), height - 1);
    const QRect logo(pad, (height - circle) / 2, circle, circle);
    p.setPen(QPen(CustomerDisplayPalette::rule, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(logo);
    if (!logo_.isNull()) {
        QPainterPath clip;
        // The clip is one pixel inside the circle, so the picture does not cover the outline drawn
        // above.
        clip.addEllipse(QRectF(logo).adjusted(1, 1, -1, -1));
        p.save();
        p.setClipPath(clip);
        // Scaled to cover the circle, then centred, with the excess clipped away. In the 52 circle
        // a 200 x 100 picture becomes 104 x 52 and is drawn 26 to the left.
        const QImage cover = logo_.scaled(logo.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(logo.topLeft() - QPoint((cover.width() - circle) / 2, (cover.height() - circle) / 2), cover);
        p.restore();
    } else if (v.logo == View::Logo::initial) {
        // Drawn only when the view asks for the initial; a picture still loading leaves the white
        // circle empty.
        drawText(p, logo, Qt::AlignCenter, v.initial, textFont(int(circle * 0.42), 800), CustomerDisplayPalette::green);
    }
    int right = width() - pad;
    if (v.itemCount && v.kind == View::Kind::cart) {
        const QFont f = textFont(pick(v, 15, 18), 700);
        // The width is two more than the text needs, so drawText does not elide the count. The
        // brand name gets what remains to its left.
        const int w = QFontMetrics(f).horizontalAdvance(*v.itemCount) + 2;
        drawText(p, QRect(right - w, 0, w, height), Qt::AlignRight | Qt::AlignVCenter, *v.itemCount, f, CustomerDisplayPalette::grey);
        right -= w + pad;
    }
    const int left = logo.right() + pick(v, 12, 16);
    drawText(p, QRect(left, 0, right - left, height), Qt::AlignLeft | Qt::AlignVCenter, v.brandName,
             textFont(pick(v, 20, 24), 700), CustomerDisplayPalette::ink);
    return height;
}

namespace {

// What the three views paint below the brand bar, each in the area left to it.
struct CdPaintFrame {
    // The painter, view and area are borrowed, so a frame must not outlive the paintView call that
    // made it.
    QPainter& p;
    const View& v;
    const QRect& area;
    int pad;
    QFont credit;
    int creditH;
    // The credit line at the foot of a view on paper.
    void creditOnPaper() const {
        // The idle and thank-you views leave out creditH + 14 when they centre their block, so the
        // 14 here has to change together with theirs.
        drawText(p, QRect(area.left(), area.bottom() - 14 - creditH, area.width(), creditH), Qt::AlignCenter, v.credit, credit,
                 CustomerDisplayPalette::grey);
    }
};

void cdPaintIdle(const CdPaintFrame& f) {
    QPainter& p = f.p;
    const View& v = f.v;
    const QRect& area = f.area;
    const int pad = f.pad;
    const int creditH = f.creditH;
    const int w = qMin(640, area.width() - 2 * pad);
    const QFont big = textFont(pick(v, 36, 56), 700);
    const QFont small = textFont(pick(v, 16, 20), 500);
    const QStringList welcome = wrapped(v.welcome, big, w, 3);
    // The 12 is the gap before the smaller line and must match the y + 12 where that line is
    // drawn.
    const int h = int(welcome.size()) * textHeight(big) + 12 + textHeight(small);
    // Centred in what is left above the credit line. With an area at 84 and 636 high, a credit of
    // 16 and a block of 200, y is 84 + (636 - 16 - 14 - 200) / 2 = 287.
    int y = area.top() + (area.height() - creditH - 14 - h) / 2;
    const int x = area.left() + (area.width() - w) / 2;
    for (const QString& line : welcome) {
        drawText(p, QRect(x, y, w, textHeight(big)), Qt::AlignCenter, line, big, CustomerDisplayPalette::ink);
        y += textHeight(big);
    }
    drawText(p, QRect(x, y + 12, w, textHeight(small)), Qt::AlignCenter, v.emptyCart, small, CustomerDisplayPalette::grey);
    f.creditOnPaper();
}

// The due bar at the foot, and the discount above it; returns the top of what it painted.
int cdPaintCartFoot(const CdPaintFrame& f) {
    QPainter& p = f.p;
    const View& v = f.v;
    const QRect& area = f.area;
    const int pad = f.pad;
    const QFont& credit = f.credit;
    const int creditH = f.creditH;
    // The due bar first: the lines take what is left above it.
    const QFont label = textFont(pick(v, 15, 18), 700);
    const QFont amount = textFont(pick(v, 36, 52), 800);
    const int bandPad = pick(v, 14, 20);
    // From the top: padding, the row of label and total, 6, the credit line, padding. Without a
    // total the row needs only the label's height.
    const int bandH = bandPad * 2 + qMax(textHeight(label), v.total ? textHeight(amount) : 0) + 6 + creditH;
    // QRect::bottom() is the last row inside, hence the + 1: with a bottom of 719 and a band 120
    // high, the band covers rows 600 to 719.
    const QRect band(area.left(), area.bottom() - bandH + 1, area.width(), bandH);
    p.fillRect(band, CustomerDisplayPalette::green);
    const int amountH = v.total ? textHeight(amount) : textHeight(label);
    const QRect row(band.left() + pad, band.top() + bandPad, band.width() - 2 * pad, amountH);
    drawText(p, row, Qt::AlignLeft | Qt::AlignVCenter, v.totalLabel, label, Theme::alpha(Qt::white, 0.88));
    if (v.total) drawText(p, row, Qt::AlignRight | Qt::AlignVCenter, *v.total, amount, Qt::white);
    drawText(p, QRect(band.left(), row.bottom() + 6, band.width(), creditH), Qt::AlignCenter, v.credit, credit,
             Theme::alpha(Qt::white, 0.78));
    int bottom = band.top();
    // discountLabel is read without a check, so a view with a discount must carry its label too.
    if (v.discount) {
        const QFont f = textFont(pick(v, 16, 20), 700);
        const int h = textHeight(f) + 2 * pick(v, 8, 12);
        const QRect r(area.left() + pad, bottom - h, area.width() - 2 * pad, h);
        p.setPen(QPen(CustomerDisplayPalette::rule, 1));
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        drawText(p, r, Qt::AlignLeft | Qt::AlignVCenter, *v.discountLabel, textFont(pick(v, 16, 20), 600), CustomerDisplayPalette::ink);
        drawText(p, r, Qt::AlignRight | Qt::AlignVCenter, *v.discount, f, CustomerDisplayPalette::green);
        // The discount row takes its height away from the lines above it.
        bottom = r.top();
    }
    return bottom;
}

// The heading, then the lines down to bottom; when they overflow, the newest (last) stay in sight.
void cdPaintCartLines(const CdPaintFrame& f, int bottom) {
    QPainter& p = f.p;
    const View& v = f.v;
    const QRect& area = f.area;
    const int pad = f.pad;
    const QFont heading = textFont(pick(v, 22, 28), 700);
    int y = area.top() + pick(v, 14, 22);
    drawText(p, QRect(area.left() + pad, y, area.width() - 2 * pad, textHeight(heading)), Qt::AlignLeft | Qt::AlignVCenter,
             v.heading, heading, CustomerDisplayPalette::ink);
    y += textHeight(heading) + pick(v, 8, 12);
    // Rows, measured first; when they overflow, the newest (last) lines stay in sight.
    const QFont qty = textFont(pick(v, 18, 22), 800);
    const QFont name = textFont(pick(v, 18, 22), 600);
    const QFont detail = textFont(pick(v, 13, 15), 500);
    const QFont total = textFont(pick(v, 18, 22), 700);
    const int qtyW = pick(v, 36, 44);
    const int rowPad = pick(v, 10, 14);
    struct Row {
        QStringList name;
        int height;
    };
    const int left = area.left() + pad;
    const int right = area.right() - pad;
    QList<Row> rows;
    for (const View::Line& line : v.lines) {
        // The 12 keeps the name clear of the total. The drawing loop repeats this sum, and both
        // must agree or the names would be wrapped for another width than they are drawn in.
        const int totalW = line.total ? QFontMetrics(total).horizontalAdvance(*line.total) + 12 : 0;
        const int nameW = right - left - qtyW - totalW;
        // Long names take at most two lines. The floor of 40 keeps a width to wrap to when a wide
        // total leaves almost none.
        const QStringList names = wrapped(line.name, name, qMax(40, nameW), 2);
        // With a name line of 27 and a detail of 18, a wide row of two name lines is 2 * 14 + 2 *
        // 27 + 18 + 2 = 102 high.
        const int h = 2 * rowPad + int(names.size()) * textHeight(name) + (line.detail.isEmpty() ? 0 : textHeight(detail) + 2);
        rows << Row{names, h};
    }
    // Rows are dropped from the oldest until the rest fits: heights 50, 50 and 80 in a room of 140
    // add up to 180, so the first goes and 130 remain. The last row is never dropped, and an empty
    // cart skips the loop.
    int first = 0;
    int needed = 0;
    for (const Row& r : rows) needed += r.height;
    while (first < rows.size() - 1 && needed > bottom - y) needed -= rows[first++].height;
    p.save();
    // A single row taller than the room is cut here instead of running over the discount or the
    // due bar.
    p.setClipRect(QRect(area.left(), y, area.width(), bottom - y));
    for (int i = first; i < v.lines.size(); ++i) {
        const View::Line& line = v.lines[i];
        const Row& r = rows[i];
        // The rule separates two rows, so the first one shown has none above it, even when older
        // rows were dropped.
        if (i > first) {
            p.setPen(QPen(CustomerDisplayPalette::rule, 1));
            p.drawLine(left, y, right, y);
        }
        int ty = y + rowPad;
        // Given the name's line height, so the quantity is level with the first line of a wrapped
        // name.
        drawText(p, QRect(left, ty, qtyW, textHeight(name)), Qt::AlignLeft | Qt::AlignVCenter, line.quantity, qty,
                 CustomerDisplayPalette::green);
        const int totalW = line.total ? QFontMetrics(total).horizontalAdvance(*line.total) + 12 : 0;
        if (line.total)
            drawText(p, QRect(right - totalW, ty, totalW, textHeight(name)), Qt::AlignRight | Qt::AlignVCenter, *line.total,
                     total, CustomerDisplayPalette::ink);
        const QRect text(left + qtyW, ty, right - left - qtyW - totalW, textHeight(name));
        for (const QString& n : r.name) {
            drawText(p, QRect(text.left(), ty, text.width(), textHeight(name)), Qt::AlignLeft | Qt::AlignVCenter, n, name,
                     CustomerDisplayPalette::ink);
            ty += textHeight(name);
        }
        if (!line.detail.isEmpty())
            drawText(p, QRect(text.left(), ty + 2, text.width(), textHeight(detail)), Qt::AlignLeft | Qt::AlignVCenter,
                     line.detail, detail, CustomerDisplayPalette::grey);
        // Advances by the measured height, not by ty, so anything added to the drawing of a row
        // must be added to its measurement as well.
        y += r.height;
    }
    p.restore();
}

void cdPaintThankYou(const CdPaintFrame& f) {
    QPainter& p = f.p;
    const View& v = f.v;
    const QRect& area = f.area;
    const int pad = f.pad;
    const int creditH = f.creditH;
    const int w = qMin(560, area.width() - 2 * pad);
    const int x = area.left() + (area.width() - w) / 2;
    const int circle = pick(v, 72, 88);
    const QFont message = textFont(pick(v, 32, 44), 700);
    const QFont see = textFont(pick(v, 16, 18), 500);
    const QFont paidLabel = textFont(pick(v, 12, 13), 700);
    const QFont paid = textFont(pick(v, 32, 40), 800);
    const QFont ref = textFont(pick(v, 14, 16), 600);
    const QStringList lines = wrapped(v.thankYou, message, w, 3);
    const int cardPad = pick(v, 16, 22);
    // Zero also stands for "no card", both in the block's height and at the drawing below.
    int cardH = 0;
    if (v.paidCard) {
        cardH = 2 * cardPad;
        if (v.paid) cardH += textHeight(paidLabel) + 4 + textHeight(paid);
        // The 8 separates the reference from the amount and is left out when there is no amount.
        // With a wide padding of 22 and texts of 17, 52 and 21, the card is 44 + 17 + 4 + 52 + 8 +
        // 21 = 146 high.
        if (v.orderRef) cardH += (v.paid ? 8 : 0) + textHeight(ref);
    }
    const int gap = pick(v, 14, 20);
    const int h = circle + gap + int(lines.size()) * textHeight(message) + 6 + textHeight(see) + (cardH ? gap + cardH : 0);
    // In a low window the block keeps 8 below the brand bar instead of sliding up under it: an
    // area of 300, a credit of 16 and a block of 320 would give -25.
    int y = area.top() + qMax(8, (area.height() - creditH - 14 - h) / 2);
    const QRect disc(x + (w - circle) / 2, y, circle, circle);
    p.setPen(Qt::NoPen);
    p.setBrush(CustomerDisplayPalette::green);
    p.drawEllipse(disc);
    // The check mark is a glyph of the icon font, sized in pixels in proportion to its disc: 52 in
    // the wide disc of 88.
    QFont icon(Theme::iconFamily());
    icon.setPixelSize(int(circle * 0.6));
    p.setFont(icon);
    p.setPen(Qt::white);
    p.drawText(disc, Qt::AlignCenter, Icons::glyph(QStringLiteral("check")));
    y += circle + gap;
    for (const QString& line : lines) {
        drawText(p, QRect(x, y, w, textHeight(message)), Qt::AlignCenter, line, message, CustomerDisplayPalette::ink);
        y += textHeight(message);
    }
    drawText(p, QRect(x, y + 6, w, textHeight(see)), Qt::AlignCenter, v.seeYou, see, CustomerDisplayPalette::grey);
    y += 6 + textHeight(see);
    if (cardH) {
        y += gap;
        const QRect card(x, y, w, cardH);
        p.setPen(QPen(CustomerDisplayPalette::rule, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, 18, 18);
        int cy = card.top() + cardPad;
        // paidLabel is read without a check, so it must be set whenever paid is. The steps here
        // repeat those summed into cardH.
        if (v.paid) {
            drawText(p, QRect(x, cy, w, textHeight(paidLabel)), Qt::AlignCenter, *v.paidLabel, paidLabel, CustomerDisplayPalette::grey);
            cy += textHeight(paidLabel) + 4;
            drawText(p, QRect(x, cy, w, textHeight(paid)), Qt::AlignCenter, *v.paid, paid, CustomerDisplayPalette::ink);
            cy += textHeight(paid) + 8;
        }
        if (v.orderRef) drawText(p, QRect(x, cy, w, textHeight(ref)), Qt::AlignCenter, *v.orderRef, ref, CustomerDisplayPalette::grey);
    }
    f.creditOnPaper();
}

}  // namespace

void CustomerDisplayPage::paintView(QPainter& p, const View& v, const QRect& area) const {
    const QFont credit = textFont(12, 600);
    const CdPaintFrame frame{p, v, area, pick(v, 16, 32), credit, textHeight(credit)};
    switch (v.kind) {
    case View::Kind::idle: cdPaintIdle(frame); break;
    // The foot is the argument, so it is painted first, and the top it returns is the limit for
    // the lines.
    case View::Kind::cart: cdPaintCartLines(frame, cdPaintCartFoot(frame)); break;
    case View::Kind::thankYou: cdPaintThankYou(frame); break;
    }
}

void CustomerDisplayPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Covers every pixel, as the opaque attribute requires, before anything is drawn on it.
    p.fillRect(rect(), CustomerDisplayPalette::paper);
    // The bar follows the view it belongs to (its item count is the cart's).
    const int bar = paintBrandBar(p, view_);
    const QRect area(0, bar, width(), height() - bar);
    if (!fading()) {
        paintView(p, view_, area);
        return;
    }
    // Runs from 0 to 1 over the fade. The brand bar is outside it and already shows the new view.
    const double t = fade_->currentValue().toDouble();
    p.save();
    // The old view leaves slowly at first: at t = 0.5 its opacity is 1 - 0.125 = 0.875.
    p.setOpacity(1.0 - QEasingCurve(QEasingCurve::InCubic).valueForProgress(t));
    paintView(p, previous_, area);
    // Brings the opacity back to full, or the veil of paper below would be thinned by the old
    // view's opacity.
    p.restore();
    // The veil hides the old view faster than its own fading does. At t = 0.5 it is 0.875 opaque,
    // leaving about a tenth of the old view to show through, so the two texts hardly mix.
    p.fillRect(area, Theme::alpha(CustomerDisplayPalette::paper, QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t)));
    p.setOpacity(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
    paintView(p, view_, area);
}
