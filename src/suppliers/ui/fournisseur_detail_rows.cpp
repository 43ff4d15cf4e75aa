/*
 * Turns deliveries, orders, payments, receipts and traces into lists of placed pieces plus a row
 * height, which a delegate can draw and hit-test. Each layout opens a Rows on the row's rectangle,
 * adds texts, glyphs, boxes and lines while a cursor moves down the card, and ends with done(),
 * which hands the pieces over. Pieces that react to a tap carry an action name and an index, and
 * both must agree with what the tabs' tap handler looks up. Context supplies the money format,
 * shop currency, desktop flag and right to modify, so the layouts need no access to the page's
 * state.
 */
#include "suppliers/ui/fournisseur_detail_rows.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_paiement_entry_keys.h"
#include "suppliers/fournisseur_paiement_utils.h"
#include "suppliers/livraison_fournisseur_keys.h"
#include "suppliers/trace_fournisseur_keys.h"
#include "ui/theme.h"

#include <QFontMetrics>

namespace FournisseurDetailRows {

namespace {
namespace FDD = FournisseurDetailDocuments;
namespace FdrPk = FournisseurPaiementEntryKeys;
using Piece = FournisseurDetailPiece;

constexpr int kPad = 14;
constexpr int kHeader = 60;
constexpr int kLine = 24;
constexpr int kButton = 32;

QString fdrText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Adds the pieces of one row from top to bottom inside a card.
class Rows {
public:
    // The content is inset by kPad at the left and right only. The cursor starts on the card's top
    // edge, so a layout that wants air above its first line has to advance first, as the payment
    // card and the trace do by 10.
    explicit Rows(const QRect& row) : card_(FournisseurDetailDelegate::cardIn(row)), in_(card_.adjusted(kPad, 0, -kPad, 0)), y_(card_.top()) {}

    int left() const { return in_.left(); }
    // QRect's right edge is the last pixel inside, left + width - 1. A box of width w that ends
    // flush therefore starts at right() - w + 1, which puts a 32 wide icon at right() - 31.
    int right() const { return in_.right(); }
    int width() const { return in_.width(); }
    int y() const { return y_; }
    void advance(int h) { y_ += h; }
    const QRect& card() const { return card_; }

    // Leaves the cursor where it is, so several pieces can share a line; the caller advances once
    // the line is complete. The returned reference holds only until the next piece is added.
    Piece& text(const QRect& r, const QString& s, const QColor& c, int size, int weight, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
        Piece p;
        p.rect = r;
        p.text = s;
        p.color = c;
        p.size = size;
        p.weight = weight;
        p.align = a;
        return add(std::move(p));
    }
    Piece& glyph(const QRect& r, const QString& name, const QColor& c, int size) {
        Piece p;
        p.kind = Piece::Kind::glyph;
        p.rect = r;
        p.text = name;
        p.color = c;
        p.size = size;
        return add(std::move(p));
    }
    // Unlike the other pieces this one moves the cursor itself: 5 clear, the 1 pixel line, 5
    // clear.
    void divider() {
        Piece p;
        p.kind = Piece::Kind::line;
        p.rect = QRect(left(), y_ + 5, width(), 1);
        p.color = Theme::divider;
        add(std::move(p));
        y_ += 11;
    }
    // A pill: its tinted ground and its text, at the right end of r.
    int badge(const QRect& r, const QString& s, const QColor& ink, const QColor& ground) {
        const QFont f = Theme::font(12, 700);
        // The text is measured in the same font the text piece gets below (size 12, weight 700),
        // with 10 added at each end. If one changes, so must the other, or the label no longer
        // fits its pill.
        const int w = QFontMetrics(f).horizontalAdvance(s) + 20;
        Piece box;
        box.kind = Piece::Kind::box;
        box.rect = QRect(r.right() - w + 1, r.center().y() - 12, w, 24);
        box.fill = ground;
        box.radius = 12;
        add(std::move(box));
        text(QRect(r.right() - w + 1, r.center().y() - 12, w, 24), s, ink, 12, 700, Qt::AlignCenter);
        return w;
    }
    // A button of the card's action row, from x; returns its right end.
    int button(int x, const QString& s, const QColor& c, const QString& action, bool filled) {
        const QFont f = Theme::font(13, 700);
        // The label gets 14 on either side. The cursor stays put, so the next button can go on the
        // same line from the returned x plus a gap.
        const int w = QFontMetrics(f).horizontalAdvance(s) + 28;
        Piece box;
        box.kind = Piece::Kind::box;
        box.rect = QRect(x, y_, w, kButton);
        box.fill = filled ? c : Theme::alpha(c, 0.08);
        box.color = filled ? QColor() : Theme::alpha(c, 0.5);
        box.radius = Theme::tokens().radii.control;
        // The action sits on the box and not on the label, which makes the whole button the target
        // rather than its words.
        box.action = action;
        add(std::move(box));
        text(QRect(x, y_, w, kButton), s, filled ? Theme::onBrand : c, 13, 700, Qt::AlignCenter);
        return x + w;
    }
    Piece& iconButton(int x, int y, const QString& name, const QColor& c, const QString& action, int index) {
        Piece& p = glyph(QRect(x, y, 32, 32), name, c, 20);
        p.action = action;
        p.index = index;
        return p;
    }
    // The pieces move as others are added: a piece is kept by its place.
    size_t count() const { return l_.pieces.size(); }
    Piece& at(size_t i) { return l_.pieces[i]; }
    // Measures from the card's top to the cursor, then adds bottomPad and a fixed 8: a header of
    // 60 closed with done(0) gives a row of 68. The pieces are moved out, so nothing may be added
    // to this Rows afterwards.
    FournisseurDetailLayout done(int bottomPad = 10) {
        y_ += bottomPad;
        l_.height = y_ - card_.top() + 8;
        return std::move(l_);
    }

private:
    Piece& add(Piece p) {
        l_.pieces.push_back(std::move(p));
        return l_.pieces.back();
    }
    QRect card_;
    QRect in_;
    int y_;
    FournisseurDetailLayout l_;
};

// The product is a map nested in the line. Without that map or its name the result is empty, and
// the line still shows its quantity and price.
QString lineName(const docdb::Map& ligne) {
    const docdb::Value produit = ligne.value(LivraisonFournisseurKeys::produit);
    return produit.isMap() ? records::textForm(produit.toMap().value(ProduitKeys::nom)).value_or(QString()) : QString();
}

QString quantityText(const docdb::Value& v) { return records::textForm(v).value_or(QStringLiteral("0")); }

void documentLines(Rows& r, const docdb::Array& lignes, bool bon, const Context& c) {
    for (const docdb::Value& v : lignes) {
        if (!v.isMap()) continue;
        const docdb::Map& ligne = v.toMap();
        // The test below is for null, not for zero: an order line for 10 with 0 received reads 0,
        // and the ordered 10 shows only while nothing has been recorded.
        docdb::Value qty = ligne.value(LivraisonFournisseurKeys::quantite);
        // An order's line says what came in, once it is known.
        if (bon && !ligne.value(BonCommandeKeys::quantiteRecue).isNull()) qty = ligne.value(BonCommandeKeys::quantiteRecue);
        const QString right = quantityText(qty) + QStringLiteral(" × ") +
                              c.money(records::wholeNumber(ligne.value(LivraisonFournisseurKeys::prixUnitaire)));
        const int rw = std::min(r.width() / 2, QFontMetrics(Theme::font(13, 600)).horizontalAdvance(right) + 4);
        r.text(QRect(r.left(), r.y(), r.width() - rw - 8, kLine), lineName(ligne), Theme::darkText, 13, 500);
        r.text(QRect(r.right() - rw + 1, r.y(), rw, kLine), right, Theme::slate, 13, 600, Qt::AlignRight | Qt::AlignVCenter);
        r.advance(kLine);
    }
}

void deliveryPayments(Rows& r, const LivraisonFournisseur& l, const Context& c) {
    // Tested before the divider is drawn, so a delivery whose payments are all inactive gets no
    // empty heading.
    if (l.paiementsActifs().empty()) return;
    r.divider();
    r.text(QRect(r.left(), r.y(), r.width(), 20), fdrText("payments"), Theme::slate, 12, 700);
    r.advance(22);
    // Walks the full list and skips the inactive entries instead of walking the active ones,
    // because i goes into the delete action and is used there as a place in l.paiements. With an
    // inactive entry first and an active one second, the single row shown carries index 1.
    for (int i = 0; i < int(l.paiements.size()); ++i) {
        const docdb::Value& v = l.paiements[size_t(i)];
        if (!v.isMap() || !FournisseurPaiementUtils::estActif(v.toMap())) continue;
        const docdb::Map& e = v.toMap();
        QString sub = FournisseurPaiementUtils::methodeLabel(records::textForm(e.value(FdrPk::methode)).value_or(QString()));
        if (const auto foreign = FournisseurPaiementUtils::deviseEtrangereLabel(e, c.deviseBoutique)) sub += QStringLiteral(" • ") + *foreign;
        const int textWidth = r.width() - (c.peutModifier ? 40 : 0);
        r.text(QRect(r.left(), r.y(), textWidth, 20), c.money(records::wholeNumber(e.value(FdrPk::montant))), Theme::darkText, 13, 700);
        r.text(QRect(r.left(), r.y() + 20, textWidth, 18), sub, Theme::slate, 12, 500);
        if (c.peutModifier) r.iconButton(r.right() - 31, r.y() + 3, QStringLiteral("delete"), Theme::errorRed, Actions::deletePayment, i);
        r.advance(42);
    }
}

void deliveryReceipts(Rows& r, const LivraisonFournisseur& l, const Context& c) {
    // The tap handler calls recusDe again and reads i as a place in its result, so the index must
    // come from this list and not from the delivery's stored receipts.
    const std::vector<FDD::RecuItem> items = FDD::recusDe(l);
    if (items.empty()) return;
    r.divider();
    r.text(QRect(r.left(), r.y(), r.width(), 20), fdrText("receipts"), Theme::slate, 12, 700);
    r.advance(22);
    for (int i = 0; i < int(items.size()); ++i) {
        const FDD::RecuItem& item = items[size_t(i)];
        const bool viewable = !item.url.isEmpty();
        // Each icon button has 36 kept for it. With both, 72 are reserved: the eye starts at
        // right() - 71, the bin at right() - 31, and 8 stay clear between them.
        const int buttons = 36 + (c.peutModifier ? 36 : 0);
        r.glyph(QRect(r.left(), r.y(), 24, 34), fileGlyph(item.nom), Theme::brand, 20);
        Piece& name = r.text(QRect(r.left() + 30, r.y(), r.width() - 30 - buttons, 34), item.nom.isEmpty() ? fdrText("document") : item.nom,
                             Theme::darkText, 13, 500);
        // The action has to be set on name here, before the icon button adds another piece and
        // makes the reference stale.
        if (viewable) {
            name.action = Actions::viewReceipt;
            name.index = i;
        }
        // A receipt without a URL keeps its eye, but grey and with no action. It can still be
        // deleted.
        Piece& eye = r.iconButton(r.right() - buttons + 1, r.y() + 1, QStringLiteral("visibility"), viewable ? Theme::brand : Theme::grey,
                                  viewable ? Actions::viewReceipt : QString(), i);
        eye.index = i;
        if (c.peutModifier) r.iconButton(r.right() - 31, r.y() + 1, QStringLiteral("delete"), Theme::errorRed, Actions::deleteReceipt, i);
        r.advance(36);
    }
}

}  // namespace

QString dateText(const QDateTime& at) { return Dates::dateFormat(at.toString(Qt::ISODate)); }

QString fileGlyph(const QString& name) {
    const QString ext = name.section(QLatin1Char('.'), -1).toLower();
    // Without a dot, section() returns the whole name, so a file called just "pdf" would pass for
    // a PDF if this test did not come before the others.
    if (!name.contains(QLatin1Char('.'))) return QStringLiteral("receipt");
    if (ext == QLatin1String("pdf")) return QStringLiteral("picture_as_pdf");
    if (ext == QLatin1String("doc") || ext == QLatin1String("docx")) return QStringLiteral("description");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png")) return QStringLiteral("image");
    return QStringLiteral("receipt");
}

// Lays out an order when bonCommande is set and a delivery otherwise. In the second case
// d.livraison is dereferenced without a test once the card is open, so one of the two must be
// present.
FournisseurDetailLayout document(const QRect& row, const FDD::DocumentLivraison& d, bool expanded, const Context& c) {
    Rows r(row);
    const bool bon = d.bonCommande.has_value();
    const bool aPayer = d.aPayer();
    const QColor tint = aPayer ? Theme::orange : Theme::successGreen;
    const FDD::PaiementBadge b = FDD::badge(d.montantPaye(), d.montantRestant());
    // An empty text over the whole header serves as the target for opening and closing the card.
    // Its place is kept because its height is corrected further down, after other pieces have been
    // added.
    const size_t tap = r.count();
    r.text(QRect(r.card().left(), r.y(), r.card().width(), kHeader), QString(), Theme::darkText, 13, 500).action = Actions::toggle;
    r.glyph(QRect(r.left(), r.y(), 32, kHeader), bon ? QStringLiteral("description") : QStringLiteral("local_shipping"), tint, 26);
    // The pill ends 28 short of the right edge, which leaves room for the 24 wide arrow.
    const int badgeWidth = r.badge(QRect(r.left(), r.y(), r.width() - 28, kHeader), b.texte, b.impaye ? Theme::deepOrange : Theme::tokens().colors.successText,
                                   Theme::alpha(b.impaye ? Theme::orange : Theme::successGreen, 0.14));
    r.glyph(QRect(r.right() - 23, r.y(), 24, kHeader), expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), Theme::slate, 20);
    const int textLeft = r.left() + 42;
    // What is left between the icon and the pill. With left() at 0, right() at 299 and a pill of
    // 80, the text starts at 42 and gets 299 - 28 - 80 - 8 - 42 = 141.
    const int textWidth = r.right() - 28 - badgeWidth - 8 - textLeft;
    const QString subtitle = dateText(d.dateAffichee()) + QStringLiteral(" • ") + c.money(d.total());
    // A narrow card gives the date and the total a line each rather than cut either.
    const bool split = QFontMetrics(Theme::font(12, 500)).horizontalAdvance(subtitle) > textWidth;
    // The third line adds 18, making the header 78 high. The icon, pill and arrow stay centred in
    // the first 60, while the tap target grows with the header.
    const int headerHeight = split ? kHeader + 18 : kHeader;
    r.at(tap).rect.setHeight(headerHeight);
    r.text(QRect(textLeft, r.y() + 10, textWidth, 22), bon ? d.numero() + QStringLiteral(" (BC)") : d.numero(), Theme::darkText, 15, 700);
    if (split) {
        r.text(QRect(textLeft, r.y() + 32, textWidth, 18), dateText(d.dateAffichee()), Theme::slate, 12, 500);
        r.text(QRect(textLeft, r.y() + 50, textWidth, 18), c.money(d.total()), Theme::slate, 12, 500);
    } else {
        r.text(QRect(textLeft, r.y() + 32, textWidth, 18), subtitle, Theme::slate, 12, 500);
    }
    r.advance(headerHeight);
    if (!expanded) return r.done(0);

    r.divider();
    documentLines(r, bon ? d.bonCommande->lignes : d.livraison->lignes, bon, c);
    if (!bon && d.livraison->note) {
        r.divider();
        r.text(QRect(r.left(), r.y(), r.width(), kLine), *d.livraison->note, Theme::slate, 13, 400);
        r.advance(kLine);
    }
    const bool payButton = aPayer && c.peutModifier;
    // Skips the whole button line when it would be empty: for a user who may not modify, and for
    // an order with nothing left to pay. An order never gets more than the pay button.
    if (payButton || (!bon && c.peutModifier)) {
        r.advance(6);
        int x = r.left();
        if (payButton) x = r.button(x, fdrText("pay"), Theme::orange, Actions::pay, true) + 8;
        if (!bon) {
            x = r.button(x, fdrText("add_receipt"), Theme::brand, Actions::addReceipt, false) + 8;
            r.button(x, fdrText("delete_button"), Theme::errorRed, Actions::deleteDocument, false);
        }
        r.advance(kButton + 4);
    }
    // Orders stop here, since the payment and receipt sections read from the delivery.
    if (!bon) {
        deliveryPayments(r, *d.livraison, c);
        deliveryReceipts(r, *d.livraison, c);
    }
    return r.done();
}

FournisseurDetailLayout paiement(const QRect& row, const docdb::Map& e, const QDateTime& now, const Context& c) {
    Rows r(row);
    const QString amount = c.money(records::wholeNumber(e.value(FdrPk::montant)));
    const std::optional<QString> foreign = FournisseurPaiementUtils::deviseEtrangereLabel(e, c.deviseBoutique);
    const QString numero = records::textForm(e.value(FDD::PaiementCles::documentNumero)).value_or(QString());
    const QString methode = FournisseurPaiementUtils::methodeLabel(records::textForm(e.value(FdrPk::methode)).value_or(QString()));
    const QString date = dateText(FDD::datePaiement(e, now));
    // The table row and the phone card show the same values. Only the table puts a dash in place
    // of a missing reference or method.
    if (c.desktop) {
        // The table's cells, by the header's weights.
        const int total = r.width() - kActionsColumn;
        int x = r.left();
        QList<QRect> cells;
        for (int w : kPaiementColumns) {
            // The 9 is the sum of the weights 2, 2, 3 and 2 and must follow any change to them. An
            // inner width of 956 leaves 900 after the actions column, giving columns of 200, 200,
            // 300 and 200, each cell 8 narrower as a gap.
            const int cw = total * w / 9;
            cells << QRect(x, r.y() + 8, cw - 8, 36);
            x += cw;
        }
        r.text(cells[0], date, Theme::darkText, 13, 500);
        // A foreign amount splits the 36 high cell: the shop amount keeps the upper 20 and the
        // foreign one the lower 16.
        r.text(foreign ? cells[1].adjusted(0, 0, 0, -16) : cells[1], amount, Theme::darkText, 13, 700);
        if (foreign) r.text(cells[1].adjusted(0, 20, 0, 0), *foreign, Theme::successGreen, 11, 600);
        r.text(cells[2], numero.isEmpty() ? QStringLiteral("-") : numero, Theme::slate, 13, 500);
        r.text(cells[3], methode.isEmpty() ? QStringLiteral("-") : methode, Theme::slate, 13, 500);
        // Index 0 is a filler: a row here is one payment, and the tap handler finds it by its row
        // in the list.
        if (c.peutModifier) r.iconButton(r.right() - 40, r.y() + 10, QStringLiteral("delete"), Theme::errorRed, Actions::deletePayment, 0);
        r.advance(52);
        return r.done(0);
    }
    r.advance(10);
    const int textLeft = r.left() + 40;
    const int textWidth = r.right() - textLeft - (c.peutModifier ? 40 : 0);
    r.glyph(QRect(r.left(), r.y(), 30, 58), QStringLiteral("payments"), Theme::successGreen, 24);
    // The amount is given only the width it needs, so that the foreign amount can follow on the
    // same line.
    const int amountWidth = std::min(textWidth, QFontMetrics(Theme::font(15, 700)).horizontalAdvance(amount) + 6);
    r.text(QRect(textLeft, r.y(), amountWidth, 22), amount, Theme::darkText, 15, 700);
    if (foreign)
        r.text(QRect(textLeft + amountWidth + 4, r.y(), textWidth - amountWidth - 4, 22), QStringLiteral("(") + *foreign + QStringLiteral(")"),
               Theme::successGreen, 12, 600);
    r.text(QRect(textLeft, r.y() + 22, textWidth, 18), numero + QStringLiteral(" • ") + methode, Theme::slate, 12, 500);
    r.text(QRect(textLeft, r.y() + 40, textWidth, 18), date, Theme::mutedText, 12, 500);
    if (c.peutModifier) r.iconButton(r.right() - 31, r.y() + 13, QStringLiteral("delete"), Theme::errorRed, Actions::deletePayment, 0);
    r.advance(58);
    return r.done();
}

FournisseurDetailLayout recu(const QRect& row, const FDD::RecuItem& item, const Context& c) {
    Rows r(row);
    const int icon = c.desktop ? 40 : 30;
    const int buttons = 36 + (c.peutModifier ? 36 : 0);
    // On the desktop the card fills the height of its grid cell, but never less than 56; on a
    // phone it is 60.
    const int h = c.desktop ? std::max(56, FournisseurDetailDelegate::cardIn(row).height()) : 60;
    const int top = r.y() + (h - 44) / 2;
    // The target for viewing covers the card from its left edge up to the pixel before the eye
    // button, so it overlaps neither button. Its width must stay tied to buttons and kPad.
    Piece& tap = r.text(QRect(r.card().left(), r.y(), r.card().width() - buttons - kPad, h), QString(), Theme::darkText, 13, 500);
    tap.action = Actions::viewReceipt;
    r.glyph(QRect(r.left(), r.y(), icon, h), fileGlyph(item.nom), Theme::brand, c.desktop ? 32 : 26);
    const int textLeft = r.left() + icon + 10;
    const int textWidth = r.right() - buttons - textLeft;
    r.text(QRect(textLeft, top, textWidth, 22), item.nom, Theme::darkText, 14, 700);
    r.text(QRect(textLeft, top + 22, textWidth, 20), item.livraisonNumero + QStringLiteral(" — ") + dateText(item.date), Theme::slate, 12, 500);
    r.iconButton(r.right() - buttons + 1, r.y() + (h - 32) / 2, QStringLiteral("visibility"), Theme::successGreen, Actions::viewReceipt, 0);
    if (c.peutModifier) r.iconButton(r.right() - 31, r.y() + (h - 32) / 2, QStringLiteral("delete"), Theme::errorRed, Actions::deleteReceipt, 0);
    r.advance(h);
    return r.done(0);
}

// No piece here carries an action, so a trace is for reading only. The row is 70 high, or 90 when
// the author of the deletion is known: 10 + 42, then 20 for that line, then 10 + 8 from done().
FournisseurDetailLayout trace(const QRect& row, const docdb::Map& t, const QDateTime& now) {
    Rows r(row);
    r.advance(10);
    r.glyph(QRect(r.left(), r.y(), 30, 40), QStringLiteral("history"), Theme::errorRed, 22);
    const int textLeft = r.left() + 40;
    const int textWidth = r.right() - textLeft;
    r.text(QRect(textLeft, r.y(), textWidth, 22), FDD::traceActionLabel(records::textForm(t.value(TraceFournisseurKeys::action)).value_or(QString())),
           Theme::darkText, 14, 700);
    r.text(QRect(textLeft, r.y() + 22, textWidth, 18), FDD::traceDetail(t, now), Theme::slate, 12, 500);
    r.advance(42);
    if (const std::optional<QString> who = FDD::traceAuteur(t)) {
        r.text(QRect(textLeft, r.y(), textWidth, 18), fdrText("deleted_by") + QStringLiteral(": ") + *who, Theme::mutedText, 12, 500);
        r.advance(20);
    }
    return r.done();
}

}  // namespace FournisseurDetailRows
