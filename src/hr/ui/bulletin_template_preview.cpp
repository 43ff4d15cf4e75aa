/*
 * Paints a payslip layout as a small sheet of paper, with filled bars and boxes in place of
 * figures. paintEvent finds the factor that fits the widget and hands over to paintDesign, which
 * draws the card and then the head, the employee block with its metrics, the table and the totals.
 * These sections share one BtpPen: each starts at its y and leaves y below what it drew, so a
 * taller variant pushes the rest down. The layout definition picks the variant of each section and
 * the accent colour.
 */
#include "hr/ui/bulletin_template_preview.h"

#include "foundation/app_translations.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// The printed page's own colours, not the screen's: the miniature is a picture of paper.
const QColor kBtpInk(0x11, 0x11, 0x11);
const QColor kBtpLight(0xD1, 0xD5, 0xDB);
const QColor kBtpRule(0xE5, 0xE7, 0xEB);
const QColor kBtpShade(0xF3, 0xF4, 0xF6);
const QColor kBtpStripe(0xFA, 0xFA, 0xFA);
const QColor kBtpCaption(0x9C, 0xA3, 0xAF);

// 176 / 108 is about 1.63 and 228 / 142 about 1.61, so the two cards have nearly, but not exactly,
// the same shape.
constexpr int kBtpCompactWidth = 108;
constexpr int kBtpCompactHeight = 142;
constexpr int kBtpRegularWidth = 176;
constexpr int kBtpRegularHeight = 228;

// Draws in the compact design's units; the regular size is the same drawing a little larger
// with one more table row.
struct BtpPen {
    QPainter& p;
    double left, right;  // the content's edges
    // The next free height. The helpers below take their positions as arguments and leave it
    // alone; the sections move it on.
    double y = 0;

    double width() const { return right - left; }
    // A corner radius of half the height makes the ends fully round. bold picks the dark ink, not
    // a thicker bar.
    void bar(double x, double yy, double w, bool bold, double h = 2.6) const {
        QPainterPath path;
        path.addRoundedRect(QRectF(x, yy, w, h), h / 2, h / 2);
        p.fillPath(path, bold ? kBtpInk : kBtpLight);
    }
    void colored(double x, double yy, double w, const QColor& c, double h = 2.6) const {
        QPainterPath path;
        path.addRoundedRect(QRectF(x, yy, w, h), h / 2, h / 2);
        p.fillPath(path, c);
    }
    void rule(double yy, const QColor& c, double t = 0.6) const { p.fillRect(QRectF(left, yy, width(), t), c); }
    // The stroke is centred on the edge of r, so half of t falls outside it. Pen and brush are put
    // back because the painter is shared by what follows.
    void frame(const QRectF& r, const QColor& c, double t = 0.6, double radius = 1.5) const {
        p.save();
        p.setPen(QPen(c, t));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
        p.restore();
    }
};

QColor btpAccent(const BulletinTemplateDefinition& t) { return QColor::fromRgba(t.accentColor); }

// Positions are offsets from d.y, which moves once at the end of each case by the drawn height and
// a gap: the standard rule ends at 13.8 and y moves 17.
void btpHead(BtpPen& d, const BulletinTemplateDefinition& t) {
    const double l = d.left, r = d.right, w = d.width();
    switch (t.header) {
    case BulletinHeaderVariant::standard:
        d.p.fillRect(QRectF(l, d.y, 10, 10), kBtpShade);
        d.bar(l + 13, d.y + 1, w * 0.30, true);
        d.bar(l + 13, d.y + 6, w * 0.22, false);
        d.bar(r - w * 0.28, d.y + 1, w * 0.28, true);
        d.bar(r - w * 0.20, d.y + 6, w * 0.20, false);
        d.rule(d.y + 13, kBtpInk, 0.8);
        d.y += 17;
        break;
    case BulletinHeaderVariant::centered: {
        const double c = (l + r) / 2;
        d.p.fillRect(QRectF(c - 5, d.y, 10, 10), kBtpShade);
        // A bar is centred by starting half its width left of c: with w = 92, 0.17 * 92 = 15.64
        // left of 54 gives 38.36 to 69.64.
        d.bar(c - w * 0.17, d.y + 12, w * 0.34, false);
        d.bar(c - w * 0.12, d.y + 16.5, w * 0.24, false);
        d.rule(d.y + 21, kBtpRule, 0.6);
        d.bar(c - w * 0.20, d.y + 23.5, w * 0.40, true);
        d.y += 30;
        break;
    }
    case BulletinHeaderVariant::topBand: {
        const QColor accent = btpAccent(t);
        // The band reaches 4 beyond the content on both sides, from 4 to 104 on the 108 wide card.
        d.p.fillRect(QRectF(l - 4, d.y, w + 8, 16), accent);
        d.p.fillRect(QRectF(l, d.y + 4, 8, 8), QColor(255, 255, 255, 90));
        d.colored(l + 11, d.y + 4.5, w * 0.34, QColor(255, 255, 255, 230));
        d.colored(l + 11, d.y + 9, w * 0.22, QColor(255, 255, 255, 150));
        d.bar(l, d.y + 19, w * 0.30, false);
        d.bar(r - w * 0.26, d.y + 19, w * 0.26, true);
        d.y += 25;
        break;
    }
    case BulletinHeaderVariant::split: {
        const double split = l + w * 0.6;
        d.bar(l, d.y + 1, w * 0.40, true);
        d.bar(l, d.y + 6, w * 0.30, false);
        d.bar(l, d.y + 10.5, w * 0.22, false);
        // The box takes the rest of the width after a gap of 2: split is 8 + 55.2 = 63.2, so it
        // runs from 65.2 to 100.
        d.frame(QRectF(split + 2, d.y, r - split - 2, 14), kBtpRule);
        d.bar(split + 5, d.y + 3.5, (r - split) * 0.6, true);
        d.bar(split + 5, d.y + 8, (r - split) * 0.45, false);
        d.y += 19;
        break;
    }
    case BulletinHeaderVariant::compact:
        d.p.fillRect(QRectF(l, d.y, 7, 7), kBtpShade);
        d.bar(l + 9, d.y + 0.5, w * 0.22, false, 2.2);
        d.bar(l + 9, d.y + 4.3, w * 0.16, false, 2.2);
        d.bar(r - w * 0.26, d.y, w * 0.26, true, 2.4);
        d.bar(r - w * 0.18, d.y + 4.3, w * 0.18, false, 2.2);
        d.y += 11;
        break;
    }
}

// Called by btpEmployee, not by paintDesign, with y just below the employee lines. The table
// starts wherever the chosen case leaves y.
void btpMetrics(BtpPen& d, const BulletinTemplateDefinition& t) {
    const double l = d.left, w = d.width();
    switch (t.metrics) {
    case BulletinMetricsVariant::row: {
        const QRectF box(l, d.y, w, 12);
        d.frame(box, kBtpRule);
        const double cell = w / 4;
        for (int i = 0; i < 4; ++i) {
            const double x = l + i * cell;
            // The first cell has no separator, as the frame already draws that edge.
            if (i > 0) d.p.fillRect(QRectF(x, d.y + 2, 0.5, 8), kBtpRule);
            d.bar(x + 3, d.y + 2.8, cell * 0.5, true, 2.2);
            d.bar(x + 3, d.y + 6.8, cell * 0.65, false, 2.2);
        }
        d.y += 16;
        break;
    }
    case BulletinMetricsVariant::grid: {
        // Two cells and a gap of 3 fill the width: (92 - 3) / 2 = 44.5.
        const double cell = (w - 3) / 2;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                const double x = l + col * (cell + 3), yy = d.y + row * 12;
                d.frame(QRectF(x, yy, cell, 10), kBtpRule);
                d.bar(x + 3, yy + 2, cell * 0.4, true, 2.2);
                d.bar(x + 3, yy + 5.8, cell * 0.6, false, 2.2);
            }
        d.y += 27;
        break;
    }
    case BulletinMetricsVariant::inline_:
        d.bar(l, d.y, w * 0.85, false);
        d.y += 6;
        break;
    case BulletinMetricsVariant::pills: {
        double x = l, yy = d.y;
        const double pill = w * 0.36;
        for (int i = 0; i < 3; ++i) {
            // Wraps before a pill would cross the right edge. At 33.12 wide, the first two start
            // at 8 and 44.12; the third, at 80.24, would end at 113.36, past 100, so it opens a
            // second row.
            if (x + pill > d.right) {
                x = l;
                yy += 10;
            }
            d.frame(QRectF(x, yy, pill, 8), kBtpRule, 0.6, 4);
            d.bar(x + 3, yy + 2.7, pill * 0.6, i == 0, 2.4);
            x += pill + 3;
        }
        d.y = yy + 12;
        break;
    }
    }
}

void btpEmployee(BtpPen& d, const BulletinTemplateDefinition& t) {
    const double l = d.left, w = d.width();
    const bool inlineFigures = t.metrics == BulletinMetricsVariant::inline_;
    const double top = d.y;
    // The inline form has no caption; y then stays at top and the lines take its place.
    if (!inlineFigures) {
        QFont f;
        f.setPixelSize(4);
        f.setBold(true);
        d.p.save();
        d.p.setFont(f);
        d.p.setPen(kBtpCaption);
        d.p.drawText(QRectF(l, d.y, w, 5), Qt::AlignLeft | Qt::AlignVCenter,
                     AppTranslations::tr(QStringLiteral("employee_info")).toUpper());
        d.p.restore();
        d.y += 7;
    }
    for (int i = 0; i < 2; ++i) {
        d.bar(l, d.y, w * 0.18, i == 0);
        d.bar(l + w * 0.24, d.y, w * 0.42, i == 0);
        d.y += 5;
    }
    // Drawn after the lines because its height depends on where y ended. With the caption y has
    // moved 7 + 2 * 5 = 17, so the frame runs from top - 2 to top + 17.
    if (t.framedEmployee()) d.frame(QRectF(l - 2, top - 2, w + 4, d.y - top + 2), kBtpRule);
    d.y += 2;
    btpMetrics(d, t);
}

void btpTable(BtpPen& d, const BulletinTemplateDefinition& t, int bodyRows) {
    const double l = d.left, w = d.width();
    constexpr double rowH = 6.5;
    const double top = d.y;
    // Header and body share these three columns, so their bars line up.
    const auto cells = [&](double yy, bool bold) {
        d.bar(l + 2, yy + 2, w * 0.34, bold, 2.2);
        d.bar(l + w * 0.52, yy + 2, w * 0.16, bold, 2.2);
        d.bar(l + w * 0.78, yy + 2, w * 0.18, bold, 2.2);
    };
    d.p.fillRect(QRectF(l, d.y, w, rowH), kBtpShade);
    cells(d.y, true);
    d.y += rowH;
    for (int i = 0; i < bodyRows; ++i) {
        // Counting from 0, the tint falls on the second and fourth body rows. It goes down before
        // the bars, which it would otherwise cover.
        if (t.table == BulletinTableVariant::striped && i % 2 == 1) d.p.fillRect(QRectF(l, d.y, w, rowH), kBtpStripe);
        if (i > 0 || t.table == BulletinTableVariant::bordered || t.table == BulletinTableVariant::ledger)
            d.rule(d.y, kBtpRule, 0.5);
        else if (t.table != BulletinTableVariant::bordered)
            d.rule(d.y, kBtpRule, 0.5);
        cells(d.y, false);
        d.y += rowH;
    }
    const QColor edge = t.table == BulletinTableVariant::ledger ? kBtpInk : kBtpRule;
    const double thick = t.table == BulletinTableVariant::ledger ? 0.9 : 0.5;
    // The outer edges wait until d.y is the table's bottom. A bordered table is closed on four
    // sides with square corners; the others get a top and a bottom line, darker and thicker for
    // the ledger.
    if (t.table == BulletinTableVariant::bordered) {
        d.frame(QRectF(l, top, w, d.y - top), kBtpRule, 0.6, 0);
    } else {
        d.rule(top, edge, thick);
        d.rule(d.y, edge, thick);
    }
    d.y += 5;
}

// The right and boxed forms hang on the right edge and take about half the width; the other two
// span all of it.
void btpTotals(BtpPen& d, const BulletinTemplateDefinition& t) {
    const double l = d.left, r = d.right, w = d.width();
    const QColor accent = btpAccent(t);
    switch (t.totals) {
    case BulletinTotalsVariant::right: {
        const double x = r - w * 0.5;
        for (int i = 0; i < 2; ++i) {
            d.bar(x, d.y, w * 0.2, false);
            d.bar(r - w * 0.18, d.y, w * 0.18, false);
            d.y += 5;
        }
        d.p.fillRect(QRectF(x, d.y, r - x, 0.8), kBtpInk);
        d.y += 2.5;
        d.bar(x, d.y, w * 0.2, true);
        d.bar(r - w * 0.2, d.y, w * 0.2, true);
        d.y += 6;
        break;
    }
    case BulletinTotalsVariant::fullBar:
        d.p.fillRect(QRectF(l, d.y, w, 10), accent);
        d.colored(l + 3, d.y + 3.7, w * 0.24, QColor(255, 255, 255, 120));
        d.colored(r - w * 0.3, d.y + 3.5, w * 0.27, Qt::white, 3);
        d.y += 13;
        break;
    case BulletinTotalsVariant::boxed: {
        const double x = r - w * 0.56;
        const QRectF box(x, d.y, r - x, 20);
        for (int i = 0; i < 2; ++i) {
            d.bar(x + 3, d.y + 2.5 + i * 5, w * 0.18, false);
            d.bar(r - 3 - w * 0.16, d.y + 2.5 + i * 5, w * 0.16, false);
        }
        d.p.fillRect(QRectF(x, d.y + 12, r - x, 8), kBtpShade);
        d.bar(x + 3, d.y + 14.7, w * 0.18, true);
        d.bar(r - 3 - w * 0.18, d.y + 14.7, w * 0.18, true);
        // Drawn after the grey fill, which reaches the box's edge and would cover the inner half
        // of the line.
        d.frame(box, accent, 0.8, 1.5);
        d.y += 24;
        break;
    }
    case BulletinTotalsVariant::table: {
        const QRectF box(l, d.y, w, 21);
        for (int i = 0; i < 2; ++i) {
            d.bar(l + 3, d.y + 2.3 + i * 6, w * 0.3, false);
            d.bar(r - 3 - w * 0.2, d.y + 2.3 + i * 6, w * 0.2, false);
            d.rule(d.y + 6.5 + i * 6, kBtpRule, 0.5);
        }
        d.p.fillRect(QRectF(l, d.y + 13, w, 8), kBtpShade);
        d.bar(l + 3, d.y + 15.7, w * 0.3, true);
        d.bar(r - 3 - w * 0.22, d.y + 15.7, w * 0.22, true);
        d.frame(box, kBtpRule, 0.6, 0);
        d.y += 25;
        break;
    }
    }
}
}  // namespace

BulletinTemplatePreview::BulletinTemplatePreview(BulletinTemplateDefinition layout, bool compact, QWidget* parent)
    : QWidget(parent), layout_(std::move(layout)), compact_(compact) {
    setObjectName(compact ? QStringLiteral("bulletinTemplateMiniature") : QStringLiteral("bulletinTemplatePreview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Keeps the size chosen at construction; update() queues the repaint rather than painting at once.
void BulletinTemplatePreview::setLayoutDefinition(const BulletinTemplateDefinition& layout) {
    layout_ = layout;
    update();
}

QSize BulletinTemplatePreview::designSize() const {
    return compact_ ? QSize(kBtpCompactWidth, kBtpCompactHeight) : QSize(kBtpRegularWidth, kBtpRegularHeight);
}

// The smaller ratio keeps the whole card in view: a 216 × 213 widget with the compact design gives
// min(2.0, 1.5) = 1.5. An empty widget gives 1.0, so the factor is never zero.
double BulletinTemplatePreview::scale() const {
    const QSize d = designSize();
    if (width() <= 0 || height() <= 0) return 1.0;
    return std::min(double(width()) / d.width(), double(height()) / d.height());
}

void BulletinTemplatePreview::paintDesign(QPainter& p, const BulletinTemplateDefinition& layout, bool compact) {
    const double dw = compact ? kBtpCompactWidth : kBtpRegularWidth;
    const double dh = compact ? kBtpCompactHeight : kBtpRegularHeight;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Inset by half a unit, so the outline of width 1 lies inside the design size.
    const QRectF card(0.5, 0.5, dw - 1, dh - 1);
    if (!compact) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.translated(0, 1.5), 6, 6);
        p.fillPath(shadow, QColor(0, 0, 0, 18));
    }
    QPainterPath outline;
    outline.addRoundedRect(card, 6, 6);
    p.fillPath(outline, Qt::white);
    p.setPen(QPen(kBtpRule, 1));
    p.drawPath(outline);
    // Set before the scale, while outline is still in card units. It cuts off what a tall mix of
    // sections would draw beyond the card, until the final restore.
    p.setClipPath(outline);
    // The regular size is the compact drawing enlarged, one table row longer.
    const double k = dw / kBtpCompactWidth;
    // k is 1 for the compact size and about 1.63 for the regular one; from here on both use the
    // compact coordinates.
    p.scale(k, k);
    BtpPen d{p, 8, kBtpCompactWidth - 8, 8};
    btpHead(d, layout);
    d.y += 3;
    btpEmployee(d, layout);
    btpTable(d, layout, compact ? 3 : 4);
    btpTotals(d, layout);
    p.restore();
}

void BulletinTemplatePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setClipRect(rect());
    const double s = scale();
    const QSize d = designSize();
    // Centred across, kept at the top: at 216 wide and a factor of 1.5 the card takes 162, leaving
    // 27 on each side. The shift is in widget pixels, so it comes before the scale.
    p.translate((width() - d.width() * s) / 2, 0);
    p.scale(s, s);
    paintDesign(p, layout_, compact_);
}
