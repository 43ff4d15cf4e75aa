/*
 * Builds ready-made pieces for sheets, cards and guides: styled labels, headers, handles, value
 * cards and close buttons. Most builders take a parent that owns the result and leave placing it
 * to the caller. Text styles pass through label(), which applies font and colour, and two local
 * widget classes paint the header's gradients. Colours and fonts come mostly from the theme.
 */
#include "ui/heading_kit.h"

#include "foundation/app_translations.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/modal_overlay.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace HeadingKit {

TextStyle heading(int size) {
    TextStyle s{Theme::font(size, 800), Theme::darkText, -0.3};
    // The spacing has to be on the font as well: label() reads only the font and the colour of a
    // style.
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return s;
}

TextStyle body(const QColor& color, int size, int weight) { return {Theme::font(size, weight), color, 0}; }

QLabel* label(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(style.font);
    Theme::setTextColor(l, style.color);
    return l;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    // The capitals are in the text itself, so the label's text() differs from what was passed in.
    auto* l = new QLabel(text.toUpper(), parent);
    QFont f = Theme::font(11, 700);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    l->setFont(f);
    Theme::setLook(l, "sectionTitle");
    return l;
}

QWidget* fieldDecoration(QLineEdit* edit, const QString& icon, const QString& labelText, const QString& hint) {
    FieldLook::decorate(edit, hint, icon, QString(), FieldBox::Look::Module);
    // The box takes over the edit but has no parent itself, so the caller has to put it into a
    // layout or give it one.
    return new FieldBox(labelText, edit, FieldBox::Look::Module);
}

namespace {
// The header's background. It also paints the shadow of the tile lying on it, because the tile
// cannot paint outside its own rectangle; without a tile there is no shadow.
class HeaderBand : public QWidget {
public:
    using QWidget::QWidget;
    QWidget* tile = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, Theme::alpha(Theme::brand, 0.12));
        g.setColorAt(1, Theme::alpha(Theme::brandDark, 0.06));
        QPainterPath path;
        const QRectF r = rect();
        // The shape is made 24 taller than the band and then cut back to it, which leaves only the
        // top corners round. In a band 80 high it runs to 104, and its lower corners begin to
        // curve at 80, just outside.
        path.addRoundedRect(r.adjusted(0, 0, 0, 24), 24, 24);
        QPainterPath clip;
        clip.addRect(r);
        p.fillPath(path.intersected(clip), g);
        if (tile) {
            const QRectF t = tile->geometry();
            Paint::shadow(p, t, 14, Theme::alpha(Theme::brand, 0.25), 4, 12);
        }
    }
};

// A square of fixed size with a brand gradient. Its icon is a character of the icon font drawn as
// text, sized in pixels so that it keeps its proportion to the box.
class GradientTile : public QWidget {
public:
    QString icon;
    int iconSize = 22;
    GradientTile(const QString& i, int boxSize, QWidget* parent) : QWidget(parent), icon(i) { setFixedSize(boxSize, boxSize); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Paint::brandGradient(p, rect(), 14, Theme::brand, Theme::brandDark);
        QFont f(Theme::iconFamily());
        f.setPixelSize(iconSize);
        p.setFont(f);
        p.setPen(Theme::onBrand);
        p.drawText(rect(), Qt::AlignCenter, Icons::glyph(icon));
    }
};
}  // namespace

// Sets tile, texts and close button in a row. An empty subtitle adds no label, so no gap remains
// under the title.
QWidget* sheetHeader(const QString& icon, const QString& subtitle, const QString& title, std::function<void()> onClose,
                     QWidget* parent) {
    auto* band = new HeaderBand(parent);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(20, 8, 12, 20);
    row->setSpacing(14);
    auto* tile = new GradientTile(icon, 46, band);
    // Has to be set for the band to paint a shadow; the band reads the tile's geometry at each
    // paint, so it follows the layout.
    band->tile = tile;
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    auto* t = label(title, heading(18), band);
    t->setWordWrap(true);
    col->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto* s = label(subtitle, body(Theme::slate, 13), band);
        s->setWordWrap(true);
        col->addWidget(s);
    }
    // The texts take all the spare width, which pushes the close button to the right edge and
    // gives long titles room to wrap.
    row->addLayout(col, 1);
    auto* close = new QToolButton(band);
    close->setProperty("look", QStringLiteral("icon"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 24));
    close->setIconSize(QSize(24, 24));
    close->setFixedSize(44, 44);
    close->setCursor(Qt::PointingHandCursor);
    // The callback is moved into the connection and lives as long as it does. With an empty
    // callback the button closes the top overlay instead, passing an empty result.
    QObject::connect(close, &QToolButton::clicked, band, [band, cb = std::move(onClose)] {
        if (cb) cb();
        else ModalOverlay::closeTop(QVariant(), band);
    });
    row->addWidget(close, 0, Qt::AlignTop);
    return band;
}

QWidget* sheetHandle(QWidget* parent) {
    auto* w = new QWidget(parent);
    // 19 is the 10 above the bar, its height of 5 and the 4 below.
    w->setFixedHeight(19);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 10, 0, 4);
    auto* bar = new QWidget(w);
    bar->setFixedSize(44, 5);
    Theme::setLook(bar, "handle");
    l->addWidget(bar, 0, Qt::AlignHCenter);
    return w;
}

QWidget* statCard(const QColor& color, const QString& icon, const QString& labelText, const QString& value, QWidget* parent) {
    auto* card = new Card(parent);
    card->setBorderColor(Theme::alpha(color, 0.2));
    // Expanding across lets cards set side by side share the width of their row.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* l = new QVBoxLayout(card);
    const QMargins m = Card::shadowMargins();
    // The margins the card reports for its shadow come on top of the 14 of padding on each side.
    l->setContentsMargins(m.left() + 14, m.top() + 14, m.right() + 14, m.bottom() + 14);
    l->setSpacing(0);
    l->addWidget(Icons::label(icon, color, 20, card), 0, Qt::AlignLeft);
    l->addSpacing(10);
    QFont vf = Theme::font(22, 800);
    auto* v = label(value, {vf, Theme::darkText, 0}, card);
    l->addWidget(v);
    l->addSpacing(2);
    l->addWidget(label(labelText, body(Theme::slate, 12), card));
    return card;
}

QWidget* guideSection(const QString& title, const QString& text, const QString& icon, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("guideSection"));
    auto* l = new QHBoxLayout(row);
    // The 20 below belongs to the section itself, so stacked sections stand apart without spacing
    // from their layout, and the last one keeps it too.
    l->setContentsMargins(0, 0, 0, 20);
    l->setSpacing(12);
    // Aligned to the top so that the icon stays beside the title when the text runs over several
    // lines.
    l->addWidget(Icons::label(icon, Theme::brand, 24, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* t = label(title, heading(16), row);
    t->setObjectName(QStringLiteral("guideTitle"));
    t->setWordWrap(true);
    texts->addWidget(t);
    QLabel* d = label(text, body(QColor(0x64, 0x74, 0x8B), 14, 500), row);
    d->setObjectName(QStringLiteral("guideText"));
    d->setWordWrap(true);
    texts->addWidget(d);
    l->addLayout(texts, 1);
    return row;
}

// No click is connected here: that is left to the caller. The tooltip gives the bare icon a name
// and is translated once, at creation, so a later change of language does not reach it.
QPushButton* closeButton(const QString& objectName, QWidget* parent) {
    auto* close = new QPushButton(parent);
    close->setObjectName(objectName);
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::tokens().colors.slate, 22));
    close->setIconSize(QSize(22, 22));
    close->setToolTip(AppTranslations::tr(QStringLiteral("close")));
    Theme::setLook(close, "bare");
    return close;
}

}  // namespace HeadingKit
