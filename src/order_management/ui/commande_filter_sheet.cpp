/*
 * Builds the bottom sheet of order filters and keeps it in step with the page state while it is
 * open. The fields are built from the chosen filters and hand each choice back to the state, so
 * the sheet collects nothing to submit when it closes. open() stores in the state a function that
 * discards the content and builds it again, which is how a change reaches the subtitle, the fields
 * and the footer. That function lives as long as the sheet: closing it empties the hook.
 */
#include "order_management/ui/commande_filter_sheet.h"

#include "foundation/app_translations.h"
#include "order_management/commande_page_state.h"
#include "order_management/order_filter_pickers.h"
#include "order_management/ui/commande_filter_fields.h"
#include "orders/order_list_filter_state.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Field = CommandePageState::SheetField;
using Kind = OrderFilterPickers::Kind;
namespace F = CommandeFilterFields;

// A field with the 12 points of space below it.
void addField(QVBoxLayout* into, QWidget* field) {
    into->addWidget(field);
    // The last field gets this space too: 12 here, 4 from the body's bottom margin and 8 from the
    // footer's top margin leave 24 points above the buttons.
    into->addSpacing(12);
}

// Builds one field from the filters as they stand now. The callbacks keep a reference to the
// state, through copies of the two lambdas, so the state must outlive the fields; f is read only
// while building and no callback keeps it.
QWidget* fieldOf(CommandePageState& state, Field field) {
    const auto apply = [&state](const std::function<void(OrderFilters&)>& change) { state.updateOrderFilters(change); };
    // The online and status filters change what the cached figures would hide: they are dropped.
    const auto applyAndRefresh = [&state](const std::function<void(OrderFilters&)>& change) {
        state.updateOrderFilters(change);
        state.refreshStats();
    };
    const OrderFilters& f = state.filters().chosen();
    // An unset text filter is stored as an empty string, while a choice field takes nullopt for
    // "nothing chosen". This converts on the way in, and the callbacks convert back with
    // value_or(QString()).
    const auto text = [](const QString& v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); };
    // Three outcomes: no choice stays nullopt and lifts the filter, "true" gives true, and another
    // string gives false. The middle step matters, since treating nullopt as false would filter
    // where nothing was asked.
    const auto yesNo = [](const std::optional<QString>& v) { return v ? std::optional<bool>(*v == QStringLiteral("true")) : std::nullopt; };
    switch (field) {
    case Field::produit: return F::picker(state, Kind::produit, T("by_article"), false, apply);
    case Field::client: return F::picker(state, Kind::client, T("by_client"), false, apply);
    case Field::caissier: return F::picker(state, Kind::caissier, T("by_cashier"), false, apply);
    case Field::methode:
        // It starts empty each time the sheet opens; the filter keeps its value.
        return F::choice(QStringLiteral("sheetMethode"), T("by_payment_method"), F::methodeChoices(), std::nullopt,
                         [apply](std::optional<QString> m) { apply([m](OrderFilters& o) { o.methode = m.value_or(QString()); }); });
    case Field::statutExpedition:
        return F::choice(QStringLiteral("sheetStatutExpedition"), T("cargo_filter_expedition_status"), F::statutExpeditionChoices(),
                         text(f.statutExpedition), [applyAndRefresh](std::optional<QString> s) {
                             applyAndRefresh([s](OrderFilters& o) { o.statutExpedition = s.value_or(QString()); });
                         });
    case Field::statutPressing:
        return F::choice(QStringLiteral("sheetStatutPressing"), T("pressing_filter_status"), F::statutPressingChoices(),
                         text(f.statutPressing), [applyAndRefresh](std::optional<QString> s) {
                             applyAndRefresh([s](OrderFilters& o) { o.statutPressing = s.value_or(QString()); });
                         });
    case Field::commandeEnGros:
        // The answer is converted when the lambda is made, so the change carries a plain optional
        // bool; yesNoValue does the opposite for the starting value.
        return F::choice(QStringLiteral("sheetWholesale"), T("wholesale_normal"), F::yesNoChoices(QStringLiteral("wholesale"), QStringLiteral("normal")),
                         F::yesNoValue(f.commandeEnGros),
                         [apply, yesNo](std::optional<QString> v) { apply([b = yesNo(v)](OrderFilters& o) { o.commandeEnGros = b; }); });
    case Field::vitrine:
        return F::choice(QStringLiteral("sheetVitrine"), T("filter_by_storefront"),
                         F::yesNoChoices(QStringLiteral("storefront_orders"), QStringLiteral("pos_orders")), F::yesNoValue(f.vitrine),
                         [applyAndRefresh, yesNo](std::optional<QString> v) {
                             applyAndRefresh([b = yesNo(v)](OrderFilters& o) { o.vitrine = b; });
                         });
    }
    // Each case above returns, so only a field without a case gets here. A new SheetField needs
    // its own case before sheetFields may list it.
    return nullptr;
}

// Builds header, fields and footer afresh from the state. The widget has no parent yet: the caller
// must put it in the panel's layout, which takes it over.
QWidget* contentOf(CommandePageState& state, bool remainingOnly) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("filterSheetContent"));
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("filter_list"), state.sheetSubtitle(remainingOnly), T("search_filters")));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("filterSheetBody"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 4, 20, 4);
    bl->setSpacing(0);
    // The state decides which fields appear and in what order; remainingOnly is simply passed on.
    for (const Field field : state.sheetFields(remainingOnly)) addField(bl, fieldOf(state, field));
    l->addWidget(body);
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("filterSheetFooter"));
    auto* fl = new QHBoxLayout(footer);
    fl->setContentsMargins(20, 8, 20, 16);
    fl->setSpacing(12);
    // The button exists only while a filter is active, so it takes a rebuild of the content to
    // make it appear or go. With it, the stretches of 1 and 2 share the row: of 300 free points it
    // gets about 100 and "close" 200. Alone, "close" fills the row.
    if (state.filters().hasActiveFilters()) {
        auto* clear = new QPushButton(T("clear_all"));
        clear->setObjectName(QStringLiteral("clearAllFilters"));
        clear->setCursor(Qt::PointingHandCursor);
        Theme::setLook(clear, "outlined");
        Theme::setTone(clear, Theme::Tone::error);
        QObject::connect(clear, &QPushButton::clicked, clear, [&state] { state.clearAllOrderFilters(); });
        fl->addWidget(clear, 1);
    }
    auto* close = new QPushButton(T("close"));
    close->setObjectName(QStringLiteral("closeFilters"));
    close->setCursor(Qt::PointingHandCursor);
    Theme::setLook(close, "primary");
    // Closing returns an empty value because each choice was applied when it was made.
    QObject::connect(close, &QPushButton::clicked, close, [close] { ModalOverlay::closeTop(QVariant(), close); });
    fl->addWidget(close, 2);
    l->addWidget(footer);
    return content;
}

}  // namespace

namespace CommandeFilterSheet {

// Opens the sheet over host and returns it. With remainingOnly, the client and cashier lists are
// not loaded here, only the product list.
BottomSheet* open(CommandePageState& state, bool remainingOnly, QWidget* host) {
    // Takes the caret out of a field behind the sheet. The test is needed because no widget may
    // have the focus.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    // The sheet's lists are read when it first opens, not when the screen does.
    for (const Kind k : {Kind::produit, Kind::client, Kind::caissier})
        if (k == Kind::produit || !remainingOnly) state.pickers().ensureLoaded(k);
    auto* sheet = new BottomSheet(host, remainingOnly ? 0.7 : 0.88, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("orderFiltersSheet"));
    sheet->panelLayout()->addWidget(HeadingKit::sheetHandle());
    // The refresh function has to replace this pointer from one call to the next, and copies of it
    // must see the same one, hence the shared holder. The QPointer inside turns null by itself if
    // the content is destroyed with the sheet.
    auto content = std::make_shared<QPointer<QWidget>>(contentOf(state, remainingOnly));
    sheet->panelLayout()->addWidget(*content);
    QPointer<BottomSheet> guard(sheet);
    state.filterSheetRefresh = [guard, content, &state, remainingOnly] {
        if (!guard) return;
        // The old fields may be the ones whose signal is running: they go once it returns.
        if (*content) (*content)->deleteLater();
        *content = contentOf(state, remainingOnly);
        // Added at the end, after the handle, so the new content takes the old one's place once
        // that is deleted.
        guard->panelLayout()->addWidget(*content);
    };
    // The sheet may close after the page state is gone; the guarded pointer then skips the reset
    // instead of writing to a dead object.
    QPointer<CommandePageState> alive(&state);
    QObject::connect(sheet, &ModalOverlay::closed, sheet, [alive] {
        if (alive) alive->filterSheetRefresh = nullptr;
    });
    // Opened last, with the refresh hook and the closed handler already in place for whatever
    // happens from here on.
    sheet->open();
    return sheet;
}

}  // namespace CommandeFilterSheet
