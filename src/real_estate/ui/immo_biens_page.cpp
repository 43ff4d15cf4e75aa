/*
 * Shows a shop's properties as cards or as a table, narrowed by kind, status and search text, and
 * starts adding, opening, editing and deleting them. The state object holds the filters, the
 * layout choice and the list model; its signals make the page redraw the filter row, rebuild the
 * list or just repaint it. A tap on a row goes first to the delegate, which tells whether a
 * painted button was hit, and otherwise opens the property. Forms and sheets are opened through
 * the navigator and awaited in background coroutines, so the page may be gone when they end. The
 * registration at the end lets the navigator build this page and the building page.
 */
#include "real_estate/ui/immo_biens_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immeuble_card_delegate.h"
#include "real_estate/ui/immo_immeuble_form_page.h"
#include "real_estate/ui/immo_immeuble_page.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "ui/view_mode_toggle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QList<ListPageViews::TableColumn> ibpColumns() {
    return {{T("name"), 3},
            {T("type"), 2},
            {T("immo_affectation"), 2},
            {T("address"), 3},
            {T("immo_label_loyer"), 2, Qt::AlignRight},
            {T("status"), 2, Qt::AlignCenter},
            {T("actions"), 2, Qt::AlignCenter}};
}

// The whole card is the button. The shadow's margins are added to the padding because the layout
// covers the shadow's area too, and the texts take all spare width, which pushes the chevron to
// the right edge.
QWidget* ibpAddEntry(const QString& name, const QString& icon, const QString& title, const QString& subtitle, std::function<void()> onTap) {
    Card* c = ImmobilierTheme::card();
    c->setObjectName(name);
    c->setTappable(true);
    QObject::connect(c, &Card::tapped, c, [onTap = std::move(onTap)] { onTap(); });
    auto* row = new QHBoxLayout(c);
    row->setContentsMargins(Card::shadowMargins() + QMargins(16, 12, 16, 12));
    row->setSpacing(12);
    row->addWidget(Icons::label(icon, Theme::brand, 26, c));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(HeadingKit::label(title, ImmobilierTheme::title(15)));
    texts->addWidget(HeadingKit::label(subtitle, ImmobilierTheme::subtitle(12)));
    row->addLayout(texts, 1);
    row->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 20, c));
    return c;
}
// Lays the cards out again once the width settles: their heights follow it, and a list filled
// while hidden keeps the rows' places of its first width.
class IbpRelayout : public QObject {
public:
    // Owned by the list, so it goes when a rebuild drops the list. It watches the viewport, not
    // the list, because rows are laid out in the viewport's width.
    explicit IbpRelayout(QListView* list) : QObject(list), list_(list) { list->viewport()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            QPointer<QListView> list(list_);
            // A filter runs before the watched widget has handled its event, so the layout waits
            // for the next turn of the event loop, when the new size is in force.
            QTimer::singleShot(0, list_, [list] {
                if (list) list->doItemsLayout();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QListView* list_;
};
}  // namespace

// The order matters: the state comes first because the toggle and the filters read it, and the add
// button must exist before buildContent, which looks at it when it makes the list and raises it
// afterwards. The right to edit is read once for showing the button; openAddMenu asks it again at
// the tap.
ImmoBiensPage::ImmoBiensPage(ImmoUiSources sources, const ImmoBiensPageArgs& args, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav), builtFiltre_(args.filtre) {
    setObjectName(QStringLiteral("immoBiensPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    state_ = new ImmoBiensState(sources.immo, sources.store, args.shop, args.filtre, this);
    toggle_ = new ViewModeToggle(state_->tableView());
    toggle_->setObjectName(QStringLiteral("immoBiensToggle"));
    // The toggle's own value is ignored: the state decides the layout, and buildContent later sets
    // the toggle from it.
    connect(toggle_, &ViewModeToggle::flipped, this, [this](bool) { state_->toggleLayout(); });
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new ImmoAppBar(nav, T("immo_biens_title"), QString(), {toggle_}, nullptr, this));
    auto* body = new QWidget;
    auto* b = new QVBoxLayout(body);
    b->setContentsMargins(12, 8, 12, 0);
    b->setSpacing(8);
    // The search field lives as long as the page; the chips and the drop-down under it are drawn again.
    auto* filters = new QWidget;
    filters_ = new QVBoxLayout(filters);
    filters_->setContentsMargins(0, 0, 0, 0);
    filters_->setSpacing(8);
    QLineEdit* search = nullptr;
    b->addWidget(ImmoKit::filterPanel(T("immo_biens_search"), [this](const QString& t) { state_->setSearchText(t); }, filters,
                                      &search));
    if (search) search->setObjectName(QStringLiteral("immoBiensSearch"));
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    b->addLayout(content_, 1);
    v->addWidget(body, 1);
    if (state_->canEdit()) {
        fab_ = ImmoKit::fab(T("immo_add"), [this] { openAddMenu(); });
        fab_->setParent(this);
        fab_->setObjectName(QStringLiteral("immoBiensAdd"));
    }
    // Chips and drop-down follow every filter change, but the list widget is remade only when the
    // kind differs from the one it was built for. Going from all to buildings rebuilds it, with
    // the empty text read again; a change of status or search text leaves the same list on the
    // same model.
    connect(state_, &ImmoBiensState::filtersChanged, this, [this] {
        buildFilters();
        if (state_->filtre() != builtFiltre_) buildContent();
    });
    connect(state_, &ImmoBiensState::layoutChanged, this, &ImmoBiensPage::buildContent);
    // Only a repaint: the rows stay where they are.
    connect(state_, &ImmoBiensState::occupancyChanged, this, [this] {
        if (list_) list_->viewport()->update();
    });
    buildFilters();
    buildContent();
}

ImmoBiensPage::~ImmoBiensPage() = default;

bool ImmoBiensPage::mobile() const { return ListPageViews::windowIsMobile(this); }

// Draws the chips and the status drop-down from the state, which alone remembers the choice.
// Everything is cleared first, so it can be called any number of times.
void ImmoBiensPage::buildFilters() {
    clearLayout(filters_);
    auto* chips = new QWidget;
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const std::pair<FiltreBiensType, QString> kinds[] = {
        {FiltreBiensType::tous, T("immo_label_tous")}, {FiltreBiensType::immeubles, T("immo_buildings")},
        {FiltreBiensType::autres, T("immo_other_properties")}};
    for (const auto& [kind, label] : kinds) {
        // The init capture is needed because C++17 lambdas can't capture a structured binding by
        // its name.
        QWidget* chip = ImmoKit::filterChip(label, state_->filtre() == kind, [this, kind = kind] { state_->setFiltre(kind); });
        chip->setObjectName(QStringLiteral("immoBiensChip") + QString::number(int(kind)));
        row->addWidget(chip);
    }
    row->addStretch(1);
    filters_->addWidget(chips);
    if (state_->showsStatut()) {
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("immoBiensStatut"));
        combo->addItem(T("immo_label_tous"), QString());
        for (const QString& s : ImmoBiensState::statuts) combo->addItem(ImmoShownLabel::of(s), s);
        // The first entry, with empty data, stands for no status filter, so the second of the
        // statuts sits at index 2. A status not found gives -1, which max turns into 0. The signal
        // connected below fires on a user's choice only, so setting the index here doesn't come
        // back as a filter change.
        combo->setCurrentIndex(std::max(0, combo->findData(state_->statut().value_or(QString()))));
        connect(combo, &QComboBox::activated, this, [this, combo](int i) {
            const QString s = combo->itemData(i).toString();
            state_->setStatut(s.isEmpty() ? std::nullopt : std::optional<QString>(s));
        });
        auto* statutRow = new QHBoxLayout;
        statutRow->addWidget(new QLabel(T("status")));
        statutRow->addWidget(combo, 1);
        filters_->addLayout(statutRow);
    }
}

// Makes a new list, delegate and status view, and records the mode, layout and kind they were
// built for; the resize, show and filter handlers compare against these to know when a rebuild is
// due.
void ImmoBiensPage::buildContent() {
    const bool phone = mobile();
    // A page not yet placed has no window's size: only a shown phone's build falls back to cards.
    if (isVisible()) state_->noteBuild(phone);
    // Has to follow noteBuild, which can end the table layout on a phone; the toggle and
    // builtTable_ then read the settled choice.
    toggle_->followLayout(phone);
    toggle_->setTable(state_->tableView());
    builtMobile_ = phone;
    // A hidden page skips noteBuild, so the state may still ask for a table on a phone; cards are
    // built all the same.
    builtTable_ = state_->tableView() && !phone;
    builtFiltre_ = state_->filtre();
    clearLayout(content_);
    list_ = ModulePageUi::paintedList(QStringLiteral("immoBiensList"), fab_ ? 88 : 0);
    // The rights are passed as functions, so the delegate can ask for them afresh instead of
    // keeping the answers of the build.
    delegate_ = new ImmeubleCardDelegate(builtTable_, ImmoBiensState::CardRole,
                                         {[s = state_] { return s->canEdit(); }, [s = state_] { return s->canDelete(); }}, list_);
    list_->setItemDelegate(delegate_);
    // The cards' heights follow the width (chips and figures wrap).
    list_->setResizeMode(QListView::Adjust);
    new IbpRelayout(list_);
    list_->setModel(state_->list());
    // The delegate only paints its buttons, so a tap is matched against the row's rectangle to
    // find which one was hit; anywhere else on the row counts as a tap on the property.
    ListPageViews::onRowTap(list_, [this](int row, const QPoint& at) {
        const QModelIndex index = state_->list()->index(row);
        const QRect rect = list_->visualRect(index);
        if (const auto hit = delegate_->hitAt(rect, index, at)) tapHit(row, int(*hit));
        else tapRow(row);
    });
    QWidget* shown = ImmoKit::adaptiveList(QStringLiteral("immoBiensTable"), ibpColumns(), builtTable_, list_);
    ListStateTexts texts;
    texts.emptyIcon = QStringLiteral("apartment");
    texts.emptyTitle = ImmoBiensState::emptyTitle();
    texts.emptySubtitle = state_->emptyMessage();
    texts.errorTitle = T("error");
    texts.errorSubtitle = ImmoBiensState::errorText();
    auto* status = new ModelStatusView(state_->list(), shown, texts);
    status->setObjectName(QStringLiteral("immoBiensStatus"));
    content_->addWidget(status, 1);
    // The button is in no layout, so it is placed by hand, here and on each resize and show, and
    // raised above the list.
    if (fab_) {
        ModulePageUi::placeFab(fab_);
        ModulePageUi::raiseFloating(fab_);
    }
}

// Rebuilds only when the width crosses between phone and desktop; other resizes leave the list to
// lay itself out again.
void ImmoBiensPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (mobile() != builtMobile_) buildContent();
    if (fab_) ModulePageUi::placeFab(fab_);
}

// The constructor's build ran before the page had its window, so its mode may be wrong. A phone
// with the table still chosen is rebuilt as well, because only now, visible, does buildContent
// reach noteBuild.
void ImmoBiensPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mobile() != builtMobile_ || (mobile() && state_->tableView())) buildContent();
    if (fab_) ModulePageUi::placeFab(fab_);
}

// A building gets a page of its own, with false so that no unit form opens on arrival; any other
// property gets the sheet. A row that no longer has a property is ignored.
void ImmoBiensPage::tapRow(int row) {
    const std::optional<BienImmobilier> b = state_->bienAt(row);
    if (!b) return;
    if (b->type == TypeBien::immeuble) {
        nav_.pushPage(ImmoImmeublePageArgs{state_->shop(), *b, false});
        return;
    }
    QPointer<ImmoBiensPage> self(this);
    // The sheet's change callback holds the page weakly, as either can go first, and repaints the
    // list.
    auto opening = nav_.open<ImmoBienSheetScreen>({state_->shop(), *b, std::nullopt, [self] {
                                                       if (self && self->list_) self->list_->viewport()->update();
                                                   }});
    // The opening is handed over as a parameter because a coroutine keeps its parameters in its
    // frame, while a lambda's captures would die with the temporary lambda at the first
    // suspension.
    runInBackground([](decltype(opening) o) -> QCoro::Task<void> { co_await o; }(std::move(opening)));
}

// The two rights are independent: with editing alone the menu has one entry, with neither it is
// empty and tapHit opens no menu.
QStringList ImmoBiensPage::menuEntries() const {
    QStringList out;
    if (state_->canEdit()) out << QStringLiteral("edit");
    if (state_->canDelete()) out << QStringLiteral("delete");
    return out;
}

// Each right is asked again at the tap, since the card may have been painted before it changed.
void ImmoBiensPage::tapHit(int row, int hit) {
    const std::optional<BienImmobilier> b = state_->bienAt(row);
    if (!b) return;
    switch (ImmeubleCardDelegate::Hit(hit)) {
    case ImmeubleCardDelegate::Hit::edit:
        if (state_->canEdit()) edit(*b);
        return;
    case ImmeubleCardDelegate::Hit::remove:
        if (state_->canDelete()) confirmDelete(*b);
        return;
    case ImmeubleCardDelegate::Hit::menu: {
        // Built at each opening, by the two single rights.
        const QStringList entries = menuEntries();
        if (entries.isEmpty()) return;
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setObjectName(QStringLiteral("immoImmeubleMenu"));
        // popup returns at once, so the actions keep their own copy of the property, and the menu
        // deletes itself on closing.
        const BienImmobilier bien = *b;
        if (entries.contains(QStringLiteral("edit")))
            menu->addAction(T("immo_modifier"), this, [this, bien] { edit(bien); });
        if (entries.contains(QStringLiteral("delete")))
            menu->addAction(T("immo_delete"), this, [this, bien] { confirmDelete(bien); });
        const QModelIndex index = state_->list()->index(row);
        // The row's rectangles are in viewport coordinates while popup wants global ones; the menu
        // opens under its button's lower left corner.
        menu->popup(list_->viewport()->mapToGlobal(delegate_->menuRect(list_->visualRect(index), index).bottomLeft()));
        return;
    }
    }
}

// The sheet is shown before its entries are added because each entry needs the pointer to close
// it. Closing comes first, so the form doesn't open on top of the sheet.
void ImmoBiensPage::openAddMenu() {
    if (!state_->canEdit()) return;
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(16, 8, 16, 16);
    v->setSpacing(8);
    auto* sheet = ModulePageUi::showSheet(body, this, QStringLiteral("add"), QString(), T("immo_add_what"), 0.42);
    QPointer<BottomSheet> s(sheet);
    v->addWidget(ibpAddEntry(QStringLiteral("immoBiensAddImmeuble"), QStringLiteral("apartment"), ImmoShownLabel::of(QStringLiteral("Immeuble")),
                             T("immo_add_building_hint"), [this, s] {
                                 if (s) s->close();
                                 addImmeuble();
                             }));
    v->addWidget(ibpAddEntry(QStringLiteral("immoBiensAddBien"), QStringLiteral("storefront"), T("immo_other_property"),
                             T("immo_add_property_hint"), [this, s] {
                                 if (s) s->close();
                                 addBien();
                             }));
    v->addStretch(1);
}

// Waits for the form, then goes on only if a building came back and the page still exists; an
// abandoned form leaves the user here. The shop is copied into the coroutine, but the navigator is
// held by reference and must outlive the wait.
void ImmoBiensPage::addImmeuble() {
    QPointer<ImmoBiensPage> self(this);
    runInBackground([](QPointer<ImmoBiensPage> page, Navigator& nav, Boutique shop) -> QCoro::Task<void> {
        auto opening = nav.open<ImmoImmeubleFormScreen>({shop, std::nullopt});
        const std::optional<BienImmobilier> created = co_await opening;
        // Straight to the new building's page, its first unit's form open.
        if (created && page) nav.pushPage(ImmoImmeublePageArgs{shop, *created, true});
    }(self, nav_, state_->shop()));
}

// Unlike a new building, nothing follows this form, so its result is dropped.
void ImmoBiensPage::addBien() {
    auto opening = nav_.open<ImmoBienFormScreen>({state_->shop(), std::nullopt, std::nullopt});
    runInBackground([](decltype(opening) o) -> QCoro::Task<void> { co_await o; }(std::move(opening)));
}

// Passing the property, where the add methods pass nullopt, opens the form on it. The type picks
// the form, as it picks the page in tapRow.
void ImmoBiensPage::edit(const BienImmobilier& b) {
    if (b.type == TypeBien::immeuble) {
        auto opening = nav_.open<ImmoImmeubleFormScreen>({state_->shop(), b});
        runInBackground([](decltype(opening) o) -> QCoro::Task<void> { co_await o; }(std::move(opening)));
        return;
    }
    auto opening = nav_.open<ImmoBienFormScreen>({state_->shop(), b, std::nullopt});
    runInBackground([](decltype(opening) o) -> QCoro::Task<void> { co_await o; }(std::move(opening)));
}

// The property is captured by copy because the answer comes after this call has returned. The
// dialog can't be dismissed, so it takes an explicit answer.
void ImmoBiensPage::confirmDelete(const BienImmobilier& b) {
    MessageBox::ConfirmOptions o;
    QPointer<ImmoBiensPage> self(this);
    auto* dialog = MessageBox::confirm(ImmoBiensState::confirmMessage(b), [self, b] {
        if (self) self->deleteNow(b);
    }, ImmoBiensState::confirmTitle(b), o, this);
    if (dialog) dialog->setDismissible(false);
}

// remove returns the reason for a failure, and an empty text means success. The waiting indicator
// is taken down before either message shows. The coroutine's own copy of the property still
// supplies the success text once the row is gone.
void ImmoBiensPage::deleteNow(const BienImmobilier& b) {
    QPointer<ImmoBiensPage> self(this);
    runInBackground([](QPointer<ImmoBiensPage> page, ImmoBiensState* state, ToastCenter& toasts, BienImmobilier b) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        auto removing = state->remove(b);
        const QString why = co_await removing;
        MakeForm::waitWidget(false);
        if (!why.isEmpty()) MakeForm::errorMessage(toasts, why, T("error"));
        else MakeForm::successMessage(toasts, ImmoBiensState::removedText(b), T("success"));
        static_cast<void>(page);
    }(self, state_, sources_.toasts, b));
}

// The right to consult is checked at each opening, not at registration, and a null page refuses
// it. The building form is registered here because adding and editing open it; the property sheet
// has its own registerImmoBienSheetScreen, which this doesn't call.
void registerImmoBiensScreens(ImmoUiSources sources) {
    registerImmoImmeubleFormScreen(sources);
    RoutePages<ImmoBiensPageArgs>::add([sources](const ImmoBiensPageArgs& args, Navigator& nav) -> QWidget* {
        if (!ImmoPermissions(sources.immo.session).canConsultBiens()) return nullptr;
        return new ImmoBiensPage(sources, args, nav);
    });
    RoutePages<ImmoImmeublePageArgs>::add([sources](const ImmoImmeublePageArgs& args, Navigator& nav) -> QWidget* {
        if (!ImmoPermissions(sources.immo.session).canConsultBiens()) return nullptr;
        return new ImmoImmeublePage(sources, args, nav);
    });
}
