/*
 * Builds the product screen's cards from values already worked out elsewhere, as widgets without a
 * parent that the caller puts in its layout. sectionCard() makes the frame and heading and hands
 * out the layout under it, which the other card functions fill using the small helpers above them.
 * Nothing is kept between calls, so a change of data means building new cards. Editing buttons
 * exist only when canEdit is true and merely call the functions the caller gave.
 */
#include "stock/ui/produit_detail_sections.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/ui/code128_image.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace ProduitDetailSections {

namespace {
constexpr int kTileGap = 10;
constexpr double kTileAspect = 1.55;  // width ÷ height
// Strictly above: a card 520 wide still has two columns, one of 521 has three.
constexpr int kThreeColumnsAbove = 520;

// Both overloads wrap, so a long text grows downwards instead of widening the card.
QLabel* text(const QString& t, int size, int weight, Theme::Tone tone, QWidget* parent = nullptr) {
    auto* l = new QLabel(t, parent);
    Theme::setText(l, size, weight, tone);
    l->setWordWrap(true);
    return l;
}

QLabel* text(const QString& t, const char* look, QWidget* parent = nullptr) {
    auto* l = new QLabel(t, parent);
    Theme::setLook(l, look);
    l->setWordWrap(true);
    return l;
}

const Theme::TypeScale& type() { return Theme::tokens().type; }

// The square is 14 larger than the icon, leaving 7 around it: an icon of 20 gives a button of 34,
// one of 16 gives 30.
QToolButton* iconButton(const QString& icon, const QColor& color, const QString& tooltip, const QString& name, int size = 20) {
    auto* b = new QToolButton;
    Theme::setLook(b, "icon");
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, color, size));
    b->setIconSize(QSize(size, size));
    b->setFixedSize(size + 14, size + 14);
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Tiles laid out by the width of their card: as many columns as fit the rule, each 1.55 times
// as wide as high.
class TileGrid : public QWidget {
public:
    explicit TileGrid(QWidget* parent = nullptr) : QWidget(parent) {
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    // The grid becomes the tile's parent and so its owner; tiles_ only keeps the order. Nothing is
    // placed here: positions come from the next resizeEvent(), so tiles go in before the grid gets
    // its size.
    void add(QWidget* tile) {
        tile->setParent(this);
        tiles_.push_back(tile);
    }
    // Counts by the width of the card around the grid, shadow and padding included, and uses the
    // argument only while there is no parent.
    int columnsFor(int width) const {
        const int cardWidth = parentWidget() ? parentWidget()->width() : width;
        return cardWidth > kThreeColumnsAbove ? 3 : 2;
    }
    bool hasHeightForWidth() const override { return true; }
    // Rounds the row count up. Five tiles in two columns at width 340 make (5 + 1) / 2 = 3 rows;
    // each tile is 165 wide and 106 high, so the height is 3 * 106 + 2 * 10 = 338. Without tiles
    // the result is 0.
    int heightForWidth(int w) const override {
        const int cols = columnsFor(w);
        const int rows = (int(tiles_.size()) + cols - 1) / cols;
        return rows * tileHeight(w, cols) + qMax(0, rows - 1) * kTileGap;
    }
    QSize sizeHint() const override { return QSize(400, heightForWidth(width() > 0 ? width() : 400)); }
    QSize minimumSizeHint() const override { return QSize(120, heightForWidth(width() > 0 ? width() : 400)); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int cols = columnsFor(width());
        const int tw = tileWidth(width(), cols), th = tileHeight(width(), cols);
        // Fills row by row. At width 560 in three columns a tile is 180 by 116, so the fifth (i =
        // 4) lands in row 1, column 1, at x = 190 and y = 126.
        for (size_t i = 0; i < tiles_.size(); ++i) {
            const int r = int(i) / cols, c = int(i) % cols;
            tiles_[i]->setGeometry(c * (tw + kTileGap), r * (th + kTileGap), tw, th);
        }
        // The column count depends on the card's width, which may have changed since the height
        // was last asked for, so the layout is told to ask again.
        updateGeometry();
    }

private:
    // Takes the gaps off first, then shares the rest in whole pixels. The floor of 40 keeps tiles
    // from vanishing, so two columns need a width of at least 90 to fit.
    static int tileWidth(int w, int cols) { return qMax(40, (w - (cols - 1) * kTileGap) / cols); }
    static int tileHeight(int w, int cols) { return int(tileWidth(w, cols) / kTileAspect); }
    std::vector<QWidget*> tiles_;
};

QWidget* tile(const ProduitDetailRules::Tile& t) {
    auto* w = new QWidget;
    // The name doubles as the style sheet's #id selector below, which keeps tint and border on the
    // tile and off its labels; labelKey must therefore hold only characters an id allows.
    w->setObjectName(QStringLiteral("tile_") + t.labelKey);
    w->setAttribute(Qt::WA_StyledBackground);
    // The tile is tinted with its figure's own colour, which the rules pick from the product's data.
    w->setStyleSheet(Theme::sheet(QStringLiteral("QWidget#%1{background:%2;border:@sp.hair solid %3;border-radius:@r.large;}")
                                      .arg(w->objectName(), Theme::css(Theme::alpha(t.color, 0.06)), Theme::css(Theme::alpha(t.color, 0.18)))));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(4);
    l->addStretch();
    auto* label = text(::tr(t.labelKey), type().caption, 600, Theme::Tone::slate, w);
    l->addWidget(label);
    auto* value = text(t.value, type().title, 800, Theme::Tone::none, w);
    Theme::setTextColor(value, t.color);
    value->setObjectName(QStringLiteral("value"));
    l->addWidget(value);
    l->addStretch();
    return w;
}

QWidget* badge(const QString& t, const QColor& color) {
    auto* l = new QLabel(t);
    l->setObjectName(QStringLiteral("lot_badge"));
    Theme::setLook(l, "pill");
    // The lot's state colours the pill; a colour the tokens lack tints it alone.
    if (const Theme::Tone tone = Theme::toneOf(color); tone != Theme::Tone::none)
        Theme::setTone(l, tone);
    else
        l->setStyleSheet(QStringLiteral("color:%1;background:%2;").arg(color.name(), Theme::css(Theme::alpha(color, 0.12))));
    return l;
}
}  // namespace

// bodyOut, when not null, receives the card's own QVBoxLayout with the heading already in it, so
// what callers add lands underneath. Some of them cast it back to QVBoxLayout, so another layout
// type here would break those casts. action may be null.
QWidget* sectionCard(const QString& objectName, const QString& icon, const QString& title, QWidget* action, QLayout** bodyOut) {
    auto* card = new Card;
    card->setObjectName(objectName);
    auto* l = new QVBoxLayout(card);
    const QMargins m = Card::shadowMargins();
    // Adds the padding to the shadow margins, so the content keeps its distance from the drawn
    // card and not from the larger widget around it.
    l->setContentsMargins(m.left() + 16, m.top() + 14, m.right() + 16, m.bottom() + 16);
    l->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(Icons::label(icon, Theme::brand, 20, card));
    auto* t = new QLabel(title.toUpper(), card);
    t->setObjectName(QStringLiteral("section_title"));
    Theme::setText(t, type().body, 800, Theme::Tone::ink);
    QFont spaced = t->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);  // the capitals read as a heading
    t->setFont(spaced);
    t->setWordWrap(true);
    head->addWidget(t, 1);
    if (action) head->addWidget(action, 0, Qt::AlignRight | Qt::AlignVCenter);
    l->addLayout(head);
    if (bodyOut) *bodyOut = l;
    return card;
}

// The image must not be null and becomes a child of the card; the page hands over the same picture
// box at each redraw while its key holds, and takes it back before the old card is deleted.
QWidget* mainCard(const Produit& p, QWidget* image) {
    QLayout* body = nullptr;
    QWidget* card = sectionCard(QStringLiteral("detail_main"), QStringLiteral("inventory_2"), p.nom, nullptr, &body);
    body->addWidget(image);
    // A missing name, or one with no text form, ends as an empty string, and the row is left out
    // like the description below.
    const QString categorie = records::textForm(p.categorie.value(CategorieKeys::nom)).value_or(QString()).trimmed();
    if (!categorie.isEmpty()) {
        auto* c = new QLabel(categorie);
        c->setObjectName(QStringLiteral("detail_category"));
        Theme::setLook(c, "tag");
        // The stretch keeps the tag at its own width instead of the card's.
        auto* row = new QHBoxLayout;
        row->addWidget(c);
        row->addStretch();
        static_cast<QVBoxLayout*>(body)->addLayout(row);
    }
    const QString description = p.description.value_or(QString()).trimmed();
    if (!description.isEmpty()) {
        auto* d = text(description, type().body, 400, Theme::Tone::slateDark);
        d->setObjectName(QStringLiteral("detail_description"));
        body->addWidget(d);
    }
    return card;
}

QWidget* tilesCard(const std::vector<ProduitDetailRules::Tile>& tiles) {
    QLayout* body = nullptr;
    QWidget* card = sectionCard(QStringLiteral("detail_general"), QStringLiteral("info"),
                                ::tr(QStringLiteral("general_information")), nullptr, &body);
    auto* grid = new TileGrid(card);
    for (const auto& t : tiles) grid->add(tile(t));
    body->addWidget(grid);
    return card;
}

// Shows one of three bodies under the same heading: a spinner, a no-lots text or the rows. loaded
// is tested first, since lines may be empty merely because they have not been read, and saying
// there are no lots would then be false.
QWidget* lotsCard(bool loaded, const std::vector<ProduitDetailRules::LotLine>& lines) {
    QLayout* body = nullptr;
    QWidget* card = sectionCard(QStringLiteral("detail_lots"), QStringLiteral("event"), ::tr(QStringLiteral("lots_section")),
                                nullptr, &body);
    auto* col = static_cast<QVBoxLayout*>(body);
    if (!loaded) {
        col->addWidget(new Spinner(22, 2.5, Theme::brand), 0, Qt::AlignHCenter);
        return card;
    }
    if (lines.empty()) {
        auto* none = text(::tr(QStringLiteral("no_lots")), type().body, 400, Theme::Tone::slate);
        none->setObjectName(QStringLiteral("no_lots"));
        col->addWidget(none);
        return card;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& lot = lines[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("lot_row"));
        row->setAttribute(Qt::WA_StyledBackground);
        Theme::setLook(row, "tile");
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(12, 10, 12, 10);
        rl->setSpacing(10);
        auto* info = new QVBoxLayout;
        info->setSpacing(2);
        info->addWidget(text(lot.numero, "amount"));
        info->addWidget(text(lot.expiryText, "subtitle"));
        info->addWidget(text(lot.quantityText, type().small, 800, Theme::Tone::ink));
        rl->addLayout(info, 1);
        rl->addWidget(badge(lot.badgeText, lot.badgeColor), 0, Qt::AlignTop);
        col->addWidget(row);
    }
    return card;
}

QWidget* barcodesCard(const QStringList& codes, bool canEdit, std::function<void(const QString&)> onRemove) {
    QLayout* body = nullptr;
    QWidget* card = sectionCard(QStringLiteral("detail_barcodes"), QStringLiteral("qr_code"), ::tr(QStringLiteral("barcode")),
                                nullptr, &body);
    auto* holder = new QWidget;
    auto* flow = new FlowLayout(holder, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& code : codes) {
        auto* chip = new QWidget;
        chip->setObjectName(QStringLiteral("barcode_chip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        Theme::setLook(chip, "outlinedTile");
        auto* cl = new QHBoxLayout(chip);
        // The right margin shrinks to 2 beside the remove button, which brings 7 of its own around
        // the cross.
        cl->setContentsMargins(8, 6, canEdit ? 2 : 8, 6);
        cl->setSpacing(4);
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("barcode_image"));
        picture->setFixedSize(92, 44);
        picture->setAlignment(Qt::AlignCenter);
        picture->setToolTip(code);
        if (const auto img = code128Image(code, 30, 1))
            picture->setPixmap(QPixmap::fromImage(img->scaled(92, 44, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        else
            picture->setText(code);  // a code the symbol cannot carry still shows as text
        cl->addWidget(picture);
        if (canEdit) {
            auto* remove = iconButton(QStringLiteral("close"), Theme::errorRed, ::tr(QStringLiteral("delete_barcode")),
                                      QStringLiteral("remove_barcode"), 16);
            // Copies are captured, because the function's parameters and the loop's reference are
            // gone when the click comes. The button is the connection's context, so deleting it
            // ends the connection.
            QObject::connect(remove, &QToolButton::clicked, remove, [onRemove, code] { onRemove(code); });
            cl->addWidget(remove, 0, Qt::AlignTop);
        }
        flow->addWidget(chip);
    }
    body->addWidget(holder);
    return card;
}

QWidget* unitsCard(const std::vector<ProduitDetailRules::UnitLine>& lines, bool canEdit, std::function<void()> onAdd,
                   std::function<void(const QString&)> onEdit, std::function<void(const QString&)> onDelete) {
    // Made before the card, because sectionCard() puts it in the heading; it stays null when
    // canEdit is false and the heading then has no button.
    QToolButton* add = nullptr;
    if (canEdit) {
        add = new QToolButton;
        add->setObjectName(QStringLiteral("add_unit"));
        add->setText(::tr(QStringLiteral("add_unit")));
        add->setIcon(Icons::icon(QStringLiteral("add"), Theme::brand, 18));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        add->setCursor(Qt::PointingHandCursor);
        Theme::setLook(add, "outlinePill");
        QObject::connect(add, &QToolButton::clicked, add, [onAdd] { onAdd(); });
    }
    QLayout* body = nullptr;
    QWidget* card = sectionCard(QStringLiteral("detail_units"), QStringLiteral("layers"), ::tr(QStringLiteral("sale_units")),
                                add, &body);
    auto* col = static_cast<QVBoxLayout*>(body);
    if (lines.empty()) {
        auto* none = text(::tr(QStringLiteral("no_article_added")), type().body, 400, Theme::Tone::slate);
        none->setObjectName(QStringLiteral("no_article_added"));
        none->setAlignment(Qt::AlignCenter);
        col->addWidget(none);
        return card;
    }
    for (const auto& u : lines) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("unit_row"));
        row->setAttribute(Qt::WA_StyledBackground);
        Theme::setLook(row, "tile");
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(12, 10, 6, 10);
        rl->setSpacing(6);
        auto* info = new QVBoxLayout;
        info->setSpacing(2);
        auto* name = text(u.nom, "amount");
        name->setObjectName(QStringLiteral("unit_name"));
        info->addWidget(name);
        info->addWidget(text(u.quantityText, "subtitle"));
        // Prices are optional: an empty text adds no line, so rows can differ in height.
        if (!u.priceText.isEmpty()) info->addWidget(text(u.priceText, type().small, 700, Theme::Tone::brand));
        if (!u.wholesaleText.isEmpty()) info->addWidget(text(u.wholesaleText, "subtitle"));
        rl->addLayout(info, 1);
        if (canEdit) {
            auto* edit = iconButton(QStringLiteral("edit"), Theme::brand, ::tr(QStringLiteral("edit")), QStringLiteral("edit_unit"));
            // Takes a copy of the id alone, as u belongs to the caller's list, which need not
            // outlive this call.
            QObject::connect(edit, &QToolButton::clicked, edit, [onEdit, id = u.id] { onEdit(id); });
            auto* del = iconButton(QStringLiteral("delete"), Theme::errorRed, ::tr(QStringLiteral("delete")), QStringLiteral("delete_unit"));
            QObject::connect(del, &QToolButton::clicked, del, [onDelete, id = u.id] { onDelete(id); });
            rl->addWidget(edit, 0, Qt::AlignTop);
            rl->addWidget(del, 0, Qt::AlignTop);
        }
        col->addWidget(row);
    }
    return card;
}

}  // namespace ProduitDetailSections
