/*
 * Shows a shop's delivery people and turns taps into edits, with BoutiqueLivreursSectionState
 * holding the data and doing the changes. build() lays out the widgets for the state's present
 * tracking setting and connects the state's signals; follow() then refreshes the count and
 * switches between loading, empty and list. When the shop's tracking setting changes, followShop()
 * throws away both widgets and state and calls build() again. Adding and editing go through the
 * form sheet, while switching and deleting go straight to the state. The list reads the state's
 * model through a small proxy that supplies the colours.
 */
#include "storefront/ui/boutique_livreurs_section.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "session/local_session.h"
#include "session/session_services.h"
#include "shop_admin/shop_settings_service.h"
#include "shop_admin/ui/shop_settings_sheets.h"
#include "storefront/boutique_livreurs_section_state.h"
#include "storefront/ui/boutique_livreur_card_delegate.h"
#include "storefront/ui/boutique_livreur_form_sheet.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/loaded_list_status_view.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The card's colours from the theme: active people in the accent, inactive ones in grey.
class LivreurColours : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Both colour roles are answered here from the person's active flag, whatever the source model
    // holds for them; every other role passes through. A row that gives no flag reads as inactive
    // and turns grey.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == QueryListModel::AccentColorRole || role == QueryListModel::BadgeColorRole) {
            const bool actif = QIdentityProxyModel::data(index, BoutiqueLivreursSectionState::ActifRole).toBool();
            return actif ? Theme::brand : Theme::slate;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// An icon and a wrapped text in a bordered card, used for the tracking-off note and for the hint
// above the list. The card is named name and its label name plus "Text", so the two can be found
// separately.
QWidget* livreursNote(const QString& icon, const QString& text, const QString& name, QWidget* parent) {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(Icons::label(icon, Theme::brand, 22, inner), 0, Qt::AlignTop);
    QLabel* label = HeadingKit::label(text, HeadingKit::body(Theme::slateDark, 14, 500), inner);
    label->setObjectName(name + QStringLiteral("Text"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    QWidget* card = ModulePageUi::listCard(inner, Theme::alpha(Theme::brand, 0.3), QMargins(0, 0, 0, 0));
    card->setObjectName(name);
    card->setParent(parent);
    return card;
}

}  // namespace

// The layout is created once here and kept for the section's life; build() only fills it, which is
// what lets followShop() empty and refill it.
BoutiqueLivreursSection::BoutiqueLivreursSection(CashDevice device, Boutique shop, ToastCenter& toasts, OpenTracking openTracking,
                                                 QWidget* parent)
    : QWidget(parent), state_(new BoutiqueLivreursSectionState(std::move(device), std::move(shop), this)), toasts_(toasts),
      openTracking_(std::move(openTracking)) {
    setObjectName(QStringLiteral("BoutiqueLivreursSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::tokens().spacing.l);
    build();
}

BoutiqueLivreursSection* BoutiqueLivreursSection::overSettings(CashDevice device, Boutique shop, ToastCenter& toasts,
                                                               ShopSettingsService& settings, QWidget* parent) {
    // The callback may be called long after this function returns, so it watches the service
    // instead of trusting the reference.
    QPointer<ShopSettingsService> svc(&settings);
    auto* section = new BoutiqueLivreursSection(
        std::move(device), shop, toasts,
        [svc, &toasts, shop](QWidget* host) {
            if (!svc) return;
            // The device's freshest copy, as the configuration's own sheets open it.
            const Boutique fresh = LocalSession::getLocalBoutiqueById(svc->sessionServices().store, shop.id).value_or(shop);
            ShopSettingsSheets::showOtherSettings(*svc, toasts, host, fresh);
        },
        parent);
    // The section is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(&settings, &ShopSettingsService::shopChanged, section, [section](const Boutique& saved) { section->followShop(saved); });
    return section;
}

void BoutiqueLivreursSection::followShop(const Boutique& shop) {
    // Every saved shop arrives here, also other ones. Only this shop with a different tracking
    // setting needs a rebuild; for example, a save that leaves tracking on keeps the list and its
    // scroll position.
    if (shop.id != state_->shop().id || shop.suivreLivraison == state_->trackingOn()) return;
    // Copied out first, since the new state needs the device and the old state is about to be
    // given up.
    CashDevice device = state_->device();
    clearLayout(layout());
    // Deleted later rather than at once, in case this call came about through something the old
    // state is still running.
    state_->deleteLater();
    state_ = new BoutiqueLivreursSectionState(std::move(device), shop, this);
    // These pointed at widgets of the cleared layout. build() sets them again only when tracking
    // is on, so they must be null for follow() and the accessors to tell that there is no list.
    count_ = nullptr;
    list_ = nullptr;
    add_ = nullptr;
    status_ = nullptr;
    build();
}

// Expects an empty layout and a fresh state_. It runs from the constructor and again from
// followShop(), so each connection to the state is made once per state object.
void BoutiqueLivreursSection::build() {
    // The constructor installs a QVBoxLayout and nothing replaces it, which is what makes this
    // cast hold.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    connect(state_, &BoutiqueLivreursSectionState::toast, this, [this](bool success, const QString& message, const QString& title) {
        if (success) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
    // With tracking off the build stops after the note: count_, list_, add_ and status_ stay null
    // and viewChanged is not connected.
    if (!state_->trackingOn()) {
        QWidget* note = livreursNote(QStringLiteral("local_shipping"), T("public_website_delivery_requires_tracking"),
                                     QStringLiteral("livreursTrackingOff"), this);
        layout->addWidget(note);
        // The way to the setting, for whoever may change it.
        if (openTracking_ && state_->mayManage()) {
            // The callback gets the top-level window, not the section, so that the settings sheet
            // covers the whole page.
            auto* open = PrimaryButton::make(T("public_website_delivery_open_tracking"), [this] { openTracking_(window()); }, false, false, this);
            open->setObjectName(QStringLiteral("livreursOpenTracking"));
            layout->addWidget(open, 0, Qt::AlignLeft);
        }
        // Takes up the remaining height and keeps the note at the top.
        layout->addStretch(1);
        return;
    }
    layout->addWidget(livreursNote(QStringLiteral("info"), T("public_website_livreurs_hint"), QStringLiteral("livreursHint"), this));

    auto* header = new QHBoxLayout;
    // In line with the cards, which keep their shadow's margin.
    header->setContentsMargins(Card::shadowMargins().left(), 0, Card::shadowMargins().right(), 0);
    header->setSpacing(Theme::tokens().spacing.m);
    count_ = HeadingKit::label(QString(), HeadingKit::heading(16), this);
    count_->setObjectName(QStringLiteral("livreursCount"));
    count_->setWordWrap(true);
    header->addWidget(count_, 1);
    // Without the right add_ stays null, so users of addButton() must test it.
    if (state_->mayManage()) {
        add_ = PrimaryButton::make(T("public_website_livreur_add"), [this] { openAdd(); }, false, false, this);
        add_->setObjectName(QStringLiteral("livreurAdd"));
        header->addWidget(add_, 0, Qt::AlignVCenter);
    }
    layout->addLayout(header);

    list_ = ModulePageUi::paintedList(QStringLiteral("livreursList"));
    // Lets the view measure one row and reuse that height for all, which requires every card to be
    // equally tall.
    list_->setUniformItemSizes(true);
    list_->setItemDelegate(new BoutiqueLivreurCardDelegate(list_));
    // Child of the list, so the proxy is freed with it on a rebuild, while its source model
    // belongs to the state.
    auto* colours = new LivreurColours(list_);
    colours->setSourceModel(state_->list());
    list_->setModel(colours);
    ListPageViews::onRowTap(list_, [this](int row, const QPoint& at) {
        // The proxy keeps the row order, so the view's row is also the state's row. The row may
        // have gone by the time the tap is handled, hence the optional.
        const std::optional<BoutiqueLivreur> l = state_->livreurAt(row);
        // The right is asked again at the tap: without it a card neither opens its menu nor the
        // edit sheet.
        if (!l || !state_->mayManage()) return;
        const QRect cell = list_->visualRect(list_->model()->index(row, 0));
        // One tap handler serves two targets: inside the card's menu area it opens the menu,
        // anywhere else on the card it opens the edit sheet. The cell and the tapped point are
        // compared in the viewport's coordinates.
        if (CardDelegate::menuRect(cell).contains(at)) {
            // popup() returns at once, so the person found for this tap is gone before an entry is
            // chosen; rowMenu() therefore makes its own copy.
            rowMenu(*l)->popup(list_->viewport()->mapToGlobal(CardDelegate::menuRect(cell).bottomLeft()));
            return;
        }
        openEdit(*l);
    });

    // Stays null without the right, and the empty state then has only its texts.
    QWidget* emptyAction = nullptr;
    if (state_->mayManage()) {
        auto* again = PrimaryButton::make(T("public_website_livreur_add"), [this] { openAdd(); }, false, false);
        again->setObjectName(QStringLiteral("livreurAddEmpty"));
        emptyAction = again;
    }
    QWidget* empty = ModulePageUi::emptyState(QStringLiteral("delivery_dining"), T("public_website_livreurs_empty_title"), emptyAction,
                                              T("public_website_livreurs_empty_body"));
    empty->setObjectName(QStringLiteral("livreursEmpty"));
    // Receives both the list and the empty view; follow() tells it which one to show.
    status_ = new LoadedListStatusView(list_, empty, {}, this);
    status_->setObjectName(QStringLiteral("livreursStatus"));
    layout->addWidget(status_, 1);
    connect(state_, &BoutiqueLivreursSectionState::viewChanged, this, &BoutiqueLivreursSection::follow);
    // Called once by hand, because the state may already have a view before the signal was
    // connected.
    follow();
}

BoutiqueLivreursSection::~BoutiqueLivreursSection() = default;

// Brings the count and the status view in line with the state. It does nothing while tracking is
// off, when status_ is null and count_ with it.
void BoutiqueLivreursSection::follow() {
    if (!status_) return;
    count_->setText(state_->countText());
    switch (state_->view()) {
    case BoutiqueLivreursSectionState::View::loading: status_->showLoading(); break;
    case BoutiqueLivreursSectionState::View::empty: status_->showLoaded(true); break;
    // Any view other than loading and empty shows the list itself.
    default: status_->showLoaded(false); break;
    }
}

// The sheet gets the section's device and shop and lies over the whole window. The same sheet
// serves for editing, where a person is passed too.
void BoutiqueLivreursSection::openAdd() { BoutiqueLivreurFormSheet::show(state_->device(), state_->shop(), window(), toasts_); }

void BoutiqueLivreursSection::openEdit(const BoutiqueLivreur& livreur) {
    BoutiqueLivreurFormSheet::show(state_->device(), state_->shop(), window(), toasts_, livreur);
}

// Makes a new menu at each call; the caller decides where it pops up.
QMenu* BoutiqueLivreursSection::rowMenu(const BoutiqueLivreur& livreur) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("livreurMenu"));
    // The menu frees itself once closed; otherwise each opening would leave one more child on the
    // section.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The entries' lambdas outlive the reference passed in, so each captures this copy.
    const BoutiqueLivreur l = livreur;
    connect(menu->addAction(Icons::icon(QStringLiteral("edit"), Theme::slateDark, 18), T("edit")), &QAction::triggered, this,
            [this, l] { openEdit(l); });
    // Icon and text name the action, not the present condition: an active person gets
    // "deactivate", an inactive one "activate".
    connect(menu->addAction(Icons::icon(l.actif ? QStringLiteral("toggle_off") : QStringLiteral("toggle_on"), Theme::slateDark, 18),
                            T(l.actif ? "deactivate" : "activate")),
            &QAction::triggered, this, [this, l] { state_->toggle(l); });
    connect(menu->addAction(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 18), T("delete")), &QAction::triggered, this,
            [this, l] { askDelete(l); });
    return menu;
}

// Only asks; the removal happens in the confirm callback, which holds its own copy of the person.
void BoutiqueLivreursSection::askDelete(const BoutiqueLivreur& livreur) {
    // The section may be destroyed while the question is open, for instance when its page is left.
    QPointer<BoutiqueLivreursSection> self(this);
    MessageBox::ConfirmOptions options;
    options.onCancelText = T("cancel");
    options.onConfirmText = T("delete");
    options.onConfirmColor = Theme::errorRed;
    MessageBox::confirm(
        BoutiqueLivreursSectionState::deleteConfirmText(livreur),
        [self, livreur] {
            // The dialog is closed before the removal and even when the section is gone, so it
            // does not stay on screen without an owner.
            ModalOverlay::closeTop();
            if (self) self->state_->remove(livreur);
        },
        T("delete"), options, window());
}
