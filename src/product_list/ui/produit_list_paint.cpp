/*
 * Paints one product as a grid card, a table row or a phone list item, and computes where the
 * buttons of each form lie. What may be shown comes from ProduitListRules for the current viewer;
 * this code only places and colours it. The painters take their button rectangles from the same
 * cardButtons, rowButtons and listButtons that hit tests call, so a drawn button and its clickable
 * area cannot drift apart. Nothing is kept between calls: the viewer, clock, hover state and
 * picture source arrive in Look, whose viewer must be set, and whose clock must be set too for
 * painting a product.
 */
#include "product_list/ui/produit_list_paint.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/ui/pos_produit_image.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace ProduitListPaint {

namespace R = ProduitListRules;

namespace {

constexpr int kCardPad = 10;
constexpr int kCardButton = 26;  // the form's icon size and 12
// Centred in a row of kRowHeight 72, this leaves 12 px above and below.
constexpr int kTablePicture = 48;
constexpr int kListPicture = 60;
const QString kDash = QStringLiteral("—");

QString money(qint64 amount, const R::Viewer& v) { return Money::moneyFormat(docdb::Value(amount), v.shop.devise); }
QString labelled(const char* key, qint64 n) { return tr(QString::fromLatin1(key)) + QStringLiteral(": ") + QString::number(n); }
QString categoryName(const Produit& p) { return p.categorie.value(CategorieKeys::nom).toString().trimmed(); }

// Measured on the painter's device: a picture grabbed or printed may not share the screen's.
QFontMetrics metricsOf(QPainter& p, const QFont& font) { return QFontMetrics(font, p.device()); }

// One line of text in the rectangle, elided.
void line(QPainter& p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
          Qt::Alignment align = Qt::AlignLeft) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, align | Qt::AlignVCenter, metricsOf(p, font).elidedText(text, Qt::ElideRight, r.width()));
}

// Up to two lines, the second elided; returns the height used.
int twoLines(QPainter& p, const QRect& r, const QString& text, const QFont& font, const QColor& color, bool paint = true) {
    // With paint false nothing is drawn and only the height is returned, so callers can measure
    // first and then place the text. Both calls need the same width and font, or the height will
    // not match the lines drawn.
    const QFontMetrics fm = metricsOf(p, font);
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first, rest;
    for (int i = 0; i < words.size(); ++i) {
        const QString next = first.isEmpty() ? words[i] : first + QLatin1Char(' ') + words[i];
        // Words fill the first line while they fit. The first word is taken even when it is too
        // wide, and is then elided; otherwise the line would stay empty and everything would move
        // to the second.
        if (fm.horizontalAdvance(next) <= r.width() || first.isEmpty()) {
            first = next;
        } else {
            rest = QStringList(words.mid(i)).join(QLatin1Char(' '));
            break;
        }
    }
    // Empty text still counts as one line, so a product without a name keeps its row height.
    const int lines = rest.isEmpty() ? 1 : 2;
    if (paint) {
        p.setFont(font);
        p.setPen(color);
        const int h = fm.height();
        p.drawText(QRect(r.left(), r.top(), r.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(first, Qt::ElideRight, r.width()));
        if (!rest.isEmpty())
            p.drawText(QRect(r.left(), r.top() + h, r.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(rest, Qt::ElideRight, r.width()));
    }
    return lines * fm.height();
}

// The disc in the surface colour keeps the red glyph readable on top of a picture. The glyph is 6
// px smaller than the box, so 18 px in the card's 24 px box.
void warningMark(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::surface);
    p.drawEllipse(r);
    QFont f(Theme::iconFamily());
    f.setPixelSize(r.height() - 6);
    p.setFont(f);
    p.setPen(Theme::errorRed);
    p.drawText(r, Qt::AlignCenter, Icons::glyph(QStringLiteral("warning")));
    p.restore();
}

// A picture in a rounded frame on light grey, cropped to fill.
void framedPicture(QPainter& p, const QRect& box, const Produit& produit, const Look& look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::border, 1));
    p.setBrush(PosProduitImage::placeholderFill);
    // The half pixel inset puts the 1 px pen on pixel centres, which keeps the border sharp and
    // inside the box.
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.restore();
    PosProduitImage::Spec spec{produit.image, Qt::KeepAspectRatioByExpanding, box.height() * 0.45, 8.0};
    // Inset by 1 px so the picture does not cover the border. Without a loader the grey fill above
    // stays visible.
    if (look.images) PosProduitImage::paint(p, QRectF(box).adjusted(1, 1, -1, -1), spec, look.onPictureReady, *look.images);
}

// Any hit other than edit or remove gets the view colours. The mouse position counts only while
// the item is hovered, as it may lie anywhere otherwise.
void iconButton(QPainter& p, const QRect& r, Hit hit, const Look& look) {
    const QColor color = hit == Hit::edit     ? PosTableUi::editColor()
                         : hit == Hit::remove ? PosTableUi::deleteColor()
                                              : PosTableUi::viewColor;
    const QString icon = hit == Hit::edit ? QStringLiteral("edit") : hit == Hit::remove ? QStringLiteral("delete") : QStringLiteral("visibility");
    PosTableUi::paintActionIconButton(p, r, color, icon, look.hovered && r.contains(look.mouse));
}

// View is offered to everyone, so the list is never empty and the actions cell has at least one
// button. The order here is the order from left to right.
QList<Hit> rowActions(const R::Viewer& v) {
    QList<Hit> out{Hit::view};
    if (v.canEdit) out << Hit::edit;
    if (v.canDelete) out << Hit::remove;
    return out;
}

// The squares of the actions, scaled down to fit the cell.
QList<QRect> fittedSquares(const QRect& cell, int count) {
    if (count <= 0) return {};
    // The gaps are taken off before dividing: three buttons with 4 px gaps in a 68 px cell get at
    // most (68 - 8) / 3 = 20 px each.
    const int side = qMin(PosTableUi::kButtonSide, (cell.width() - (count - 1) * PosTableUi::kButtonGap) / count);
    const int width = count * side + (count - 1) * PosTableUi::kButtonGap;
    QList<QRect> out;
    // QRect::center() rounds down for even sizes, and the 1 makes up for it. In a cell from 0 to
    // 99 the centre is 49, so a 40 px group starts at 30 and leaves 30 px on both sides.
    int x = cell.center().x() - width / 2 + 1;
    for (int i = 0; i < count; ++i, x += side + PosTableUi::kButtonGap)
        out << QRect(x, cell.center().y() - side / 2 + 1, side, side);
    return out;
}

}  // namespace

// Tone::none leaves the switch and gets the ordinary dark text colour.
QColor toneColor(R::Tone tone) {
    switch (tone) {
    case R::Tone::red: return Theme::errorRed;
    case R::Tone::deepOrange: return Theme::deepOrange;
    case R::Tone::blueGrey: return Theme::slate;
    case R::Tone::none: break;
    }
    return Theme::darkText;
}

// The first rectangle containing the point wins; the gaps between buttons give Hit::none.
Hit hitAt(const Buttons& buttons, const QPoint& pos) {
    for (const auto& [hit, rect] : buttons)
        if (rect.contains(pos)) return hit;
    return Hit::none;
}

// ---- Grid card

Buttons cardButtons(const QRect& cell, const Look& look) {
    // Placed from the right corner inwards, so a missing delete button lets edit move into the
    // corner. In a cell 200 wide starting at 0, right begins at 190: delete covers 164 to 189 and
    // edit 134 to 159.
    Buttons out;
    int right = cell.right() - kCardPad + 1;
    const int top = cell.bottom() - kCardPad - kCardButton + 1;
    if (look.viewer->canDelete) {
        // Prepending keeps the list ordered from left to right; card() relies on first() being the
        // leftmost button when it limits the category text.
        out.prepend({Hit::remove, QRect(right - kCardButton, top, kCardButton, kCardButton)});
        right -= kCardButton + 4;
    }
    if (look.viewer->canEdit) out.prepend({Hit::edit, QRect(right - kCardButton, top, kCardButton, kCardButton)});
    return out;
}

void card(QPainter& p, const QRect& cell, const Produit& produit, const Look& look) {
    const R::Viewer& v = *look.viewer;
    const R::CardLines lines = R::cardLines(produit, v);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, look.hovered ? 22 : 10));
    // The shadow is the card's own shape moved 2 px down and painted first, so the face covers all
    // but its lower edge. Hovering darkens it.
    p.drawRoundedRect(face.translated(0, 2), 12, 12);
    p.setPen(QPen(look.hovered ? Theme::alpha(Theme::brand, 0.45) : Theme::border, 1));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(face, 12, 12);

    const int step = look.wide ? 1 : 0;
    const QFont nameFont = Theme::font(13 + step, 700);
    const QFont textFont = Theme::font(11 + step, 500);
    const QFont boldFont = Theme::font(11 + step, 700);
    const int lineH = metricsOf(p, textFont).height() + 2;
    const QRect inner = cell.adjusted(kCardPad, kCardPad, -kCardPad, -kCardPad);

    // From the bottom up: the category and buttons, then the conditional lines; the picture
    // takes what is left.
    int y = inner.bottom() + 1 - kCardButton;
    // The same strip that cardButtons computes from the cell's bottom, so the category stands
    // level with the buttons.
    const QRect bottom(inner.left(), y, inner.width(), kCardButton);
    const Buttons buttons = cardButtons(cell, look);
    // The category ends 6 px before the leftmost button, or at the card's inner edge when the
    // viewer has none.
    const int buttonsLeft = buttons.isEmpty() ? bottom.right() : buttons.first().second.left() - 6;
    const QString cat = categoryName(produit);
    if (!cat.isEmpty()) line(p, QRect(bottom.left(), y, buttonsLeft - bottom.left(), kCardButton), cat, textFont, Theme::grey);
    for (const auto& [hit, r] : buttons) iconButton(p, r, hit, look);

    // Moves y up by h and returns the strip just freed, so each call consumes height. The blocks
    // below therefore run in the reverse of their order on the card, and moving one moves its
    // line.
    const auto above = [&](int h) {
        y -= h;
        return QRect(inner.left(), y, inner.width(), h);
    };
    if (lines.purchase)
        line(p, above(lineH), tr(QStringLiteral("purchase_price_label")) + QStringLiteral(": ") + money(produit.prixAchat, v), textFont,
             Theme::grey);
    if (const auto chip = R::expiryChip(produit, v, *look.clock))
        PosTableUi::paintStatusBadge(p, above(lineH + 2), chip->text, toneColor(chip->tone));
    if (lines.pressing) line(p, above(lineH), tr(QStringLiteral("pressing_article_service")), textFont, Theme::slate);
    if (lines.afterSales) line(p, above(lineH), labelled("stock_sav_label", produit.stockDefaut), boldFont, Theme::deepOrange);
    {
        // This strip is taken even when neither price nor stock is shown.
        const QRect r = above(lineH);
        QString stock;
        if (lines.stock) stock = labelled("stock_label", produit.stock);
        // Measured in bold, the wider case, whether or not the stock is drawn in bold. The price
        // gives up at most half of the row for it, plus 6 px.
        const int stockWidth = stock.isEmpty() ? 0 : qMin(r.width() / 2, metricsOf(p, boldFont).horizontalAdvance(stock));
        if (lines.price) line(p, r.adjusted(0, 0, -stockWidth - 6, 0), money(produit.prixVente, v), boldFont, Theme::brand);
        if (!stock.isEmpty())
            line(p, r, stock, lines.stockRed ? boldFont : textFont, lines.stockRed ? Theme::errorRed : Theme::grey, Qt::AlignRight);
    }
    // The name may need one or two lines, so it is measured before y moves up by its height and a
    // 4 px gap.
    const int nameH = twoLines(p, inner, produit.nom, nameFont, Theme::darkText, false);
    y -= nameH + 4;
    twoLines(p, QRect(inner.left(), y, inner.width(), nameH), produit.nom, nameFont, Theme::darkText);

    const QRect picture(inner.left(), inner.top(), inner.width(), qMax(0, y - 6 - inner.top()));
    // With 8 px or less left over, the picture is dropped, and the warning mark with it.
    if (picture.height() > 8) {
        p.setPen(Qt::NoPen);
        p.setBrush(PosProduitImage::placeholderFill);
        p.drawRoundedRect(QRectF(picture), 8, 8);
        // The whole picture is shown here, unlike the cropped one in rows and list items. The size
        // passed grows with the frame up to 48: a frame 100 high gives 40, and one of 120 or more
        // gives 48.
        if (look.images)
            PosProduitImage::paint(p, QRectF(picture), {produit.image, Qt::KeepAspectRatio, qMin(48.0, picture.height() * 0.4), 8.0},
                                   look.onPictureReady, *look.images);
        // 24 px wide from right() - 27, the mark ends 4 px before the picture's right edge,
        // matching the 4 px at the top.
        if (lines.warningMark) warningMark(p, QRect(picture.right() - 27, picture.top() + 4, 24, 24));
    }
    p.restore();
}

// ---- Table

void tableHeader(QPainter& p, const QRect& row, const R::Viewer& viewer) {
    p.save();
    p.fillRect(row, PosTableUi::headerFill);
    p.setPen(PosTableUi::rule);
    p.drawLine(row.bottomLeft(), row.bottomRight());
    // Cells are worked out from the viewer's columns and their flexes, as in tableRow and
    // rowButtons. The three must keep doing it alike, or headings, values and buttons stop lining
    // up.
    const QList<R::ColumnSpec> columns = R::tableColumns(viewer);
    QList<int> flexes;
    for (const auto& c : columns) flexes << c.flex;
    const QList<QRect> cells = PosTableUi::tableColumns(row, flexes);
    QFont f = Theme::font(11, 700);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    p.setFont(f);
    p.setPen(PosTableUi::headerText);
    for (int i = 0; i < columns.size(); ++i)
        p.drawText(cells[i], int(columns[i].align) | Qt::AlignVCenter | Qt::TextWordWrap, tr(columns[i].headerKey).toUpper());
    p.restore();
}

Buttons rowButtons(const QRect& row, const Look& look) {
    const QList<R::ColumnSpec> columns = R::tableColumns(*look.viewer);
    QList<int> flexes;
    for (const auto& c : columns) flexes << c.flex;
    // Takes the last column, so the actions column must stay last in R::tableColumns.
    const QRect cell = PosTableUi::tableColumns(row, flexes).last();
    const QList<Hit> actions = rowActions(*look.viewer);
    const QList<QRect> squares = fittedSquares(cell, int(actions.size()));
    Buttons out;
    for (int i = 0; i < actions.size(); ++i) out.append({actions[i], squares[i]});
    return out;
}

void tableRow(QPainter& p, const QRect& row, const Produit& produit, const Look& look) {
    const R::Viewer& v = *look.viewer;
    p.save();
    // The shade is chosen by the product's id, not by its row number. The hover tint goes over it,
    // and the rule over both.
    p.fillRect(row, PosTableUi::rowShade(produit.id));
    if (look.hovered) p.fillRect(row, PosTableUi::hoverTint);
    p.setPen(PosTableUi::rule);
    p.drawLine(row.bottomLeft(), row.bottomRight());
    const QList<R::ColumnSpec> columns = R::tableColumns(v);
    QList<int> flexes;
    for (const auto& c : columns) flexes << c.flex;
    const QList<QRect> cells = PosTableUi::tableColumns(row, flexes);
    const QFont text = Theme::font(13, 500);
    const QFont semi = Theme::font(13, 600);
    // Blank text becomes a dash. Other text is measured first, so that one line or two can be
    // centred on the cell's height.
    const auto textCell = [&](const QRect& cell, const QString& t, const QFont& font) {
        if (t.trimmed().isEmpty()) return line(p, cell, kDash, font, PosTableUi::emptyCellText);
        const int h = twoLines(p, cell, t, font, PosTableUi::cellText, false);
        twoLines(p, QRect(cell.left(), cell.center().y() - h / 2, cell.width(), h), t, font, PosTableUi::cellText);
    };
    // A missing amount shows a dash, while zero is an amount like any other and goes through
    // money().
    const auto moneyCell = [&](const QRect& cell, std::optional<qint64> amount, const QColor& color) {
        if (!amount) return line(p, cell, kDash, semi, PosTableUi::emptyCellText, Qt::AlignRight);
        line(p, cell, money(*amount, v), semi, color, Qt::AlignRight);
    };
    for (int i = 0; i < columns.size(); ++i) {
        const QRect& cell = cells[i];
        switch (columns[i].column) {
        case R::Column::photo:
            framedPicture(p, QRect(cell.left(), cell.center().y() - kTablePicture / 2, kTablePicture, kTablePicture), produit, look);
            break;
        case R::Column::name: textCell(cell, produit.nom, semi); break;
        case R::Column::category: textCell(cell, categoryName(produit), text); break;
        case R::Column::salePrice: moneyCell(cell, produit.prixVente, Theme::brand); break;
        case R::Column::purchasePrice: moneyCell(cell, R::purchasePriceCell(produit, v), PosTableUi::cellText); break;
        case R::Column::stock: {
            const R::StockCell s = R::stockCell(produit, v, *look.clock);
            // A pressing service gets no after-sales line, even if a count is present. The check
            // also guards the dereference of afterSales below.
            const bool second = s.kind != R::StockCell::Kind::pressing && s.afterSales;
            // Splits the cell in two: at 72 px high the stock gets the top 40 px and the
            // after-sales line runs from 38 to 66.
            const QRect top = second ? cell.adjusted(0, 0, 0, -cell.height() / 2 + 4) : cell;
            if (s.kind == R::StockCell::Kind::plain)
                line(p, top, s.text, Theme::font(14, 700), PosTableUi::cellText, Qt::AlignHCenter);
            else
                PosTableUi::paintStatusBadge(p, top, s.text, toneColor(s.tone), Qt::AlignCenter);
            if (second)
                line(p, cell.adjusted(0, cell.height() / 2 + 2, 0, -6),
                     tr(QStringLiteral("stock_sav_short")) + QLatin1Char(' ') + QString::number(*s.afterSales), Theme::font(11, 700),
                     Theme::deepOrange, Qt::AlignHCenter);
            break;
        }
        case R::Column::stockValuePurchase: moneyCell(cell, R::stockValuePurchase(produit), PosTableUi::cellText); break;
        case R::Column::stockValueSale: moneyCell(cell, R::stockValueSale(produit), Theme::brand); break;
        case R::Column::actions:
            // Worked out from the whole row rather than this cell, exactly as the hit test does.
            for (const auto& [hit, r] : rowButtons(row, look)) iconButton(p, r, hit, look);
            break;
        }
    }
    p.restore();
}

// ---- Phone list

Buttons listButtons(const QRect& item, const Look& look) {
    // The menu button exists only for viewers who may edit or delete; for others the text runs on
    // into its place.
    if (!look.viewer->canEdit && !look.viewer->canDelete) return {};
    const int h = kListItemHeight - 1;
    // Centred on the 80 px above the separator: (80 - 40) / 2 puts the button 20 px below the
    // item's top.
    return {{Hit::menu, QRect(item.right() - kMenuSide - 4, item.top() + (h - kMenuSide) / 2, kMenuSide, kMenuSide)}};
}

void listItem(QPainter& p, const QRect& item, const Produit& produit, const Look& look) {
    const R::Viewer& v = *look.viewer;
    const R::ListLines lines = R::listLines(produit, v);
    p.save();
    const QRect body(item.left(), item.top(), item.width(), kListItemHeight - 1);
    p.fillRect(body, Theme::surface);
    p.fillRect(QRect(item.left(), body.bottom() + 1, item.width(), 1), QColor(0, 0, 0, 26));
    // In an item 400 wide the box is 120, so the 60 px picture starts 30 px in and the text starts
    // at 120.
    const int box = int(item.width() * 0.3);
    framedPicture(p, QRect(item.left() + (box - kListPicture) / 2, body.top() + (body.height() - kListPicture) / 2, kListPicture,
                           kListPicture),
                  produit, look);
    const Buttons buttons = listButtons(item, look);
    const int right = buttons.isEmpty() ? body.right() - 10 : buttons.first().second.left() - 4;
    for (const auto& [hit, r] : buttons) {
        QFont f(Theme::iconFamily());
        f.setPixelSize(22);
        p.setFont(f);
        p.setPen(r.contains(look.mouse) ? Theme::darkText : Theme::grey);
        p.drawText(r, Qt::AlignCenter, Icons::glyph(QStringLiteral("more_vert")));
    }
    const QFont text = Theme::font(12, 500);
    const QFont bold = Theme::font(12, 700);
    const int lineH = metricsOf(p, text).height() + 1;
    const int left = item.left() + box;
    // The lines are collected first because their number decides where the first one starts. The
    // lambdas hold references to locals and parameters, so they must run before this function
    // returns, as the loop at the end does.
    QList<std::function<void(const QRect&)>> rows;
    rows << [&](const QRect& r) { line(p, r, produit.nom, Theme::font(14, 700), Theme::darkText); };
    rows << [&](const QRect& r) {
        // Price and stock share the row's full rectangle, one aligned left and the other right.
        line(p, r, money(produit.prixVente, v), bold, Theme::brand);
        if (lines.stock)
            line(p, r, labelled("stock_label", produit.stock), lines.stockRed ? bold : text,
                 lines.stockRed ? Theme::errorRed : Theme::grey, Qt::AlignRight);
    };
    if (lines.afterSales)
        rows << [&](const QRect& r) { line(p, r, labelled("stock_sav_label", produit.stockDefaut), bold, Theme::deepOrange, Qt::AlignRight); };
    if (lines.threshold)
        rows << [&](const QRect& r) {
            const QString t = labelled("threshold", produit.seuilCritique.value_or(0));
            // The text is right-aligned, so its width is needed to put the warning glyph just left
            // of it.
            const int w = metricsOf(p, text).horizontalAdvance(t);
            line(p, r, t, text, Theme::errorRed, Qt::AlignRight);
            QFont f(Theme::iconFamily());
            f.setPixelSize(lineH - 2);
            p.setFont(f);
            p.setPen(Theme::errorRed);
            p.drawText(QRect(r.right() - w - lineH - 2, r.top(), lineH, r.height()), Qt::AlignCenter, Icons::glyph(QStringLiteral("warning")));
        };
    const auto chip = R::expiryChip(produit, v, *look.clock);
    if (chip) rows << [&](const QRect& r) { PosTableUi::paintStatusBadge(p, r, chip->text, toneColor(chip->tone)); };
    // The extra 4 is the gap added once in the loop. Three lines of 15 px make 49, so they start
    // (80 - 49) / 2 = 15 px down; a stack too tall to centre starts 2 px down.
    const int total = int(rows.size()) * lineH + 4;
    int y = body.top() + qMax(2, (body.height() - total) / 2);
    // i is already incremented when the step reads it, so the 4 px fall between the name and the
    // price. With 15 px lines starting at 15, the rows begin at 15, 34 and 49.
    for (int i = 0; i < rows.size(); ++i, y += lineH + (i == 1 ? 4 : 0)) rows[i](QRect(left, y, right - left, lineH));
    p.restore();
}

}  // namespace ProduitListPaint
