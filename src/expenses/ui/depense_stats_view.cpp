/*
 * Builds the two views of the expenses figures. The strip lays out one painted card per figure the
 * page state supplies, and a tappable card runs the callback given by the caller. The breakdown
 * sheet lists the loaded types and opens at once with zero totals; a background task per type then
 * writes the real amount into its label. Those tasks may finish after the sheet is gone, so they
 * hold their labels through guarded pointers.
 */
#include "expenses/ui/depense_stats_view.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kTitleGrey(0xFF6B7280);

QString iconOf(DepensePageState::StatCard::Kind kind) {
    using K = DepensePageState::StatCard::Kind;
    // There is no default case, so a compiler can warn when a new kind has no icon; the types
    // figure leaves the switch for the return below.
    switch (kind) {
    case K::cash: return QStringLiteral("account_balance_wallet");
    case K::expenses: return QStringLiteral("trending_down");
    case K::net: return QStringLiteral("trending_up");
    case K::types: break;
    }
    return QStringLiteral("category");
}

// One figure: the tinted glyph, the title above the value, a chevron when it opens the breakdown.
class StatCardView : public QWidget {
public:
    StatCardView(DepensePageState::StatCard card, bool phone, std::function<void()> onTap)
        : card_(std::move(card)), phone_(phone), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("statCard_%1").arg(card_.titleKey));
        setFixedHeight(phone ? 58 : 68);
        if (card_.tappable) setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        // The icon tile is painted, not laid out, so the left margin keeps the texts clear of it:
        // 10 + 40 + 10 = 60 pixels, or 54 on a phone.
        row->setContentsMargins(10 + tileSide() + 10, 6, 10, 6);
        row->setSpacing(4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(AppTranslations::tr(card_.titleKey), this);
        title->setObjectName(QStringLiteral("statTitle"));
        title->setFont(Theme::font(phone ? 11 : 12, 500));
        Theme::setTextColor(title, kTitleGrey);
        auto* value = new QLabel(card_.value, this);
        value->setObjectName(QStringLiteral("statValue"));
        value->setFont(Theme::font(phone ? 13 : 16, 700));
        Theme::setTextColor(value, card_.color);
        texts->addStretch(1);
        texts->addWidget(title);
        texts->addWidget(value);
        texts->addStretch(1);
        row->addLayout(texts, 1);
        if (card_.tappable) row->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::alpha(card_.color, 0.5), 20, this));
    }

protected:
    int tileSide() const { return phone_ ? 34 : 40; }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the centre of the one-pixel outline on the middle of a pixel;
        // on the bare edge, antialiasing would blur it and half would be clipped.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Theme::alpha(card_.color, 0.25), 1));
        p.setBrush(Theme::surface);
        p.drawRoundedRect(r, 12, 12);
        // Centred vertically: a 40 pixel tile in a 68 pixel card starts at 14, a 34 pixel tile in
        // a 58 pixel card at 12.
        const QRect tile(10, (height() - tileSide()) / 2, tileSide(), tileSide());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(card_.color, 0.10));
        p.drawRoundedRect(tile, 9, 9);
        QFont glyph(Theme::iconFamily());
        glyph.setPixelSize(phone_ ? 18 : 22);
        p.setFont(glyph);
        p.setPen(card_.color);
        p.drawText(tile, Qt::AlignCenter, Icons::glyph(iconOf(card_.kind)));
    }
    // The tap counts on release with the pointer still inside, so sliding off the card before
    // letting go cancels it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (card_.tappable && onTap_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
    }

private:
    DepensePageState::StatCard card_;
    bool phone_;
    std::function<void()> onTap_;
};

// Takes its arguments by value because it can outlive the loop that started it. The label is
// checked after the wait, as closing the sheet may have destroyed it meanwhile. If the total
// fails, the exception skips the label, which keeps its initial zero.
QCoro::Task<void> fillTotal(QPointer<QLabel> label, QCoro::Task<qint64> total, QString currency) {
    const qint64 sum = co_await std::move(total);
    if (label)
        label->setText(AppTranslations::tr(QStringLiteral("total")) + QStringLiteral(": ") + Money::moneyFormat(docdb::Value(sum), currency));
}

}  // namespace

namespace DepenseStatsView {

// The strip has no parent yet and takes the window's width as an argument, since its own width
// means nothing before it is placed. The caller has to put it in a layout or give it a parent.
QWidget* strip(const DepensePageState& state, int windowWidth, bool phone, std::function<void()> onBreakdown) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("depenseStats"));
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(phone ? 8 : 16, phone ? 8 : 12, phone ? 8 : 16, 0);
    const int gap = phone ? 8 : 12;
    grid->setHorizontalSpacing(gap);
    grid->setVerticalSpacing(gap);
    const std::vector<DepensePageState::StatCard> cards = state.statCards(phone);
    const bool twoRows = DepensePageState::figuresInTwoRows(windowWidth, int(cards.size()));
    // With two per row, cards 0 to 3 land at (0,0), (0,1), (1,0) and (1,1); otherwise the number
    // of cards is the number of columns. With no cards the loop does not run, so the division by
    // perRow is never reached with zero.
    const int perRow = twoRows ? 2 : int(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        auto* card = new StatCardView(cards[i], phone, cards[i].tappable ? onBreakdown : std::function<void()>());
        grid->addWidget(card, int(i) / perRow, int(i) % perRow);
    }
    // Equal stretch shares the width evenly, so a long amount does not widen its column at the
    // others' expense while there is room.
    for (int c = 0; c < perRow; ++c) grid->setColumnStretch(c, 1);
    return w;
}

BottomSheet* showBreakdown(DepensePageState& state, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.8, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("typesBreakdown"));
    QVBoxLayout* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("category"), QString(),
                                         AppTranslations::tr(QStringLiteral("expense_type_distribution"))));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The fixed height bounds a sheet that otherwise fits its content: a long list of types
    // scrolls inside instead of making the sheet taller.
    scroll->setFixedHeight(300);
    auto* list = new QWidget;
    auto* v = new QVBoxLayout(list);
    v->setContentsMargins(16, 4, 16, 4);
    v->setSpacing(10);
    // Read once for the whole sheet, so the entries agree on the note; a filter changed while the
    // sheet is open does not alter it.
    const bool filtered = state.breakdownFiltered();
    for (const TypeMouvementCash& type : state.types()) {
        auto* entry = new QWidget(list);
        entry->setObjectName(QStringLiteral("breakdownEntry"));
        auto* ev = new QVBoxLayout(entry);
        ev->setContentsMargins(0, 0, 0, 0);
        ev->setSpacing(2);
        auto* name = new QLabel(TypeMouvementCash::shownName(type.nom), entry);
        // Type names are data, and a label left to guess the format would render a name that looks
        // like markup as rich text.
        name->setTextFormat(Qt::PlainText);
        Theme::setText(name, Theme::tokens().type.body, 700, Theme::Tone::ink);
        // The zero holds the line's place, so the entry does not change height when the real total
        // replaces it.
        auto* total = new QLabel(AppTranslations::tr(QStringLiteral("total")) + QStringLiteral(": ") +
                                     Money::moneyFormat(docdb::Value(qint64(0)), state.shop().devise),
                                 entry);
        total->setObjectName(QStringLiteral("breakdownTotal"));
        Theme::setText(total, Theme::tokens().type.control, 600, Theme::Tone::slate);
        ev->addWidget(name);
        ev->addWidget(total);
        if (filtered) {
            auto* note = new QLabel(AppTranslations::tr(QStringLiteral("filters_applied")), entry);
            QFont f = Theme::font(12, 400);
            f.setItalic(true);
            note->setFont(f);
            Theme::setTextColor(note, kTitleGrey);
            ev->addWidget(note);
        }
        v->addWidget(entry);
        // Each type gets its own task, so a slow total does not hold up the others and they may
        // arrive in any order.
        runInBackground(fillTotal(QPointer<QLabel>(total), state.typeTotal(type), state.shop().devise));
    }
    v->addStretch(1);
    // The list is handed over with its layout already set, as QScrollArea expects, and belongs to
    // the scroll area from here on.
    scroll->setWidget(list);
    l->addWidget(scroll);
    l->addSpacing(16);
    sheet->open();
    return sheet;
}

}  // namespace DepenseStatsView
