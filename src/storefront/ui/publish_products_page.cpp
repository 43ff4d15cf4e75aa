/*
 * Shows the publishing page: a column of tools beside or above a list of products, with a save bar
 * under it. PublishProductsState holds the entries, filters and layout; the controls call it, and
 * its changed signal brings control back to sync(), which rewrites the widgets from the state. The
 * delegate paints the rows and reports taps and typed values, which are written into the entries.
 * State, model and delegate must exist before the two columns are built, and the columns before
 * the first sync. The load starts last, once the signals are connected.
 */
#include "storefront/ui/publish_products_page.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "shell/ui/module_page_frame.h"
#include "storefront/publish_entries_model.h"
#include "storefront/publish_products_state.h"
#include "storefront/ui/ecommerce_create_product_sheet.h"
#include "storefront/ui/publish_product_delegate.h"
#include "storefront/ui/publish_product_details_sheet.h"
#include "ui/chip.h"
#include "ui/flow_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "ui/wrapping_button.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

namespace {
// Below 900 pixels of width the tools go above the list; from 900 on they are a sidebar of 360
// pixels.
constexpr int kPublishPhoneWidth = 900;
constexpr int kPublishSidebar = 360;

// The card's layout comes back through column for the caller to fill. WA_StyledBackground lets a
// plain QWidget paint a background set by a style sheet.
QWidget* publishCard(QWidget* parent, QVBoxLayout** column) {
    auto* card = new QWidget(parent);
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card, "card");
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(12, 10, 12, 10);
    c->setSpacing(Theme::tokens().spacing.s);
    *column = c;
    return card;
}

// Wrapping is on so that a long translation grows downwards instead of forcing the sidebar wider.
QLabel* publishText(const QString& text, int size, int weight, const QColor& colour, QWidget* parent) {
    QLabel* l = HeadingKit::label(text, HeadingKit::body(colour, size, weight), parent);
    l->setWordWrap(true);
    return l;
}

// The save runs on its own; its outcome shows as the state's toasts.
QCoro::Task<void> publishSaveRun(QPointer<PublishProductsState> state) {
    // The state is held by a guarded pointer, passed by value, so the coroutine does not depend on
    // the page that started it.
    if (!state) co_return;
    // The wait covers the screen: an edit made while the writes go would be marked saved unwritten.
    MakeForm::waitWidget(true);
    auto task = state->save();
    // The wait must last until the writes end, so the task is awaited before it is lifted. The
    // state is not touched again after this point.
    co_await task;
    MakeForm::waitWidget(false);
}

// An empty icon name gives a text-only button, as for the advanced toggle, whose icon sync() sets
// according to whether the tools are open.
QPushButton* publishButton(const QString& icon, const QString& text, const char* look, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    if (!icon.isEmpty()) b->setIcon(Icons::icon(icon, Theme::brand, 18));
    Theme::setLook(b, look);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
WrappingButton* publishWrapping(const QString& text, const char* look, QWidget* parent) {
    auto* b = new WrappingButton(text, parent);
    Theme::setLook(b, look);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
}  // namespace

PublishProductsPage::PublishProductsPage(StorefrontUiSources sources, Boutique shop, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), shop_(std::move(shop)), nav_(nav) {
    setObjectName(QStringLiteral("PublishProductsPage"));
    // The state, the model over it and the delegate are children of the page and are freed with
    // it. buildTools() and buildPanel() below already use them, so they come first.
    state_ = new PublishProductsState(PublishProductsSources{sources_.db, sources_.guard, sources_.store, sources_.session}, shop_, this);
    model_ = new PublishEntriesModel(*state_, this);
    delegate_ = new PublishProductDelegate(sources_.images, this);
    // The lambda keeps a reference to the toast centre itself, so that object has to outlive the
    // connection.
    ToastCenter& toasts = sources_.toasts;
    connect(state_, &PublishProductsState::toast, this, [&toasts](bool ok, const QString& m, const QString& t) {
        if (ok) MakeForm::successMessage(toasts, m, t);
        else MakeForm::errorMessage(toasts, m, t);
    });

    auto* content = new QWidget;
    body_ = new QBoxLayout(QBoxLayout::LeftToRight, content);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    toolsScroll_ = new QScrollArea(content);
    toolsScroll_->setObjectName(QStringLiteral("publishTools"));
    toolsScroll_->setFrameShape(QFrame::NoFrame);
    toolsScroll_->setWidgetResizable(true);
    toolsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolsScroll_->setWidget(buildTools());
    body_->addWidget(toolsScroll_);
    body_->addWidget(buildPanel(), 1);

    ModulePageSetup setup;
    setup.title = T("storefront_publish_products");
    setup.shop = shop_;
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    // createBar_ is set only for a user who may create products, so code that uses it has to test
    // it, as sync() does.
    if (state_->mayCreate()) createBar_ = frame_->addBarAction(QStringLiteral("add_business"), QStringLiteral("publishCreateBar"), T("ma_vitrine_create_article"),
                                                               [this] { createArticle(); });
    // A second way to the same save as the button under the list. sync() shows it only while there
    // are unsaved entries.
    unsavedBar_ = new QPushButton;
    unsavedBar_->setObjectName(QStringLiteral("publishUnsavedBar"));
    Theme::setLook(unsavedBar_, "textButton");
    connect(unsavedBar_, &QPushButton::clicked, this, [this] { runInBackground(publishSaveRun(state_), logBackgroundFailure(QStringLiteral("publishing save"))); });
    frame_->addBarWidget(unsavedBar_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    connect(state_, &PublishProductsState::changed, this, &PublishProductsPage::sync);
    // A new set of entries can bring other categories. syncCategories() ends with sync(), so the
    // rest of the page follows too.
    connect(state_, &PublishProductsState::entriesReset, this, &PublishProductsPage::syncCategories);
    connect(state_, &PublishProductsState::closeRequested, this, [this] { nav_.back(); });
    // The row indexes state_->entries() directly, so the delegate has to report entry rows, not
    // rows of the filtered list. The entry is changed first, then entryChanged() tells the state.
    connect(delegate_, &PublishProductDelegate::switchToggled, this, [this](int row) {
        state_->entries()[size_t(row)].publieEnLigne = !state_->entries()[size_t(row)].publieEnLigne;
        state_->entryChanged(row);
    });
    connect(delegate_, &PublishProductDelegate::opened, this, &PublishProductsPage::openEntry);
    // which is 0 for the online price; another value is taken as the delivery time.
    connect(delegate_, &PublishProductDelegate::fieldEdited, this, [this](int row, int which, const QString& text) {
        PublishEntry& e = state_->entries()[size_t(row)];
        (which == 0 ? e.onlinePriceText : e.deliveryTimeText) = text;
        state_->entryChanged(row);
    });
    // Scrolling brings other rows into view, and the boxes exist only for rows in view.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { openVisibleEditors(); });
    // A reset drops the view's editors and makes the kept indexes invalid, so the list is emptied.
    // Reopening is queued to run after the reset has been delivered to its other receivers, the
    // view among them.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        editors_.clear();
        QMetaObject::invokeMethod(this, [this] { openVisibleEditors(); }, Qt::QueuedConnection);
    });
    // The rows are painted on the viewport, so that is the widget to update. qOverload<> picks the
    // update() that takes no arguments.
    connect(delegate_, &PublishProductDelegate::repaintWanted, list_->viewport(), qOverload<>(&QWidget::update));
    syncForm();
    sync();
    // Started last, so that the signals of the load find their receivers connected and the page
    // already shows the state it starts from.
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("publishing page load")));
}

PublishProductsPage::~PublishProductsPage() = default;

// Builds the widgets and their connections only. Texts that depend on the entries are left empty
// here and filled by sync().
QWidget* PublishProductsPage::buildTools() {
    const auto& tk = Theme::tokens();
    auto* tools = new QWidget;
    Theme::setLook(tools, "clear");
    auto* c = new QVBoxLayout(tools);
    c->setContentsMargins(tk.spacing.l, tk.spacing.l, tk.spacing.l, tk.spacing.l);
    c->setSpacing(tk.spacing.m);
    toolsColumn_ = c;

    // Reused for one card after another: each publishCard() call points it at the new card's
    // layout, so the rows that follow a call land in that card.
    QVBoxLayout* col = nullptr;
    identity_ = publishCard(tools, &col);
    col->addWidget(publishText(shop_.nom, 16, 700, Theme::darkText, identity_));
    col->addWidget(publishText(T("storefront_publish_products"), 13, 500, Theme::slate, identity_));
    publication_ = publishText(QString(), 13, 600, Theme::darkText, identity_);
    publication_->setObjectName(QStringLiteral("publishPublication"));
    col->addWidget(publication_);
    stats_ = publishText(QString(), 13, 500, Theme::darkText, identity_);
    stats_->setObjectName(QStringLiteral("publishStats"));
    col->addWidget(stats_);
    c->addWidget(identity_);

    inactive_ = publishCard(tools, &col);
    inactive_->setObjectName(QStringLiteral("publishSiteInactive"));
    auto* infoRow = new QHBoxLayout;
    infoRow->addWidget(Icons::label(QStringLiteral("info"), Theme::orange, 20, inactive_), 0, Qt::AlignTop);
    infoRow->addWidget(publishText(T("storefront_publish_site_inactive"), 13, 500, Theme::darkText, inactive_), 1);
    col->addLayout(infoRow);
    c->addWidget(inactive_);

    QWidget* summary = publishCard(tools, &col);
    summary->setObjectName(QStringLiteral("publishSummary"));
    progressText_ = publishText(QString(), 15, 700, Theme::darkText, summary);
    col->addWidget(progressText_);
    col->addWidget(publishText(T("storefront_publish_simple_intro"), 12, 500, Theme::slate, summary));
    progress_ = new QProgressBar(summary);
    // The counts are written in progressText_ above the bar, so the bar itself carries no text.
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    col->addWidget(progress_);
    c->addWidget(summary);

    quick_ = new QWidget(tools);
    auto* ql = new FlowLayout(quick_, 6, 6);
    publishAll_ = publishButton(QStringLiteral("storefront"), T("storefront_publish_quick_publish_all"), "outlined", quick_);
    publishAll_->setObjectName(QStringLiteral("publishAllVisible"));
    unpublishAll_ = publishButton(QStringLiteral("close"), T("storefront_publish_quick_unpublish_all"), "outlined", quick_);
    unpublishAll_->setObjectName(QStringLiteral("unpublishAllVisible"));
    // The label stays empty until sync() writes the number of products the button concerns.
    withPhoto_ = publishButton(QStringLiteral("photo_camera"), QString(), "outlined", quick_);
    withPhoto_->setObjectName(QStringLiteral("publishWithPhoto"));
    ql->addWidget(publishAll_);
    ql->addWidget(unpublishAll_);
    ql->addWidget(withPhoto_);
    connect(publishAll_, &QPushButton::clicked, this, [this] { state_->publishAllVisible(); });
    connect(unpublishAll_, &QPushButton::clicked, this, [this] { state_->unpublishAllVisible(); });
    connect(withPhoto_, &QPushButton::clicked, this, [this] { state_->publishWithPhoto(); });
    c->addWidget(quick_);

    search_ = new QLineEdit(tools);
    search_->setObjectName(QStringLiteral("publishSearch"));
    c->addWidget(HeadingKit::fieldDecoration(search_, QStringLiteral("search"), T("storefront_publish_search")));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) { state_->setSearch(t); });

    auto* tabsBox = new QWidget(tools);
    auto* tabsRow = new FlowLayout(tabsBox, 6, 6);
    // The order must match the values of PublishProductsState::Filter: the index is cast to that
    // type on a click and compared with it in sync(). Tab 1, for example, carries the "published"
    // text and sets Filter(1).
    const char* tabKeys[3] = {"storefront_publish_filter_all", "storefront_publish_filter_published", "storefront_publish_filter_unpublished"};
    for (int i = 0; i < 3; ++i) {
        tabs_[i] = new Chip(T(tabKeys[i]), i == 0, tabsBox);
        tabs_[i]->setObjectName(QStringLiteral("publishTab%1").arg(i));
        tabsRow->addWidget(tabs_[i]);
        connect(tabs_[i], &Chip::clicked, this, [this, i] { state_->setFilter(PublishProductsState::Filter(i)); });
    }
    c->addWidget(tabsBox);

    // Kept as a member because placeCategories() moves the whole box between the tools and the
    // list panel.
    categoryBox_ = new QWidget(tools);
    auto* cb = new QVBoxLayout(categoryBox_);
    cb->setContentsMargins(0, 0, 0, 0);
    cb->addWidget(publishText(T("storefront_publish_filter_category"), 12, 600, Theme::slate, categoryBox_));
    pills_ = new QWidget(categoryBox_);
    // The constructor installs the layout on pills_; syncCategories() gets it back through
    // pills_->layout().
    new FlowLayout(pills_, 6, 6);
    cb->addWidget(pills_);
    c->addWidget(categoryBox_);

    advanced_ = publishButton(QString(), QString(), "outlined", tools);
    advanced_->setObjectName(QStringLiteral("publishAdvancedToggle"));
    connect(advanced_, &QPushButton::clicked, this, [this] { state_->setShowAdvanced(!state_->showAdvanced()); });
    c->addWidget(advanced_);
    c->addWidget(publishText(T("storefront_publish_advanced_tools_hint"), 12, 500, Theme::slate, tools));

    bulk_ = publishCard(tools, &col);
    bulk_->setObjectName(QStringLiteral("publishBulk"));
    col->addWidget(publishText(T("storefront_publish_bulk_delivery_title"), 14, 700, Theme::darkText, bulk_));
    col->addWidget(publishText(T("storefront_publish_bulk_expand_hint"), 12, 500, Theme::slate, bulk_));
    bulkField_ = new QLineEdit(bulk_);
    bulkField_->setObjectName(QStringLiteral("publishBulkField"));
    col->addWidget(HeadingKit::fieldDecoration(bulkField_, QStringLiteral("schedule"), T("storefront_publish_delivery_time_hint")));
    connect(bulkField_, &QLineEdit::textChanged, this, [this](const QString& t) { state_->setBulkDelivery(t); });
    auto* presetsBox = new QWidget(bulk_);
    auto* pr = new FlowLayout(presetsBox, 6, 6);
    // The chips are appended in the order of deliveryPresetKeys(), and sync() pairs chip and key
    // by index. The key is copied into the lambda, as the loop variable is a reference.
    for (const QString& key : PublishProductsState::deliveryPresetKeys()) {
        auto* chip = new Chip(AppTranslations::tr(key), false, presetsBox);
        pr->addWidget(chip);
        presets_.append(chip);
        connect(chip, &Chip::clicked, this, [this, key] { state_->applyDeliveryPreset(key); });
    }
    col->addWidget(presetsBox);
    // The column is a sidebar on a desktop and a phone's width: long labels take two lines.
    applyVisible_ = publishWrapping(QString(), "primary", bulk_);
    applyVisible_->setObjectName(QStringLiteral("publishApplyVisible"));
    applyCategory_ = publishWrapping(T("storefront_publish_bulk_apply_category"), "outlined", bulk_);
    applyPublished_ = publishWrapping(T("storefront_publish_bulk_apply_published"), "outlined", bulk_);
    clearVisible_ = publishWrapping(T("storefront_publish_bulk_clear_visible"), "textButton", bulk_);
    for (QPushButton* b : {applyVisible_, applyCategory_, applyPublished_, clearVisible_}) col->addWidget(b);
    connect(applyVisible_, &QPushButton::clicked, this, [this] { state_->applyDeliveryToVisible(); });
    connect(applyCategory_, &QPushButton::clicked, this, [this] { state_->applyDeliveryToCategory(); });
    connect(applyPublished_, &QPushButton::clicked, this, [this] { state_->applyDeliveryToPublished(); });
    connect(clearVisible_, &QPushButton::clicked, this, [this] { state_->clearDeliveryOnVisible(); });
    c->addWidget(bulk_);
    // Keeps the cards at the top when the column is taller than they are.
    c->addStretch(1);
    return tools;
}

QWidget* PublishProductsPage::buildPanel() {
    const auto& tk = Theme::tokens();
    auto* panel = new QWidget;
    auto* c = new QVBoxLayout(panel);
    // No bottom margin here: the save bar brings its own.
    c->setContentsMargins(tk.spacing.l, tk.spacing.l, tk.spacing.l, 0);
    c->setSpacing(tk.spacing.m);
    panelColumn_ = c;
    auto* toolbar = new QHBoxLayout;
    listHint_ = publishText(QString(), 13, 600, Theme::slate, panel);
    listHint_->setObjectName(QStringLiteral("publishListHint"));
    toolbar->addWidget(listHint_, 1);
    layoutList_ = new QToolButton(panel);
    // The two layout buttons are not in a button group. Which one is checked comes from the
    // state's layout, set in sync().
    layoutList_->setObjectName(QStringLiteral("publishLayoutList"));
    layoutList_->setToolTip(T("storefront_publish_layout_list"));
    layoutList_->setCheckable(true);
    layoutGrid_ = new QToolButton(panel);
    layoutGrid_->setObjectName(QStringLiteral("publishLayoutGrid"));
    layoutGrid_->setToolTip(T("storefront_publish_layout_grid"));
    layoutGrid_->setCheckable(true);
    connect(layoutList_, &QToolButton::clicked, this, [this] { state_->setLayout(PublishProductsState::Layout::list); });
    connect(layoutGrid_, &QToolButton::clicked, this, [this] { state_->setLayout(PublishProductsState::Layout::grid); });
    toolbar->addWidget(layoutList_);
    toolbar->addWidget(layoutGrid_);
    c->addLayout(toolbar);

    listStack_ = new QStackedWidget(panel);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("publishList"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    // With uniform sizes the view measures one item and uses that for the rest, so within a form
    // the delegate must give the rows the same height, whatever the product.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Nothing gets selected: taps are handled by the delegate, which emits switchToggled or
    // opened.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    Theme::setLook(list_, "clear");
    // The grid depends on the width of the viewport, which also changes when a scroll bar appears,
    // so the viewport is watched and not just the page.
    list_->viewport()->installEventFilter(this);
    listStack_->addWidget(list_);
    // Stays null when the user may not create products, and the empty page is then built without a
    // button.
    QWidget* createAction = nullptr;
    if (state_->mayCreate()) {
        auto* b = publishButton(QStringLiteral("add"), T("ma_vitrine_create_article"), "primary", nullptr);
        b->setObjectName(QStringLiteral("publishEmptyCreate"));
        connect(b, &QPushButton::clicked, this, [this] { createArticle(); });
        createAction = b;
    }
    empty_ = ModulePageUi::emptyState(QStringLiteral("inventory"), T("storefront_publish_empty"), createAction, T("storefront_publish_empty_hint"));
    empty_->setObjectName(QStringLiteral("publishEmpty"));
    listStack_->addWidget(empty_);
    // One label serves both for loading and for an error; sync() chooses its text and which of the
    // three stacked widgets is shown.
    loadingOrError_ = publishText(QString(), 14, 500, Theme::slate, nullptr);
    loadingOrError_->setAlignment(Qt::AlignCenter);
    listStack_->addWidget(loadingOrError_);
    c->addWidget(listStack_, 1);

    save_ = PrimaryButton::make(T("save"), [this] { runInBackground(publishSaveRun(state_), logBackgroundFailure(QStringLiteral("publishing save"))); }, true);
    save_->setObjectName(QStringLiteral("publishSave"));
    // The bar lies outside the stack, so it stays in place whether the list, the empty page or the
    // message is shown.
    auto* bar = new QWidget(panel);
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, tk.spacing.m, 0, tk.spacing.l);
    bl->addWidget(save_);
    c->addWidget(bar);
    return panel;
}

// Rebuilds the category chips only when the categories have changed; otherwise the existing chips
// stay and sync() just updates which one is selected.
void PublishProductsPage::syncCategories() {
    const auto cats = state_->categories();
    // The leading empty element stands for the "all categories" chip. It also makes the list
    // differ from an empty pillIds_, so the first call builds that chip even without categories.
    QStringList ids{QString()};
    // The name is part of the key, so a renamed category also causes a rebuild although its id is
    // unchanged.
    for (const auto& [id, name] : cats) ids << id + QLatin1Char('\n') + name;
    if (ids != pillIds_) {
        pillIds_ = ids;
        QLayout* l = pills_->layout();
        // takeAt() hands over the layout item but leaves its widget alive, so both have to be
        // deleted.
        while (QLayoutItem* item = l->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto* all = new Chip(T("storefront_publish_filter_all_categories"), !state_->category(), pills_);
        all->setProperty("categoryId", QString());
        connect(all, &Chip::clicked, this, [this] { state_->clearCategory(); });
        l->addWidget(all);
        for (const auto& [id, name] : cats) {
            auto* pill = new Chip(name, state_->category() == id, pills_);
            pill->setProperty("categoryId", id);
            // id = id makes a copy: a structured binding cannot be captured directly before C++20.
            connect(pill, &Chip::clicked, this, [this, id = id] { state_->toggleCategory(id); });
            l->addWidget(pill);
        }
    }
    categoryBox_->setVisible(!cats.empty());
    sync();
}

// The grid takes precedence; without it the advanced tools decide between the full and the simple
// row.
void PublishProductsPage::syncForm() {
    const bool grid = state_->gridShown();
    const PublishProductDelegate::Form form =
        grid ? PublishProductDelegate::Form::grid : state_->showAdvanced() ? PublishProductDelegate::Form::full : PublishProductDelegate::Form::simple;
    // sync() calls this on each change of the state, typing included. Leaving early when neither
    // the form nor the view mode changes avoids closing the boxes while someone types in them.
    if (delegate_->form() == form && list_->viewMode() == (grid ? QListView::IconMode : QListView::ListMode)) return;
    // The open boxes belong to the old form, so they are closed before the delegate switches.
    for (const QPersistentModelIndex& p : std::as_const(editors_))
        if (p.isValid()) list_->closePersistentEditor(p);
    editors_.clear();
    delegate_->setForm(form);
    // Queued, so it runs after the view mode and the layout set below, and the rows are found at
    // their new positions.
    QMetaObject::invokeMethod(this, [this] { openVisibleEditors(); }, Qt::QueuedConnection);
    if (grid) {
        // QListView keeps properties that were set explicitly when its mode changes, so both
        // branches set flow, wrapping and resize mode again. Static movement stops the cards from
        // being dragged, which icon mode would otherwise allow.
        list_->setViewMode(QListView::IconMode);
        list_->setFlow(QListView::LeftToRight);
        list_->setWrapping(true);
        list_->setResizeMode(QListView::Adjust);
        list_->setMovement(QListView::Static);
        fitGrid();
    } else {
        list_->setViewMode(QListView::ListMode);
        list_->setFlow(QListView::TopToBottom);
        list_->setWrapping(false);
        list_->setResizeMode(QListView::Adjust);
        // An empty size switches the fixed grid off, so the rows take their height from the
        // delegate again.
        list_->setGridSize(QSize());
    }
    list_->doItemsLayout();
}

// Works out which rows need boxes, then closes and opens only the difference, so a box that stays
// in view keeps its cursor. Outside the full form nothing is wanted and the open ones are closed.
void PublishProductsPage::openVisibleEditors() {
    const bool full = delegate_->form() == PublishProductDelegate::Form::full;
    QList<QPersistentModelIndex> wanted;
    if (full && model_->rowCount() > 0) {
        const QRect view = list_->viewport()->rect();
        // The point lies a little inside the corner. If no row is found there, the search starts
        // from row 0.
        const QModelIndex first = list_->indexAt(view.topLeft() + QPoint(4, 4));
        for (int r = first.isValid() ? first.row() : 0; r < model_->rowCount(); ++r) {
            const QModelIndex at = model_->index(r, 0);
            // Rows run downwards in this form, so the first one starting below the view ends the
            // search. With rows 100 high and a view 350 high at the top, rows 0 to 3 are kept and
            // row 4, starting at 400, stops the loop.
            if (list_->visualRect(at).top() > view.bottom()) break;
            // Only an online product's boxes show, as on its sheet.
            if (at.data(PublishEntriesModel::PublishedRole).toBool()) wanted << QPersistentModelIndex(at);
        }
    }
    // Closes the boxes of rows that have scrolled away or gone offline.
    for (const QPersistentModelIndex& p : std::as_const(editors_))
        if (p.isValid() && !wanted.contains(p)) list_->closePersistentEditor(p);
    for (const QPersistentModelIndex& p : std::as_const(wanted))
        if (!list_->isPersistentEditorOpen(p)) list_->openPersistentEditor(p);
    editors_ = wanted;
}

// Reads the state and rewrites the widgets from it, so it can be called at any time after both
// columns are built and gives the same result when repeated.
void PublishProductsPage::sync() {
    const int total = int(state_->entries().size());
    const int published = state_->publishedCount();
    const int dirty = state_->dirtyCount();
    // The model's row count is what the filters leave, while total counts the state's entries.
    // Bulk actions on visible products depend on the first, the progress on the second.
    const int visible = model_->rowCount();
    const bool busy = state_->loading() || state_->saving();
    identity_->setVisible(!phone_);
    publication_->setText(T("public_website_section_publication") + QStringLiteral(" : ") + (state_->siteActive() ? T("status_active") : T("status_inactive")));
    Theme::setTone(publication_, state_->siteActive() ? Theme::Tone::success : Theme::Tone::slate);
    QString stats = T("storefront_publish_stat_total") + QStringLiteral(" : ") + QString::number(total) + QStringLiteral("\n") +
                    T("storefront_publish_stat_published") + QStringLiteral(" : ") + QString::number(published);
    if (dirty > 0) stats += QStringLiteral("\n") + CountText::tr(QStringLiteral("storefront_publish_unsaved"), dirty);
    stats_->setText(stats);
    inactive_->setVisible(!state_->siteActive());
    progressText_->setText(trParams(QStringLiteral("storefront_publish_progress"),
                                    {{QStringLiteral("published"), QString::number(published)}, {QStringLiteral("total"), QString::number(total)}}));
    // A range of 0 to 0 would turn the bar into a moving busy indicator, so the upper end is at
    // least 1. With 12 products and 5 online the range is 0 to 12 and the value 5.
    progress_->setRange(0, qMax(1, total));
    progress_->setValue(total == 0 ? 0 : published);
    quick_->setVisible(total > 0);
    publishAll_->setVisible(visible > 0);
    unpublishAll_->setVisible(visible > 0);
    const int photos = state_->withPhotoCount();
    withPhoto_->setVisible(photos > 0);
    withPhoto_->setText(CountText::tr(QStringLiteral("storefront_publish_quick_with_photo"), photos));
    for (int i = 0; i < 3; ++i) tabs_[i]->setSelected(int(state_->filter()) == i);
    // The children include the layout, so the cast picks out the chips. The one with an empty id
    // is selected when no category is set.
    for (QObject* o : pills_->children())
        if (auto* pill = qobject_cast<Chip*>(o)) {
            const QString id = pill->property("categoryId").toString();
            pill->setSelected(id.isEmpty() ? !state_->category() : state_->category() == id);
        }
    advanced_->setText(T("storefront_publish_advanced_tools"));
    advanced_->setIcon(Icons::icon(state_->showAdvanced() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), Theme::brand, 18));
    bulk_->setVisible(state_->showAdvanced());
    for (int i = 0; i < presets_.size(); ++i) presets_[i]->setSelected(state_->presetSelected(PublishProductsState::deliveryPresetKeys()[i]));
    // Written only when different: setText() would move the cursor to the end while the user types
    // and send the text back to the state.
    if (bulkField_->text() != state_->bulkDelivery()) bulkField_->setText(state_->bulkDelivery());
    applyVisible_->setText(CountText::tr(QStringLiteral("storefront_publish_bulk_apply_visible"), visible));
    applyVisible_->setEnabled(visible > 0);
    applyCategory_->setEnabled(state_->category().has_value());
    applyPublished_->setEnabled(published > 0);
    clearVisible_->setVisible(visible > 0);
    listHint_->setText(CountText::tr(QStringLiteral("storefront_publish_products_list_hint"), visible));
    layoutList_->setVisible(state_->showAdvanced());
    layoutGrid_->setVisible(state_->showAdvanced());
    const bool grid = state_->layout() == PublishProductsState::Layout::grid;
    layoutList_->setIcon(Icons::icon(QStringLiteral("view_list"), grid ? Theme::slate : Theme::brand, 20));
    layoutGrid_->setIcon(Icons::icon(QStringLiteral("view_module"), grid ? Theme::brand : Theme::slate, 20));
    layoutList_->setChecked(!grid);
    layoutGrid_->setChecked(grid);
    // An error takes precedence over the loading text. Once neither applies, the empty page also
    // appears when the filters match no product.
    if (state_->loading() || state_->error()) {
        loadingOrError_->setText(state_->error().value_or(T("loading")));
        listStack_->setCurrentWidget(loadingOrError_);
    } else {
        listStack_->setCurrentWidget(visible == 0 ? empty_ : static_cast<QWidget*>(list_));
    }
    syncForm();
    // Needed even when the form stays the same: switching a product online or offline changes
    // whether its row has boxes.
    openVisibleEditors();
    save_->setLabel(dirty == 0 ? T("save")
                               : T("save") + QStringLiteral(" (") +
                                     CountText::tr(QStringLiteral("storefront_publish_unsaved"), dirty) +
                                     QStringLiteral(")"));
    save_->setLoading(state_->saving());
    // Saving needs at least one unsaved entry and neither a load nor a save in progress.
    save_->setEnabled(!busy && dirty > 0);
    unsavedBar_->setText(CountText::tr(QStringLiteral("storefront_publish_unsaved"), dirty));
    unsavedBar_->setVisible(dirty > 0);
    unsavedBar_->setEnabled(!busy);
    if (createBar_) createBar_->setEnabled(!busy);
}

void PublishProductsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool phone = width() < kPublishPhoneWidth;
    // laidOut_ makes the first resize arrange the page even if phone_ already has the right value.
    // Later the columns are rearranged only when the width crosses 900: 899 is a phone, 900 is
    // not.
    if (phone != phone_ || !laidOut_) {
        phone_ = phone;
        laidOut_ = true;
        body_->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // setFixedWidth() sets both the minimum and the maximum. On a phone the minimum must
        // therefore go back to 0, or the column would demand the largest possible width.
        toolsScroll_->setFixedWidth(phone ? QWIDGETSIZE_MAX : kPublishSidebar);
        if (phone) toolsScroll_->setMinimumWidth(0);
        placeCategories();
    }
    // On a phone the tools take at most two fifths of the height, but the limit does not fall
    // below 220: a height of 800 gives 320, while 500 gives 200, raised to 220. This runs on each
    // resize, as the height can change alone.
    toolsScroll_->setMaximumHeight(phone_ ? qMax(220, height() * 2 / 5) : QWIDGETSIZE_MAX);
    identity_->setVisible(!phone_);
}

void PublishProductsPage::placeCategories() {
    QVBoxLayout* to = phone_ ? panelColumn_ : toolsColumn_;
    // Nothing to do when the box is already in the right column, as on a first desktop layout.
    if (to->indexOf(categoryBox_) >= 0) return;
    (phone_ ? toolsColumn_ : panelColumn_)->removeWidget(categoryBox_);
    // Below the tabs in the tools; first above the list.
    const int at = phone_ ? 0 : toolsColumn_->indexOf(tabs_[0]->parentWidget()) + 1;
    to->insertWidget(at, categoryBox_);
    // Moving the box to the other column changes its parent, which can hide a widget in Qt, so its
    // visibility is set again.
    categoryBox_->setVisible(!state_->categories().empty());
}

bool PublishProductsPage::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed here; it goes on to the viewport as the base class decides.
    if (watched == list_->viewport() && event->type() == QEvent::Resize && state_->gridShown()) fitGrid();
    return QWidget::eventFilter(watched, event);
}

// Cards fill the row: two on a phone, as many of about 168 as fit elsewhere.
void PublishProductsPage::fitGrid() {
    // The minimum of 200 keeps the sums usable while the view is still very narrow.
    const int width = qMax(200, list_->viewport()->width() - 2);
    const int gap = 8;
    // A viewport of 902 leaves 900: 900 / 176 gives 5 columns, and each card is 900 / 5 - 8 = 172
    // wide. A phone viewport of 362 leaves 360, and two cards of 172.
    const int columns = phone_ ? 2 : qMax(1, width / (168 + gap));
    delegate_->setCardWidth(width / columns - gap);
    // The card width must be set first, because the cell size comes from the delegate's size hint.
    // The hint is asked without a product, so in the grid form it must not depend on one.
    list_->setGridSize(delegate_->sizeHint(QStyleOptionViewItem(), QModelIndex()));
    list_->doItemsLayout();
}

void PublishProductsPage::openEntry(int entryRow) {
    // The details sheet indexes the entries without checking, so a row outside them is turned away
    // here.
    if (entryRow < 0 || size_t(entryRow) >= state_->entries().size()) return;
    PublishProductDetailsSheet::show(*state_, entryRow, sources_, this);
}

void PublishProductsPage::createArticle() {
    // sync() disables the bar's button during a load or a save but not the one on the empty page,
    // so the test is made here for both.
    if (state_->loading() || state_->saving()) return;
    QPointer<PublishProductsState> st(state_);
    // The callback may run after the page has closed, so it holds a guarded pointer to the state.
    // The reload brings the new product into the list.
    EcommerceCreateProductSheet::show(sources_, shop_, this, [st] {
        if (st) runInBackground(st->load(), logBackgroundFailure(QStringLiteral("publishing page reload")));
    });
}
