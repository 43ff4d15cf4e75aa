/*
 * Stateless builders for the pieces of a payments or payouts page. Each returns a widget without a
 * parent, which the caller places in its layout, and choices travel back through the callbacks
 * passed in. A selection or text is fixed when its widget is built, so showing another means
 * building it again. For the list, rowsList comes first, then the caller sets a model, then
 * fitHeight sizes it.
 */
#include "mobile_money/ui/boutique_djomy_views.h"

#include "foundation/app_translations.h"
#include "mobile_money/boutique_djomy_page_state.h"
#include "mobile_money/ui/boutique_djomy_row_delegate.h"
#include "ui/chip.h"
#include "ui/list_page_views.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace BoutiqueDjomyViews {

QWidget* filterChips(const std::optional<DjomyStatusGroup>& selected, std::function<void(std::optional<DjomyStatusGroup>)> onSelected) {
    QList<QWidget*> chips;
    for (const std::optional<DjomyStatusGroup>& g : BoutiqueDjomyPageState::filters()) {
        // Two empty optionals compare equal, so an entry without a group is marked as selected
        // when no filter is set.
        Chip* c = ModulePageUi::filterChip(BoutiqueDjomyPageState::filterLabel(g), [onSelected, g] { onSelected(g); }, g == selected);
        c->setObjectName(QStringLiteral("djomyFilterChip"));
        chips << c;
    }
    QWidget* row = ModulePageUi::filterChipsRow(chips);
    row->setObjectName(QStringLiteral("djomyFilters"));
    return row;
}

QWidget* errorView(const QString& text, std::function<void()> onRefresh, QPushButton** refreshOut) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("djomyError"));
    auto* l = new QVBoxLayout(w);
    // This stretch and the equal one at the end keep the text and button centred vertically.
    l->addStretch(1);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("djomyErrorText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    Theme::setText(label, 14, 600, Theme::Tone::slateDark);
    l->addWidget(label);
    auto* refresh = new QPushButton(AppTranslations::tr(QStringLiteral("boutique_djomy_refresh")));
    refresh->setObjectName(QStringLiteral("djomyErrorRefresh"));
    refresh->setCursor(Qt::PointingHandCursor);
    Theme::setLook(refresh, "primary");
    // The callback is owned by the button's connection and goes with the button. It is called
    // without a test, so onRefresh must hold a function.
    QObject::connect(refresh, &QPushButton::clicked, refresh, [cb = std::move(onRefresh)] { cb(); });
    l->addWidget(refresh, 0, Qt::AlignCenter);
    l->addStretch(1);
    if (refreshOut) *refreshOut = refresh;
    return w;
}

QWidget* statTile(const QString& label, const QString& amount, const QString& count, const QColor& color) {
    auto* tile = new Card;
    tile->setObjectName(QStringLiteral("djomyStatTile"));
    auto* l = new QVBoxLayout(tile);
    // Three tiles share a phone's width: narrow inner margins, and every line may wrap.
    l->setContentsMargins(Card::shadowMargins() + QMargins(10, 12, 10, 12));
    l->setSpacing(4);
    auto* name = new QLabel(label);
    name->setWordWrap(true);
    Theme::setText(name, 12, 600, Theme::Tone::slate);
    l->addWidget(name);
    auto* value = new QLabel(amount);
    value->setObjectName(QStringLiteral("djomyStatAmount"));
    value->setWordWrap(true);
    value->setFont(Theme::font(17, 800));
    // The given colour marks only the amount; the label and count keep the muted tone.
    Theme::setTextColor(value, color);
    l->addWidget(value);
    auto* n = new QLabel(count);
    n->setWordWrap(true);
    Theme::setText(n, 12, 500, Theme::Tone::slate);
    l->addWidget(n);
    return tile;
}

QWidget* emptyCard(const QString& text) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("djomyEmpty"));
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(Card::shadowMargins() + QMargins(16, 24, 16, 24));
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    Theme::setText(label, 14, 500, Theme::Tone::slate);
    l->addWidget(label);
    return card;
}

// rightAligned counts from the end: with six labels and a value of 2, columns 4 and 5 align right,
// as the delegate draws its amount and status. A label without a weight gets 1.
QWidget* tableHeader(const QStringList& labels, const QList<int>& flexes, int rightAligned) {
    QList<QWidget*> cells;
    for (int i = 0; i < labels.size(); ++i)
        cells << PosTableUi::headerCell(labels[i], flexes.value(i, 1), i >= labels.size() - rightAligned ? Qt::AlignRight : Qt::AlignLeft);
    QWidget* header = PosTableUi::headerBar(cells);
    header->setObjectName(QStringLiteral("djomyTableHeader"));
    return header;
}

QListView* rowsList(const QString& name, BoutiqueDjomyRowDelegate* delegate) {
    QListView* list = ListPageViews::plainList(name);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setItemDelegate does not take ownership, so the list becomes the delegate's parent and
    // deletes it with itself.
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    return list;
}

// Adds up the delegate's height for each row, so rows of 52, 52 and 69 px give 173 + 2 = 175.
// Nothing here follows later changes: call it again when the rows, their errors or the delegate's
// table mode change. Without a model the height is 2.
void fitHeight(QListView* list) {
    int h = 0;
    QAbstractItemModel* m = list->model();
    for (int i = 0; m && i < m->rowCount(); ++i) h += list->sizeHintForRow(i);
    list->setFixedHeight(h + 2);
}

}  // namespace BoutiqueDjomyViews
