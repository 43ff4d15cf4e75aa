/*
 * Paints and builds the visible pieces of the movement journal from model roles and plain values.
 * The two delegates read the same roles for a movement, one drawing it as a table row and the
 * other as a card. Header and table rows take their columns from one shared function, and row
 * height and row painting share one line count, so these pairs must change together. The figures
 * strip and the detail panel are ordinary widget trees, built in one go from the values passed in
 * and returned without a parent for the caller to place.
 */
#include "stock/ui/mouvement_journal_views.h"

#include "catalogue/produit_keys.h"
#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "stock/mouvement_journal_state.h"
#include "ui/checkout_ui_theme.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace MouvementJournalViews {

namespace {

using R = MouvementJournalState;

// Green for an entry and red for an exit, shared by the table's badge and the card's tile, arrow
// and type text.
const QColor kEntry{0x4C, 0xAF, 0x50};
const QColor kExit{0xF4, 0x43, 0x36};
constexpr int kSide = 16;
constexpr int kArticleLine = 20;

// Counts the lines of the articles cell: three article strings with a valid MoreRole make 4. Both
// sizeHint and paint use it, so the height reserved matches what is drawn.
int articleLines(const QModelIndex& index) {
    return int(index.data(R::ArticlesRole).toStringList().size()) + (index.data(R::MoreRole).isValid() ? 1 : 0);
}

// At most two lines of text, the second cut with an ellipsis; "—" in grey when empty.
void paintTwoLines(QPainter& p, const QRect& cell, const QString& text) {
    // Text made of spaces alone counts as empty too.
    const bool empty = text.trimmed().isEmpty();
    p.setPen(empty ? PosTableUi::emptyCellText : PosTableUi::cellText);
    const QFontMetrics fm(p.font());
    const QString shown = empty ? QStringLiteral("—") : text;
    QRect bound = fm.boundingRect(cell, Qt::TextWordWrap, shown);
    // Two lines or fewer are drawn as wrapped by Qt, with one pixel of tolerance on the measured
    // height.
    if (bound.height() <= fm.lineSpacing() * 2 + 1) {
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, shown);
        return;
    }
    // Word-wrap the first line, elide the rest.
    int cut = int(shown.size());
    // Steps back one word at a time until the first line fits. "Livraison du matin" is tried at 18
    // characters, then 12 ("Livraison du"), then 9 ("Livraison"). With no space left to cut at, it
    // drops single characters, so a long word is split and the loop still ends.
    while (cut > 0 && fm.horizontalAdvance(shown.left(cut)) > cell.width()) {
        const int space = int(shown.lastIndexOf(QLatin1Char(' '), cut - 1));
        cut = space > 0 ? space : cut - 1;
    }
    // The cut falls on a space, which would indent the second line if it were not trimmed.
    const QString second = fm.elidedText(shown.mid(cut).trimmed(), Qt::ElideRight, cell.width());
    // Starting one line above the middle puts the two lines on either side of the cell's centre.
    const int top = cell.center().y() - fm.lineSpacing();
    p.drawText(QRect(cell.left(), top, cell.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, shown.left(cut));
    p.drawText(QRect(cell.left(), top + fm.lineSpacing(), cell.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, second);
}

// The table's title row. It computes its columns from its own rectangle with the rows' function,
// so titles and cells line up as long as header and rows have the same width.
class Header : public QWidget {
public:
    explicit Header(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(46); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), PosTableUi::headerFill);
        p.setPen(PosTableUi::rule);
        p.drawLine(rect().bottomLeft(), rect().bottomRight());
        p.setFont(Theme::font(12, 800));
        p.setPen(PosTableUi::headerText);
        const QStringList keys = {"date", "shop", "type", "note", "articles"};
        const QList<QRect> r = RowDelegate::cells(rect());
        QStringList drawn;
        // The keys follow the order of the cells. Index 2 is the type, centred because the rows
        // show a badge there.
        for (int i = 0; i < keys.size(); ++i)
            drawn << PosTableUi::paintHeaderTitle(p, r[i], AppTranslations::tr(keys[i]).toUpper(), i == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
        // Painted text belongs to no child widget, so the strings are left in a property where
        // other code can read them.
        setProperty(PosTableUi::paintedTextsProperty, drawn);
    }
};

// Plain text is forced because QLabel would otherwise guess the format, and a product name that
// looks like markup would be rendered instead of shown as written.
QLabel* label(const QString& text, int size, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Theme::font(size, weight));
    Theme::setTextColor(l, color);
    return l;
}

// A dotted rule between the detail's lines.
class DottedRule : public QWidget {
public:
    explicit DottedRule(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QPen pen(Theme::greyLight, 1, Qt::DotLine);
        p.setPen(pen);
        p.drawLine(0, height() / 2, width(), height() / 2);
    }
};

}  // namespace

// Static so that the header can call it without a delegate. The weights add up to 16, and their
// order is the one paint and the header's keys index by.
QList<QRect> RowDelegate::cells(const QRect& row) {
    return PosTableUi::weightedCells(row, {2, 3, 3, 3, 5}, kSide, 10);
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // One article line gives 20 + 28 = 48, raised to the minimum of 60; two give 68 and four give
    // 108. The 16 covers the 8 pixels that paint trims at the top and at the bottom.
    return QSize(option.rect.width(), std::max(60, kArticleLine * articleLines(index) + 12 + 16));
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    // The view uses the same painter for its other rows, so font, pen and render hints are put
    // back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    p.fillRect(option.rect, hovered ? Theme::pageBackground : PosTableUi::rowBackground(index.row()));
    p.setPen(PosTableUi::rule);
    p.drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    const QList<QRect> r = cells(option.rect.adjusted(0, 8, 0, -8));
    p.setFont(Theme::font(13, 500));
    paintTwoLines(p, r[0], index.data(Qt::DisplayRole).toString());
    paintTwoLines(p, r[1], index.data(R::ShopRole).toString());
    const bool entry = index.data(R::EntryRole).toBool();
    PosTableUi::paintBadge(p, r[2], index.data(R::TypeLabelRole).toString(), entry ? kEntry : kExit);
    // Set again so the note does not depend on the font the badge painting leaves behind. The
    // metrics for the articles below are taken from this font as well.
    p.setFont(Theme::font(13, 500));
    paintTwoLines(p, r[3], index.data(R::NoteRole).toString());
    // The articles cell: one line each, cut with an ellipsis, then the "more" line in italics.
    const QStringList lines = index.data(R::ArticlesRole).toStringList();
    const int height = kArticleLine * articleLines(index);
    // Centres the whole block: four lines are 80 high, so the first starts 40 above the cell's
    // centre.
    int y = r[4].center().y() - height / 2;
    const QFontMetrics fm(p.font());
    p.setPen(PosTableUi::cellText);
    for (const QString& l : lines) {
        p.drawText(QRect(r[4].left(), y, r[4].width(), kArticleLine), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(l, Qt::ElideRight, r[4].width()));
        y += kArticleLine;
    }
    // The same validity test as in articleLines. By now y stands just below the last article,
    // which is the place counted for this line.
    if (const QVariant more = index.data(R::MoreRole); more.isValid()) {
        QFont italic = Theme::font(12, 500);
        italic.setItalic(true);
        p.setFont(italic);
        p.setPen(Theme::slate);
        p.drawText(QRect(r[4].left(), y, r[4].width(), kArticleLine), Qt::AlignLeft | Qt::AlignVCenter, more.toString());
    }
    p.restore();
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is fixed because a card shows three single lines, whatever the movement holds.
    return QSize(option.rect.width(), compact_ ? 104 : 100);
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Selection comes from the model's own role, not from the view's selection state, so the model
    // has to announce a change for the frame to be redrawn.
    const bool selected = index.data(R::SelectedRole).toBool();
    const bool entry = index.data(R::EntryRole).toBool();
    const QColor accent = entry ? kEntry : kExit;
    const QRectF card = QRectF(option.rect.adjusted(2, 4, -2, -6));
    const double frame = selected ? 3 : 1;
    p.setPen(QPen(selected ? Theme::brand : Theme::border, frame));
    p.setBrush(Qt::white);
    // A stroke is centred on its path. Moving the path in by half the pen, 1.5 for the selected
    // frame of 3, keeps the whole frame inside the card.
    p.drawRoundedRect(card.adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2), 12, 12);
    const QRectF tile(card.left() + 14, card.center().y() - 22, 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(accent, 0.14));
    p.drawRoundedRect(tile, 10, 10);
    // The 44 pixel tile less 10 on each side leaves 24 for the arrow, the size the icon is made
    // for.
    Icons::icon(entry ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"), accent, 24).paint(&p, tile.toRect().adjusted(10, 10, -10, -10));
    // The 42 is three times 14: the space before the tile, between tile and text, and after the
    // text.
    const QRectF text(tile.right() + 14, card.top() + 10, card.width() - tile.width() - 42, card.height() - 20);
    const QFont labelFont = Theme::font(13, 700);
    const QFont valueFont = Theme::font(13, 500);
    const QFontMetrics lf(labelFont), vf(valueFont);
    const QList<std::pair<QString, QString>> rows = {
        {T("date"), index.data(Qt::DisplayRole).toString()},
        {T("type"), index.data(R::TypeLabelRole).toString()},
        {T("shop"), index.data(R::ShopRole).toString()},
    };
    const double lineHeight = text.height() / 3;
    for (int i = 0; i < rows.size(); ++i) {
        const QRectF line(text.left(), text.top() + i * lineHeight, text.width(), lineHeight);
        const QString head = rows[i].first + QStringLiteral(": ");
        p.setFont(labelFont);
        p.setPen(Theme::darkText);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, head);
        // Measured in the bold label font, since the value starts where the label ends and is
        // elided to what remains of the line.
        const double w = lf.horizontalAdvance(head);
        p.setFont(valueFont);
        // Row 1 is the type, which takes the entry or exit colour. Reordering the rows above means
        // changing this index.
        p.setPen(i == 1 ? accent : Theme::slateDark);
        p.drawText(line.adjusted(w, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   vf.elidedText(rows[i].second, Qt::ElideRight, int(line.width() - w)));
    }
    p.restore();
}

QListView* listView(const QString& name) {
    QListView* list = ListPageViews::plainList(name);
    // Without a focus policy a click on a row leaves the keyboard focus where it was, for example
    // in a text field.
    list->setFocusPolicy(Qt::NoFocus);
    return list;
}

QWidget* table(QListView* list) {
    Theme::setLook(list, "surface");
    return ListPageViews::tableCard(QStringLiteral("mouvementTableScroll"), kTableMinWidth, new Header, list);
}

QWidget* statsStrip(const std::optional<MouvementJournal::Stats>& stats, bool loading, bool compact) {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("mouvementStats"));
    auto* outer = new QHBoxLayout(strip);
    outer->setContentsMargins(0, 0, 0, 0);
    // Loading is tested first, so figures passed along with it are not shown.
    if (loading) {
        outer->addWidget(new Spinner(28, 3, Theme::brand), 0, Qt::AlignCenter);
        strip->setFixedHeight(40);
        return strip;
    }
    // Without figures the caller still gets a widget, of zero height, so it can be placed and
    // replaced like the others.
    if (!stats) {
        strip->setFixedHeight(0);
        return strip;
    }
    struct Figure {
        // A translation key, looked up when the card is built.
        const char* title;
        qint64 value;
        QColor color;
        QString icon;
        QString subtitle;
    };
    const QList<Figure> figures = {
        {"total_movements", stats->movements, QColor(0x0B, 0x8E, 0x36), QStringLiteral("swap_horiz"), QString()},
        {"stock_entry", stats->entries, QColor(0x0A, 0x7A, 0x30), QStringLiteral("arrow_downward"), QString()},
        {"stock_exit", stats->exits, QColor(0xE6, 0x51, 0x00), QStringLiteral("arrow_upward"), QString()},
        {"total_units_moved", stats->units, QColor(0x15, 0x65, 0xC0), QStringLiteral("inventory_2"),
         QString::number(stats->lines) + QLatin1Char(' ') + T("articles").toLower()},
    };
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(10);
    for (const Figure& f : figures) {
        Card* card = CheckoutUiTheme::card(CheckoutUiTheme::cardBorder(), row);
        card->setObjectName(QStringLiteral("statCard"));
        auto* cl = new QHBoxLayout(card);
        // The layout also covers the card's shadow, so its margins are added to keep the content
        // inside the visible surface.
        const QMargins sm = Card::shadowMargins();
        cl->setContentsMargins(sm.left() + 12, sm.top() + 10, sm.right() + 12, sm.bottom() + 10);
        cl->setSpacing(10);
        auto* icon = Icons::label(f.icon, f.color, 20, card);
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        // Each figure keeps its own colour, which the tokens do not name: its glyph and tint are built here.
        icon->setStyleSheet(Theme::sheet(QStringLiteral("color:%1;background:%2;border-radius:@r.control;")
                                             .arg(Theme::css(f.color), Theme::css(Theme::alpha(f.color, 0.12)))));
        cl->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = label(AppTranslations::tr(QString::fromLatin1(f.title)), compact ? 10 : 11, 800, f.color, card);
        // Lets the label become narrower than its text, so a long translation does not force the
        // card wider.
        title->setMinimumWidth(1);
        texts->addWidget(title);
        auto* value = label(QString::number(f.value), compact ? 18 : 22, 800, Theme::darkText, card);
        value->setObjectName(QStringLiteral("statValue"));
        texts->addWidget(value);
        // A single space keeps the height of the subtitle line, so the figures of all four cards
        // stay level.
        auto* sub = label(f.subtitle.isEmpty() ? QStringLiteral(" ") : f.subtitle, 11, 500, Theme::grey, card);
        sub->setObjectName(QStringLiteral("statSubtitle"));
        texts->addWidget(sub);
        cl->addLayout(texts, 1);
        // Four cards of 200 with three gaps of 10 take 830 pixels, and a narrower strip scrolls
        // sideways. Otherwise the cards share the width equally.
        if (compact) card->setFixedWidth(200);
        rl->addWidget(card, compact ? 0 : 1);
    }
    if (compact) {
        // Takes up the spare width when the strip is wider than the cards, which stay at the left.
        rl->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Theme::setLook(scroll, "strip");
        scroll->viewport()->setAutoFillBackground(false);
        row->setAutoFillBackground(false);
        scroll->setWidget(row);
        outer->addWidget(scroll);
        strip->setFixedHeight(114);
    } else {
        outer->addWidget(row);
    }
    return strip;
}

// The texts are copied into labels, so a later change to the movement does not reach this panel
// and needs a new one.
QWidget* detailPanel(const Mouvement& m, ProduitImageLoader& images, std::function<void()> onPrint) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("mouvementDetail"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    auto* head = new QHBoxLayout;
    auto* note = new QLabel(w);
    note->setObjectName(QStringLiteral("detailNote"));
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    // The label renders rich text for the bold heading, so both parts are escaped; a note such as
    // "a<b" would otherwise be read as markup.
    note->setText(QStringLiteral("<b>%1: </b>%2").arg(T("note").toHtmlEscaped(), m.note.toHtmlEscaped()));
    Theme::setText(note, Theme::tokens().type.body, 400, Theme::Tone::ink);
    head->addWidget(note, 1);
    auto* print = new QToolButton(w);
    print->setObjectName(QStringLiteral("detailPrint"));
    print->setIcon(Icons::icon(QStringLiteral("print"), Theme::brand, 22));
    print->setIconSize(QSize(22, 22));
    print->setAutoRaise(true);
    print->setCursor(Qt::PointingHandCursor);
    print->setToolTip(T("print"));
    // The button is the connection's context, so the callback is released with it. An empty
    // callback leaves a button that does nothing.
    QObject::connect(print, &QToolButton::clicked, print, [cb = std::move(onPrint)] {
        if (cb) cb();
    });
    head->addWidget(print, 0, Qt::AlignTop);
    l->addLayout(head);
    l->addWidget(new DottedRule(w));
    for (const docdb::Value& v : m.lignes) {
        // An entry that is not a map becomes an empty one, so it still gets a row, with a dash for
        // its name, and the other lines are drawn as usual.
        const docdb::Map line = v.isMap() ? v.toMap() : docdb::Map();
        const docdb::Map produit = line.value(QStringLiteral("produit")).toMap();
        auto* row = new QWidget(w);
        row->setObjectName(QStringLiteral("detailLine"));
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 2, 0, 2);
        rl->setSpacing(12);
        const QString image = produit.value(QStringLiteral("image")).toString().trimmed();
        rl->addWidget(createImageContainer(images, Qt::KeepAspectRatioByExpanding,
                                           image.isEmpty() ? std::nullopt : std::optional<QString>(image), 60, 60, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        const QString nom = produit.value(ProduitKeys::nom).toString();
        auto* name = label(nom.isEmpty() ? QStringLiteral("—") : nom, 14, 700, Theme::darkText, row);
        name->setMinimumWidth(1);
        texts->addWidget(name);
        // The product's "stock" is the level before the movement; a missing value or one that is
        // not an integer shows as 0.
        const qint64 before = produit.value(QStringLiteral("stock")).isInt() ? produit.value(QStringLiteral("stock")).toInt() : 0;
        texts->addWidget(label(trParams(QStringLiteral("stock_before_movement"), {{QStringLiteral("stock"), QString::number(before)}}),
                               12, 500, Theme::slate, row));
        // The line has a "stock" of its own, and that one is the quantity moved. Mixing up the two
        // maps would swap the figures without any error.
        texts->addWidget(label(trParams(QStringLiteral("quantity_label"),
                                        {{QStringLiteral("quantity"), QString::number(MouvementJournal::lineQuantity(line.value(QStringLiteral("stock"))))}}),
                               12, 600, Theme::slateDark, row));
        rl->addLayout(texts, 1);
        l->addWidget(row);
        l->addWidget(new DottedRule(w));
    }
    // Takes the spare height, so a short list of lines stays at the top of the panel.
    l->addStretch(1);
    return w;
}

}  // namespace MouvementJournalViews
