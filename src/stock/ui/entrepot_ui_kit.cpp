/*
 * Builds small themed widgets and hands them back as raw pointers for the caller to place.
 * Colours, fonts and looks come from the shared theme, so these functions keep no state of their
 * own. infoTile builds its icon through iconSquare, while the other builders stand alone.
 * Ownership follows Qt parenting: a widget made without a parent belongs to the caller until a
 * layout or parent takes it.
 */
#include "stock/ui/entrepot_ui_kit.h"

#include "foundation/app_translations.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace EntrepotUi {

QWidget* figureTiles(const QStringList& texts, QWidget* parent) {
    static const char* labels[] = {"warehouse_stock_skus", "warehouse_stock_units", "warehouse_stock_value"};
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("warehouseFigures"));
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    // Builds three tiles whatever the length of texts, so the row keeps its shape; entries past
    // the third are ignored.
    for (int i = 0; i < 3; ++i) {
        auto* tile = new QWidget(row);
        tile->setObjectName(QStringLiteral("figureTile"));
        // A plain QWidget paints a style sheet background only with this attribute set.
        tile->setAttribute(Qt::WA_StyledBackground, true);
        Theme::setLook(tile, "card");
        auto* tl = new QVBoxLayout(tile);
        tl->setContentsMargins(12, 10, 12, 10);
        tl->setSpacing(4);
        auto* caption = HeadingKit::label(AppTranslations::tr(QString::fromLatin1(labels[i])), CheckoutUiTheme::subtitle(12), tile);
        caption->setWordWrap(true);
        tl->addWidget(caption);
        // A missing figure shows a dash: with two texts, the third tile still has its caption and
        // reads "—".
        auto* value = HeadingKit::label(i < texts.size() ? texts[i] : QStringLiteral("—"), CheckoutUiTheme::title(17), tile);
        value->setObjectName(QStringLiteral("figureValue"));
        value->setWordWrap(true);
        tl->addWidget(value);
        tl->addStretch(1);
        l->addWidget(tile, 1);
    }
    return row;
}

QWidget* infoTile(const QString& icon, const QString& label, const QString& value, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 4);
    l->setSpacing(12);
    l->addWidget(iconSquare(icon, Theme::slate, 36, w), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(HeadingKit::label(label, CheckoutUiTheme::subtitle(12), w));
    auto* v = HeadingKit::label(value, {Theme::font(14, 600), Theme::darkText, 0}, w);
    v->setWordWrap(true);
    // Plain text keeps a value that contains markup characters from being rendered as rich text.
    v->setTextFormat(Qt::PlainText);
    col->addWidget(v);
    l->addLayout(col, 1);
    return w;
}

// The button has no parent, so the caller must add it to a layout or own it; color matters only
// when primary is false.
QPushButton* actionButton(const QString& icon, const QString& label, std::function<void()> onTap, bool primary, const QColor& color) {
    auto* b = new QPushButton(label);
    b->setIcon(Icons::icon(icon, primary ? QColor(Qt::white) : color, 20));
    b->setIconSize(QSize(20, 20));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(46);
    Theme::setLook(b, primary ? "primary round" : "outlined");
    if (!primary) Theme::setTone(b, Theme::toneOf(color));
    // The button is also the connection's context, so the callback lives and dies with it; an
    // empty callback makes the click do nothing.
    QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onTap)] {
        if (cb) cb();
    });
    return b;
}

QLabel* badge(const QString& text, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    Theme::setLook(l, "outlinedPill");
    Theme::setTone(l, Theme::toneOf(color));
    // Maximum stops a layout from stretching the badge wider than its text needs.
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

QWidget* iconSquare(const QString& icon, const QColor& color, int side, QWidget* parent) {
    // Integer maths sizes the glyph at 55% of the square: a side of 36 gives 19, and 40 gives 22.
    // The corner below is a quarter of the side, so 9 and 10.
    auto* box = Icons::label(icon, color, side * 55 / 100, parent);
    box->setFixedSize(side, side);
    box->setAlignment(Qt::AlignCenter);
    // The corner follows the square's side, which each caller picks.
    box->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:%3px;")
                           .arg(Theme::css(color), Theme::css(Theme::alpha(color, 0.1)))
                           .arg(side / 4));
    return box;
}

}  // namespace EntrepotUi
