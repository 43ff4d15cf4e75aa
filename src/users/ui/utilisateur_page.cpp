/*
 * Lays out the users page and swaps its list between a table and cards. One UsersPageState holds
 * the users, the selection and the view mode; the page rebuilds the list when that state signals a
 * change or the width crosses the phone limit. A tap goes from a row number to a user selected in
 * the state, and the detail panel, beside the cards or in a sheet, is built on that same state.
 */
#include "users/ui/utilisateur_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "shell/ui/module_page_frame.h"
#include "users/ui/user_detail_panel.h"
#include "users/ui/user_sheets.h"
#include "users/ui/users_table_view.h"
#include "users/users_page_state.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The shop and manager are copied into the state, not moved, because the constructor body still
// reads both. The state is a child of the page and is deleted with it.
UtilisateurPage::UtilisateurPage(Boutique shop, Utilisateur manager, UsersSources sources, ToastCenter& toasts,
                                 CountryDetector& country, Navigator& nav, UsersService::Deps deps, QWidget* parent)
    : QWidget(parent), state_(new UsersPageState(shop, manager, std::move(sources), country, std::move(deps), this)),
      toasts_(toasts) {
    setObjectName(QStringLiteral("UtilisateurPage"));
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(10);
    auto* heading = HeadingKit::label(AppTranslations::tr(QStringLiteral("users_list")) + QStringLiteral(": ") + shop.nom,
                                    HeadingKit::heading(18), content);
    heading->setObjectName(QStringLiteral("usersHeading"));
    // A shop name containing markup characters is shown as typed instead of being interpreted as
    // rich text.
    heading->setTextFormat(Qt::PlainText);
    body->addWidget(heading);
    QLineEdit* search = nullptr;
    body->addWidget(ModulePageUi::filterPanel(
        nullptr, [this](const QString& t) { state_->setSearchText(t); }, AppTranslations::tr(QStringLiteral("search_user")),
        &search));
    if (search) search->setObjectName(QStringLiteral("terme"));
    listHost_ = new QVBoxLayout;
    listHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(listHost_, 1);

    ModulePageSetup setup;
    setup.title = shop.nom.toUpper();
    setup.shop = shop;
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    viewSwitch_ = frame_->addBarAction(QStringLiteral("view_module"), QStringLiteral("viewSwitch"), QStringLiteral("Vue cartes"),
                                       [this] { state_->toggleViewMode(); });
    // The manager is captured by value, since the parameter is gone by the time the button is
    // pressed.
    frame_->addBarAction(QStringLiteral("manage_accounts"), QStringLiteral("selfEdit"), AppTranslations::tr(QStringLiteral("edit")),
                         [this, manager] { UserSheets::openAddEdit(window(), *state_, toasts_, manager); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The layout follows the width it gets (wide or compact): the wide one's minimum must
    // not hold a phone-sized window open.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);

    fab_ = ModulePageUi::fab(AppTranslations::tr(QStringLiteral("add_user")),
                                  [this] { UserSheets::openAddEdit(window(), *state_, toasts_, std::nullopt); });
    fab_->setObjectName(QStringLiteral("addUser"));
    // The button floats over the frame, outside the layout, so it has to be raised above it and
    // placed by resizeEvent().
    fab_->setParent(this);
    fab_->raise();

    connect(state_, &UsersPageState::usersChanged, this, &UtilisateurPage::rebuildList);
    connect(state_, &UsersPageState::viewModeChanged, this, &UtilisateurPage::rebuildList);
    // The first build comes only after listHost_ and viewSwitch_ are set, as rebuildList() uses
    // both.
    rebuildList();
    // The page does not wait for the roles; a failed load is logged.
    runInBackground(state_->loadRoles(), logBackgroundFailure(QStringLiteral("users page roles")));
}

UtilisateurPage::~UtilisateurPage() = default;

void UtilisateurPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ModulePageUi::placeFab(fab_);
    const bool mobile = isMobile(ScreenMetrics{QSizeF(e->size()), devicePixelRatioF()});
    // Rebuilds only when the phone limit is crossed, so dragging the window's edge does not
    // recreate the list at every step.
    if (mobile != mobile_) {
        mobile_ = mobile;
        rebuildList();
    }
}

void UtilisateurPage::rebuildList() {
    // Gone from the layout at once; deleted once back in the event loop (a tap may be on it).
    if (list_) {
        // Removing a widget from a layout does not hide it, and deleteLater() leaves it alive for
        // a while; without this it could stay visible over its replacement.
        list_->hide();
        listHost_->removeWidget(list_);
        list_->deleteLater();
    }
    // A phone gets cards whatever the view mode says. The mode itself is left untouched, so a
    // wider window returns to the chosen view.
    const bool cards = mobile_ || state_->viewMode() == UsersPageState::ViewMode::Cards;
    viewSwitch_->setVisible(!mobile_);
    // The switch names and pictures the view it leads to, not the one being shown.
    viewSwitch_->setToolTip(cards ? QStringLiteral("Vue tableau") : QStringLiteral("Vue cartes"));
    viewSwitch_->setIcon(Icons::icon(cards ? QStringLiteral("view_list") : QStringLiteral("view_module"), Qt::white, 26));
    if (!cards) {
        // The columns are fixed when the table is built, so a change of the commission flag or of
        // the manager's rights shows only after a rebuild.
        auto* table = new UsersTableView(state_->users(), {state_->showCommission(), state_->canManage()});
        connect(table, &UsersTableView::rowTapped, this, &UtilisateurPage::onRowTapped);
        connect(table, &UsersTableView::actionTapped, this, [this](int row, UsersTable::Action a) {
            // The row is turned into the user's id at the moment of the tap, because row numbers
            // shift when the model changes while an id does not.
            const QString id = state_->users()->document(row).id();
            if (a == UsersTable::Action::Reset) UserActions::reset(window(), *state_, toasts_, id);
            else if (a == UsersTable::Action::Edit) UserActions::edit(window(), *state_, toasts_, id);
            else UserActions::remove(window(), *state_, toasts_, id);
        });
        list_ = table;
    } else {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* empty = ModulePageUi::emptyState(QStringLiteral("group"), AppTranslations::tr(QStringLiteral("no_user")));
        QWidget* cardsList = ModulePageUi::modelList(state_->users(), empty, [this](int r) { onRowTapped(r); });
        cardsList->setObjectName(QStringLiteral("usersCards"));
        // The card of the user the panel shows is marked.
        if (auto* view = cardsList->findChild<QListView*>(QStringLiteral("moduleList")); view && !mobile_) {
            view->setSelectionMode(QAbstractItemView::SingleSelection);
            const auto mark = [this, view] {
                const auto& sel = state_->selected();
                QueryListModel* m = state_->users();
                // With nothing selected the loop does not run and no card is marked.
                for (int r = 0; sel && r < m->rowCount(); ++r)
                    if (m->document(r).id() == sel->id) view->setCurrentIndex(m->index(r));
            };
            // The view is the context of these connections, so they end when an old list is
            // deleted. With the page as context, the captured view pointer would dangle after a
            // rebuild.
            connect(state_, &UsersPageState::selectionChanged, view, mark);
            // Covers a selected user whose row arrives after the selection was made.
            connect(state_->users(), &QAbstractItemModel::rowsInserted, view, mark);
            mark();
        }
        row->addWidget(cardsList, 1);
        // Stretch factors 1 and 2 give the panel about two thirds: of 900 pixels, less the 12 of
        // spacing, 296 go to the cards and 592 to the panel, if their minimum sizes allow.
        if (!mobile_) row->addWidget(new UserDetailPanel(*state_, toasts_, holder), 2);
        list_ = holder;
    }
    listHost_->addWidget(list_);
}

void UtilisateurPage::onRowTapped(int row) {
    const std::optional<Utilisateur> u = state_->userAt(row);
    // The row may no longer have a user behind it; the tap then does nothing.
    if (!u) return;
    // Must come before the sheet opens, as openUserSheet() takes no user and its panel is given
    // only the state.
    state_->select(*u);
    const bool cards = mobile_ || state_->viewMode() == UsersPageState::ViewMode::Cards;
    // The table opens the detail on every layout; the cards beside their panel only on a phone.
    if (!cards || mobile_) {
        QPointer<UtilisateurPage> self(this);
        // Waits for the event loop, so the sheet opens after the tap's own mouse handling has
        // returned.
        QTimer::singleShot(0, this, [self] {
            if (self) self->openUserSheet();
        });
    }
}

void UtilisateurPage::openUserSheet() {
    // Parented to the window so that the sheet can cover all of it, not just the page's area.
    auto* sheet = new BottomSheet(window(), 2.0 / 3.0);
    sheet->setObjectName(QStringLiteral("userSheet"));
    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(new UserDetailPanel(*state_, toasts_), 1);
    sheet->open();
}
