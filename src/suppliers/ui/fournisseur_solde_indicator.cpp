/*
 * Paints a supplier's balance as a banner or a chip, both driven by one FournisseurSoldeVue. The
 * two painting functions keep nothing between calls, restore the painter state they change and
 * return the strings they drew. FournisseurSoldeIndicator only remembers the last pending flag,
 * view and amount, and its paintEvent hands them to the function for its form. Colour and icon
 * come from the same paid flag, so they cannot disagree.
 */
#include "suppliers/ui/fournisseur_solde_indicator.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A quarter-open ring: the painted rows' spinner, still in a picture.
void fsvSpinner(QPainter& p, const QPoint& centre, int side, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRect r(centre.x() - side / 2, centre.y() - side / 2, side, side);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at 90
    // and sweeping 270 ends at three o'clock, which leaves the top right quarter open. The inset
    // of 1 is half the pen width and keeps the stroke inside the square.
    p.drawArc(r.adjusted(1, 1, -1, -1), 90 * 16, 270 * 16);
    p.restore();
}

QString fsvDraw(QPainter& p, const QRect& r, const QString& s, const QColor& c, const QFont& f, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
    return PosTableUi::paintElided(p, r, s, c, f, a);
}

// The text in at most two lines of that width, broken at a word; only a second line still too
// long is cut.
QStringList fsvLines(const QFontMetrics& fm, const QString& s, int width) {
    return PosTableUi::twoLines(fm, s, width);
}

void fsvIcon(QPainter& p, const QRect& square, const QString& name, const QColor& color) {
    // The shorter side sets the size, so an oblong rectangle does not stretch the icon; it sits in
    // the top left corner.
    const int side = qMin(square.width(), square.height());
    p.drawPixmap(square.topLeft(), Icons::icon(name, color, side).pixmap(side, side));
}

}  // namespace

namespace FournisseurSoldePaint {

QColor couleur(const FournisseurSoldeVue& vue) { return vue.entierementPaye ? Theme::successGreen : Theme::orange; }
QString icone(const FournisseurSoldeVue& vue) { return vue.entierementPaye ? QStringLiteral("check_circle") : QStringLiteral("warning"); }

QStringList banner(QPainter& p, const QRect& rect, const FournisseurSoldeVue& vue, bool pending, const QString& montant) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 10, 10);
    QStringList drawn;
    // While pending, the view and the amount are ignored and the returned list is empty. This
    // early exit needs its own restore to balance the save above.
    if (pending) {
        p.fillPath(path, Theme::paleField);
        fsvSpinner(p, rect.center(), 18, Theme::slate);
        p.restore();
        return drawn;
    }
    const QColor c = couleur(vue);
    p.fillPath(path, Theme::alpha(c, 0.10));
    p.setPen(QPen(Theme::alpha(c, 0.35), 1));
    p.drawPath(path);
    const QRect in = rect.adjusted(12, 8, -12, -8);
    fsvIcon(p, QRect(in.left(), in.top() + 2, 24, 24), icone(vue), c);
    // The 34 pixels are the 24 of the icon and a gap of 10.
    const QRect texts = in.adjusted(34, 0, 0, 0);
    const bool third = !vue.entierementPaye && vue.documentsImpayes > 0;
    const int lines = third ? 3 : 2;
    // The lines share the height equally. In a banner 72 high the padding leaves 56, so two lines
    // get 28 each and three get 18, with 2 pixels left over at the bottom.
    const int lh = texts.height() / lines;
    int y = texts.top();
    drawn << fsvDraw(p, QRect(texts.left(), y, texts.width(), lh), AppTranslations::tr(vue.statutKey()), c, Theme::font(12, 600));
    y += lh;
    drawn << fsvDraw(p, QRect(texts.left(), y, texts.width(), lh), montant, Theme::darkText, Theme::font(15, 800));
    y += lh;
    if (third) drawn << fsvDraw(p, QRect(texts.left(), y, texts.width(), lh), vue.documentsText(), Theme::slate, Theme::font(12, 500));
    p.restore();
    return drawn;
}

QStringList chip(QPainter& p, const QRect& cell, const FournisseurSoldeVue& vue, bool pending, const QString& montant) {
    QStringList drawn;
    if (pending) {
        // The centre lies 9 + 2 pixels in, so a spinner of 18 starts 2 pixels from the cell's left
        // edge.
        fsvSpinner(p, QPoint(cell.left() + kChipSpinner / 2 + 2, cell.center().y()), kChipSpinner, Theme::slate);
        return drawn;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = couleur(vue);
    const QFont amountFont = Theme::font(13, 800);
    const QFont labelFont = Theme::font(11, 600);
    const QFontMetrics fa(amountFont), fl(labelFont);
    const int pad = 8;
    const int inner = cell.width() - 2 * pad;
    // The label is wrapped to the full cell's inner width first, because the number of lines
    // decides the box's height and the longest line may decide its width.
    const QStringList label = fsvLines(fl, AppTranslations::tr(vue.statutKey()), inner);
    int widest = fa.horizontalAdvance(montant);
    for (const QString& l : label) widest = qMax(widest, fl.horizontalAdvance(l));
    // The box hugs its widest text, with 2 pixels to spare beyond the padding. In a cell of 160, a
    // widest text of 70 gives a box of 88 and 72 for the text; one of 150 would need 168, so the
    // box stops at 160 and the text gets 144.
    const int w = qMin(cell.width(), widest + 2 * pad + 2);
    // The extra 8 is 4 pixels above the amount and 4 below the label.
    const int h = qMin(cell.height(), fa.height() + fl.height() * int(label.size()) + 8);
    const QRect box(cell.left(), cell.center().y() - h / 2, w, h);
    QPainterPath path;
    path.addRoundedRect(QRectF(box), 8, 8);
    p.fillPath(path, Theme::alpha(c, 0.12));
    int y = box.top() + 4;
    drawn << fsvDraw(p, QRect(box.left() + pad, y, box.width() - 2 * pad, fa.height()), montant, Theme::alpha(c, 1.0).darker(115), amountFont);
    y += fa.height();
    for (const QString& l : label) {
        drawn << fsvDraw(p, QRect(box.left() + pad, y, box.width() - 2 * pad, fl.height()), l, c, labelFont);
        y += fl.height();
    }
    p.restore();
    return drawn;
}

}  // namespace FournisseurSoldePaint

FournisseurSoldeIndicator::FournisseurSoldeIndicator(Form form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName(form == Form::banner ? QStringLiteral("fournisseurSoldeBanner") : QStringLiteral("fournisseurSoldeChip"));
    setMinimumHeight(form == Form::banner ? FournisseurSoldePaint::kBannerHeight : 44);
}

// Only stores the values and schedules a repaint; the texts are laid out when paintEvent runs.
void FournisseurSoldeIndicator::setSolde(bool pending, const std::optional<FournisseurSolde>& solde, const QString& montantDu) {
    pending_ = pending;
    vue_ = FournisseurSoldeVue::of(solde);
    montant_ = montantDu;
    update();
}

QSize FournisseurSoldeIndicator::sizeHint() const {
    return form_ == Form::banner ? QSize(280, FournisseurSoldePaint::kBannerHeight) : QSize(160, 44);
}

void FournisseurSoldeIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QStringList drawn = form_ == Form::banner ? FournisseurSoldePaint::banner(p, rect(), vue_, pending_, montant_)
                                                    : FournisseurSoldePaint::chip(p, rect(), vue_, pending_, montant_);
    // Holds the texts of the latest paint, so after setSolde it still lists the old ones until the
    // widget has been repainted.
    setProperty("paintedTexts", drawn);
}

