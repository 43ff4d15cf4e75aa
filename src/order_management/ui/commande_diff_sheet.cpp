/*
 * Turns the differences between an order and the version it replaced into cards of rows. The
 * constructor hands both versions to CommandeDiff::compare, makes one card per section it returns,
 * and fills it through valueRow for a pair of values and itemRow for things added, removed or
 * altered. Both helpers lay their labels on a DiffSurface, whose colour and border tell a change
 * apart. The text is copied into labels while the sheet is built, so the order is not read again
 * afterwards.
 */
#include "order_management/ui/commande_diff_sheet.h"

#include "foundation/app_translations.h"
#include "order_management/ui/commande_detail_cards.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* diffPlain(const QString& text, int size, int weight, Theme::Tone tone) {
    return CommandeDetailCards::text(text, size, weight, tone);
}

// A row's rounded surface: red tint and border when changed, else a grey tint.
class DiffSurface : public QWidget {
public:
    DiffSurface(const QColor& color, bool strong) : color_(color), strong_(strong) {}

protected:
    // A 1 px pen is centred on its path, so the rectangle is drawn half a pixel inside the widget
    // to keep the whole border visible: a 200 x 40 widget gets a 199 x 39 outline starting at 0.5,
    // 0.5.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(strong_ ? QPen(color_, 1) : Qt::NoPen);
        p.setBrush(Theme::alpha(color_, strong_ ? 0.08 : 0.06));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor color_;
    bool strong_;
};

// "Quantité", from "Quantité: @quantity" or "Quantity:".
QString quantityWord() {
    QString t = T("quantity_label");
    t.remove(QLatin1Char(':')).remove(QStringLiteral("@quantity"));
    // Taking the colon and the placeholder out of "Quantité: @quantity" leaves a trailing space,
    // which would otherwise stand before the colon itemRow adds.
    return t.trimmed();
}

// The changed flag alone decides the look: red label, surface and arrow when set, grey and ink
// otherwise. The two values are not compared here.
QWidget* valueRow(const CommandeDiff::ValueRow& r) {
    const QColor c = r.changed ? Theme::errorRed : Theme::grey;
    auto* w = new DiffSurface(c, r.changed);
    w->setObjectName(r.changed ? QStringLiteral("diffRowChanged") : QStringLiteral("diffRow"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(12, 8, 12, 8);
    v->setSpacing(4);
    const auto& type = Theme::tokens().type;
    v->addWidget(diffPlain(T(r.labelKey), type.body, 800, r.changed ? Theme::Tone::error : Theme::Tone::ink));
    // This layout and the columns inside it start without a parent; their labels become children
    // of the row when the layout joins v below.
    auto* h = new QHBoxLayout;
    const auto side = [&](const QString& caption, const QString& value, bool red) {
        auto* col = new QVBoxLayout;
        col->setSpacing(1);
        col->addWidget(diffPlain(caption, type.caption, 600, Theme::Tone::slate));
        QLabel* val = diffPlain(value, type.body, 700, red ? Theme::Tone::error : Theme::Tone::ink);
        val->setObjectName(QStringLiteral("diffValue"));
        col->addWidget(val);
        return col;
    };
    // Both columns have stretch 1 and the arrow none, so the two versions share the remaining
    // width. The original value never turns red, even in a changed row.
    h->addLayout(side(T("original"), r.original, false), 1);
    h->addWidget(Icons::label(QStringLiteral("arrow_forward"), r.changed ? Theme::errorRed : Theme::grey, 18, w));
    // The current version's caption is the same word in every language.
    h->addLayout(side(QStringLiteral("Avoir"), r.current, r.changed), 1);
    v->addLayout(h);
    return w;
}

// Picks colour, icon and text by kind, then builds one common row. Which quantity is filled in
// matters per kind: a removed line shows the original one, an added line the current one, a
// changed line both.
QWidget* itemRow(const CommandeDiff::ItemRow& r) {
    using Kind = CommandeDiff::ItemRow::Kind;
    // These defaults serve the two "no differences" kinds as they are; the other cases override
    // the icon, and the removals the colour too.
    QColor color = Theme::brand;
    QString icon = QStringLiteral("check_circle");
    QString text;
    const QString qty = quantityWord() + QStringLiteral(": ");
    switch (r.kind) {
    case Kind::removedLine:
        color = Theme::errorRed;
        icon = QStringLiteral("remove_circle");
        // A product "Savon" with original quantity 3 gives "Savon" on the first line and
        // "Quantité: 3 - " plus the translated word for removed on the second.
        text = r.name + QStringLiteral("\n") + qty + r.originalQuantity + QStringLiteral(" - ") + T("removed");
        break;
    case Kind::addedLine:
        icon = QStringLiteral("add_circle");
        text = r.name + QStringLiteral("\n") + qty + r.currentQuantity + QStringLiteral(" - ") + T("added");
        break;
    case Kind::changedQuantity:
        icon = QStringLiteral("edit");
        text = r.name + QStringLiteral("\n") + qty + r.originalQuantity + QStringLiteral(" → ") + r.currentQuantity;
        break;
    case Kind::noArticleDifferences: text = T("no_differences_articles"); break;
    case Kind::removedMethods:
        color = Theme::errorRed;
        icon = QStringLiteral("remove_circle");
        text = T("removed_payment_methods") + QStringLiteral("\n") + r.methods.join(QStringLiteral(", "));
        break;
    case Kind::newMethods:
        icon = QStringLiteral("add_circle");
        text = T("new_payment_methods") + QStringLiteral("\n") + r.methods.join(QStringLiteral(", "));
        break;
    case Kind::noPaymentDifferences: text = T("no_differences_payments"); break;
    }
    // The same two kinds that set the red colour above also ask for the border and stronger tint;
    // a new removal kind has to be added in both places.
    auto* w = new DiffSurface(color, r.kind == Kind::removedLine || r.kind == Kind::removedMethods);
    w->setObjectName(QStringLiteral("diffItem"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(10);
    // Aligned to the top so the icon stays beside the first line when the text runs over several.
    h->addWidget(Icons::label(icon, color, 20, w), 0, Qt::AlignTop);
    QLabel* l = diffPlain(text, Theme::tokens().type.body, 600, Theme::Tone::ink);
    l->setObjectName(QStringLiteral("diffItemText"));
    h->addWidget(l, 1);
    return w;
}
}  // namespace

CommandeDiffSheet::CommandeDiffSheet(const Commande& current, const QString& devise, QWidget* host)
    : BottomSheet(host, 0.95, BottomSheet::Height::Exact) {
    setObjectName(QStringLiteral("commandeDiffSheet"));
    setPanelColor(Theme::paleField);
    QVBoxLayout* l = panelLayout();
    // The panel has no margins of its own, so the header and scrolling area reach its edges; the
    // sections and the footer set theirs.
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("history"), T("differences_original_credit"), T("order_comparison"),
                                         [this] { close(); }));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("diffSections"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(12, 8, 12, 12);
    bl->setSpacing(10);
    // An order without a replaced version gets no cards, but the sheet still opens with its header
    // and close button.
    if (current.historique) {
        // The replaced version goes first and the current one second; swapping them would show
        // additions as removals and exchange the two columns.
        for (const CommandeDiff::Section& s : CommandeDiff::compare(*current.historique, current, devise)) {
            CommandeDetailCards::SectionCard card = CommandeDetailCards::sectionCard(T(s.titleKey), s.icon, Theme::brand);
            card.card->setObjectName(QStringLiteral("diffSection"));
            for (const auto& r : s.values) card.body->addWidget(valueRow(r));
            for (const auto& r : s.items) card.body->addWidget(itemRow(r));
            bl->addWidget(card.card);
        }
    }
    // Takes up the spare height, so a few short cards stay at the top instead of spreading out.
    bl->addStretch(1);
    // The scrolling area is the part that stretches, which keeps the close button in view however
    // long the comparison is.
    l->addWidget(CommandeDetailCards::scroller(body), 1);
    auto* closeButton = new QPushButton(T("close"));
    closeButton->setObjectName(QStringLiteral("diffClose"));
    closeButton->setMinimumHeight(46);
    Theme::setLook(closeButton, "primary round");
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    auto* foot = new QVBoxLayout;
    foot->setContentsMargins(16, 8, 16, 14);
    foot->addWidget(closeButton);
    l->addLayout(foot);
}
