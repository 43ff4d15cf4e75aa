/*
 * Builds a bottom sheet with two tabs, one editing a product's options and one the stock of their
 * variants. A ProductOptionsVitrineState holds the data, and handlers write to it first and then
 * refresh what they affect. Two refreshes exist: rebuildOptionCards replaces the option cards, and
 * syncOptionsStock copies the stock state into widgets that stay in place. Typing in a card
 * triggers neither. The tabs are built before the refresh functions, because these copy the widget
 * pointers that the tabs fill in.
 */
#include "storefront/ui/product_options_vitrine_sheet.h"

#include "catalogue/produit.h"
#include "foundation/app_translations.h"
#include "storefront/product_options_vitrine_state.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/fit_scroll.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/settings_card_kit.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Wraps a tab's body in a scroll area that takes ownership of it. The body is resized with the
// area, so its wrapped labels follow the width and no horizontal bar is needed.
QScrollArea* optionsSheetScroll(QWidget* body) {
    auto* scroll = new FitScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    Theme::setLook(body, "clear");
    scroll->setWidget(body);
    return scroll;
}

// The sheet's widgets that the state is shown in.
struct OptionsSheetParts {
    // Holds just the option cards or the empty notice, and is cleared at each rebuild.
    QVBoxLayout* cards = nullptr;
    QPushButton* add = nullptr;
    QPushButton* refresh = nullptr;
    QCheckBox* perVariant = nullptr;
    QLabel* summary = nullptr;
    // Shown in place of the variants list, with a text that depends on what is lacking.
    QLabel* stockEmpty = nullptr;
    QListView* variants = nullptr;
};

// The options tab: a card per option, then the add and refresh buttons.
QWidget* optionsTab(OptionsSheetParts& w) {
    const auto& tk = Theme::tokens();
    auto* optionsBody = new QWidget;
    auto* oc = new QVBoxLayout(optionsBody);
    oc->setContentsMargins(20, 8, 20, 8);
    oc->setSpacing(tk.spacing.m);
    QLabel* subtitle = HeadingKit::label(T("storefront_options_subtitle"), HeadingKit::body(Theme::slate, 13, 500), optionsBody);
    subtitle->setWordWrap(true);
    oc->addWidget(subtitle);
    // A layout of its own, so that clearing the cards leaves the subtitle and the two buttons
    // alone.
    w.cards = new QVBoxLayout;
    w.cards->setSpacing(tk.spacing.m);
    oc->addLayout(w.cards);
    w.add = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::brand, 18), T("storefront_options_add"), optionsBody);
    w.add->setObjectName(QStringLiteral("productOptionsAdd"));
    Theme::setLook(w.add, "outlined");
    oc->addWidget(w.add);
    w.refresh = new QPushButton(Icons::icon(QStringLiteral("refresh"), Theme::brand, 18), T("storefront_variant_stock_refresh"), optionsBody);
    w.refresh->setObjectName(QStringLiteral("productOptionsRefresh"));
    Theme::setLook(w.refresh, "outlined");
    oc->addWidget(w.refresh);
    oc->addStretch(1);
    return optionsSheetScroll(optionsBody);
}

// The stock tab: the per-variant switch, its summary and the variants' list.
QWidget* stockTab(OptionsSheetParts& w, ProductOptionsVitrineState* state) {
    auto* stockBody = new QWidget;
    auto* sc = new QVBoxLayout(stockBody);
    sc->setContentsMargins(20, 8, 20, 8);
    sc->setSpacing(Theme::tokens().spacing.m);
    w.perVariant = SettingsCardKit::addSwitch(sc, stockBody, QStringLiteral("variantStockSwitch"), T("storefront_variant_stock_enable"),
                                              T("storefront_variant_stock_enable_hint"));
    w.summary = HeadingKit::label(QString(), HeadingKit::body(Theme::darkText, 13, 600), stockBody);
    w.summary->setObjectName(QStringLiteral("variantStockSummary"));
    w.summary->setWordWrap(true);
    sc->addWidget(w.summary);
    w.stockEmpty = HeadingKit::label(QString(), HeadingKit::body(Theme::slate, 13, 500), stockBody);
    w.stockEmpty->setAlignment(Qt::AlignCenter);
    w.stockEmpty->setWordWrap(true);
    sc->addWidget(w.stockEmpty);
    w.variants = new QListView(stockBody);
    w.variants->setObjectName(QStringLiteral("variantStockList"));
    // The view does not own the model; it stays with the state, which edits and counts the same
    // rows.
    w.variants->setModel(state->variants());
    w.variants->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Lets the view measure one row and use its size for the rest, so the rows must stay equally
    // high.
    w.variants->setUniformItemSizes(true);
    sc->addWidget(w.variants, 1);
    return stockBody;
}

// Copies the stock side of the state into the widgets, never the other way. Call it after whatever
// may change the switch, the options, the variants or their stock.
void syncOptionsStock(const OptionsSheetParts& w, ProductOptionsVitrineState& state, qint64 globalStock) {
    const bool on = state.stockSwitchShownOn();
    // setChecked would emit toggled, whose handler writes to the state and calls this function
    // again. With signals blocked, the box can be put on what the state reports, even where that
    // differs from the user's click.
    const QSignalBlocker block(w.perVariant);
    w.perVariant->setChecked(on);
    w.perVariant->setEnabled(state.stockSwitchEnabled());
    w.summary->setVisible(on);
    if (on) {
        QString text = trParams(QStringLiteral("storefront_variant_stock_global_target"), {{QStringLiteral("global"), QString::number(globalStock)}}) +
                       QStringLiteral("\n") +
                       trParams(QStringLiteral("storefront_variant_stock_total"), {{QStringLiteral("total"), QString::number(state.variantStockTotal())}});
        // The same test decides the added line and the tone, so the warning text and the orange go
        // together.
        if (!state.variantStockMatchesGlobal()) text += QStringLiteral("\n") + T("storefront_variant_stock_total_mismatch");
        w.summary->setText(text);
        Theme::setTone(w.summary, state.variantStockMatchesGlobal() ? Theme::Tone::success : Theme::Tone::orange);
    }
    // Missing options take precedence over missing variants, because variants are made from
    // options. The label and the list have opposite conditions, so exactly one of them is shown:
    // rows still in the model while there are no options stay hidden.
    const bool noOptions = state.currentOptions().empty();
    w.stockEmpty->setVisible(noOptions || state.variants()->rowCount() == 0);
    w.stockEmpty->setText(noOptions ? T("storefront_variant_stock_need_options") : T("storefront_variant_stock_empty"));
    w.variants->setVisible(!noOptions && state.variants()->rowCount() > 0);
}

// One option's card: its name, values and whether it must be chosen; removing it rebuilds the cards.
QWidget* optionCard(ProductOptionsVitrineState* state, int i, const std::shared_ptr<std::function<void()>>& rebuildCards) {
    // The reference is read only while the card is built. The handlers capture the index instead,
    // since adding or removing options can move the rows; i must be a valid row.
    const ProductOptionRow& row = state->rows()[size_t(i)];
    auto* card = new QWidget;
    Theme::setLook(card, "card");
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(12, 10, 12, 10);
    cl->setSpacing(Theme::tokens().spacing.s);
    auto* head = new QHBoxLayout;
    head->addWidget(HeadingKit::label(trParams(QStringLiteral("storefront_options_group"), {{QStringLiteral("index"), QString::number(i + 1)}}),
                                      HeadingKit::body(Theme::darkText, 14, 700), card),
                    1);
    auto* remove = new QToolButton(card);
    remove->setIcon(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 18));
    remove->setToolTip(T("delete"));
    QObject::connect(remove, &QToolButton::clicked, card, [state, i, rebuildCards] {
        state->removeOption(i);
        // The rebuild clears the cards, including the button whose click is still being handled,
        // so it waits for the event loop. All cards are remade because the later ones captured
        // indexes that are now one too high: after removing row 0 of three, the card made for row
        // 1 stands for row 0. The state is the context, so a rebuild still queued when it dies is
        // dropped.
        QMetaObject::invokeMethod(state, [rebuildCards] { (*rebuildCards)(); }, Qt::QueuedConnection);
    });
    head->addWidget(remove);
    cl->addLayout(head);
    auto* name = new QLineEdit(row.nom, card);
    name->setPlaceholderText(T("storefront_options_name_hint"));
    // Connected once the field has its text, so filling it does not count as an edit. Typing
    // updates the state without a rebuild, which would replace the field under the cursor.
    QObject::connect(name, &QLineEdit::textChanged, card, [state, i](const QString& t) { state->setName(i, t); });
    cl->addWidget(HeadingKit::fieldDecoration(name, QStringLiteral("label"), T("storefront_options_name")));
    auto* values = new QLineEdit(row.valeurs, card);
    values->setPlaceholderText(T("storefront_options_values_hint"));
    QObject::connect(values, &QLineEdit::textChanged, card, [state, i](const QString& t) { state->setValues(i, t); });
    cl->addWidget(HeadingKit::fieldDecoration(values, QStringLiteral("list"), T("storefront_options_values")));
    QCheckBox* required = SettingsCardKit::addSwitch(cl, card, QStringLiteral("optionRequired"), T("storefront_options_mandatory"));
    // Set before toggled is connected, for the same reason.
    required->setChecked(row.obligatoire);
    QObject::connect(required, &QCheckBox::toggled, card, [state, i](bool on) { state->setRequired(i, on); });
    return card;
}

void rebuildOptionCards(const OptionsSheetParts& w, ProductOptionsVitrineState* state, const std::shared_ptr<std::function<void()>>& rebuildCards) {
    clearLayout(w.cards);
    if (state->rows().empty()) {
        QLabel* empty = HeadingKit::label(T("storefront_options_empty"), HeadingKit::body(Theme::slate, 13, 500));
        empty->setObjectName(QStringLiteral("productOptionsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        w.cards->addWidget(empty);
    }
    for (int i = 0; i < int(state->rows().size()); ++i) w.cards->addWidget(optionCard(state, i, rebuildCards));
    // With no options there is nothing to make variants from, so the refresh button goes away.
    w.refresh->setVisible(!state->rows().empty());
}

}  // namespace

namespace ProductOptionsVitrineSheet {

BottomSheet* show(const StorefrontUiSources& sources, const Produit& product, std::function<void(const docdb::Map&)> onSaved, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.86);
    sheet->setObjectName(QStringLiteral("productOptionsSheet"));
    // Created before the tabs, as the stock tab takes its model from it.
    auto* state = new ProductOptionsVitrineState(sources.session, sources.guard, sources.db, product, std::move(onSaved), sheet);
    ToastCenter& toasts = sources.toasts;
    QObject::connect(state, &ProductOptionsVitrineState::toast, sheet, [&toasts](bool ok, const QString& m, const QString& t) {
        if (ok) MakeForm::successMessage(toasts, m, t);
        else MakeForm::errorMessage(toasts, m, t);
    });
    QObject::connect(state, &ProductOptionsVitrineState::closeRequested, sheet, [sheet] { sheet->close(); });

    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(HeadingKit::sheetHeader(QStringLiteral("tune"), product.nom, T("storefront_options_title"), [sheet] { sheet->close(); }));
    auto* tabs = new QTabBar;
    tabs->setObjectName(QStringLiteral("productOptionsTabs"));
    tabs->addTab(T("storefront_options_tab_options"));
    tabs->addTab(T("storefront_options_tab_stock"));
    tabs->setExpanding(true);
    pl->addWidget(tabs);
    auto* stack = new QStackedWidget;
    pl->addWidget(stack, 1);
    // Filled by the two calls below and then copied into the handlers. A copy taken earlier would
    // hold null pointers.
    OptionsSheetParts w;
    stack->addWidget(optionsTab(w));
    stack->addWidget(stockTab(w, state));

    auto* save = PrimaryButton::make(T("save"), [state] { state->save(); }, true);
    save->setObjectName(QStringLiteral("productOptionsSave"));
    auto* foot = new QWidget;
    auto* fl = new QHBoxLayout(foot);
    fl->setContentsMargins(20, 8, 20, 16);
    fl->addWidget(save);
    pl->addWidget(foot);

    // Copied as a number because product is a reference that the handlers may outlive. The figure
    // shown therefore stays the one from when the sheet opened.
    const qint64 globalStock = product.stock;
    auto syncStock = [w, state, globalStock] { syncOptionsStock(w, *state, globalStock); };
    std::shared_ptr<std::function<void()>> rebuildCards = std::make_shared<std::function<void()>>();
    // The cards' own handlers hold the rebuild weakly: it holds them through the layout.
    std::weak_ptr<std::function<void()>> weakRebuild = rebuildCards;
    *rebuildCards = [w, state, weakRebuild] {
        // The function holds itself weakly, since a strong pointer would be a cycle that is never
        // freed. The add and delete handlers hold the strong ones, and the lock keeps the function
        // alive while the cards, and the handlers in them, are cleared.
        if (const auto rebuild = weakRebuild.lock()) rebuildOptionCards(w, state, rebuild);
    };
    // This button lies outside the cards' layout, so unlike the delete button it can rebuild at
    // once.
    QObject::connect(w.add, &QPushButton::clicked, sheet, [state, rebuildCards] {
        state->addOption();
        (*rebuildCards)();
    });
    QObject::connect(w.refresh, &QPushButton::clicked, sheet, [state, syncStock] {
        state->refreshVariantsFromOptions();
        syncStock();
    });
    QObject::connect(w.perVariant, &QCheckBox::toggled, sheet, [state, syncStock](bool on) {
        state->setSuivreStockVariantes(on);
        syncStock();
    });
    // Covers edits to existing rows, such as a new stock figure. Added or removed rows do not
    // arrive through this signal, so the refresh and tab handlers sync by themselves.
    QObject::connect(state->variants(), &QAbstractItemModel::dataChanged, sheet, [syncStock] { syncStock(); });
    QObject::connect(tabs, &QTabBar::currentChanged, sheet, [=](int index) {
        // Tab and page share one index, so both must be added in the same order.
        stack->setCurrentIndex(index);
        // The state prepares the stock tab first, so that the sync after it reads the result.
        if (index == 1) state->enterStockTab();
        syncStock();
    });
    (*rebuildCards)();
    // The connections above react only to later changes, so the first fill is done by hand before
    // opening.
    syncStock();
    sheet->open();
    return sheet;
}

}  // namespace ProductOptionsVitrineSheet
