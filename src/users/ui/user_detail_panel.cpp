/*
 * Shows the selected user with his actions, status switch and orders, and carries out those
 * actions. The panel keeps no user of its own: each selectionChanged throws the whole body away
 * and builds a new one from the page state. An action button passes on only the user's id, and the
 * user is looked up again at the click. Deleting and changing the status ask for a confirmation,
 * then run in a background coroutine that works on its own copy of the service.
 */
#include "users/ui/user_detail_panel.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "users/ui/user_sheets.h"
#include "users/users_page_state.h"
#include "ui/heading_kit.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace UserActions {

namespace {
// The row's user as the list holds it now.
std::optional<Utilisateur> current(UsersPageState& state, const QString& id) {
    // The selection is tried first, which also finds a user who has no row in the list; otherwise
    // the rows are scanned for the id. The result is a copy, or nullopt when the user is gone, and
    // then the callers do nothing.
    if (state.selected() && state.selected()->id == id) return state.selected();
    for (int r = 0; r < state.users()->rowCount(); ++r)
        if (state.users()->document(r).id() == id) return state.userAt(r);
    return std::nullopt;
}
}  // namespace

void reset(QWidget* host, UsersPageState& state, ToastCenter& toasts, const QString& id) {
    if (const auto u = current(state, id)) UserSheets::openReset(host, state, toasts, *u);
}

void edit(QWidget* host, UsersPageState& state, ToastCenter& toasts, const QString& id) {
    if (const auto u = current(state, id)) UserSheets::openAddEdit(host, state, toasts, *u);
}

void remove(QWidget* host, UsersPageState& state, ToastCenter& toasts, const QString& id) {
    const auto u = current(state, id);
    if (!u) return;
    // The dialog may outlast the page, so the state is watched by a QPointer and the user is
    // copied into the handler. The toast center stays a plain reference and must live until the
    // deletion has ended.
    QPointer<UsersPageState> st(&state);
    MessageBox::confirm(
        QStringLiteral("Voulez-vous supprimer cet utilisateur"),
        [st, user = *u, host, &toasts] {
            ModalOverlay::closeTop(QVariant(), host);
            if (!st) return;
            // The lambda captures nothing and takes its data as parameters: parameters are kept in
            // the coroutine's frame, while the captures of a temporary lambda would be gone after
            // the first suspension.
            runInBackground(
                [](QPointer<UsersPageState> s, ToastCenter& toasts, Utilisateur target) -> QCoro::Task<void> {
                    UsersService svc = s->service();  // the page may close meanwhile
                    const UserOutcome out = co_await svc.deleteUser(target);
                    if (!out.ok) UserSheets::showOutcome(toasts, out);
                    else if (s) s->forget(target.id);
                }(st, toasts, user),
                logBackgroundFailure(QStringLiteral("user delete")));
        },
        AppTranslations::tr(QStringLiteral("confirmation")), {}, host);
}

}  // namespace UserActions

UserDetailPanel::UserDetailPanel(UsersPageState& state, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(state), toasts_(toasts) {
    setObjectName(QStringLiteral("userDetail"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(12, 8, 12, 8);
    connect(&state_, &UsersPageState::selectionChanged, this, &UserDetailPanel::rebuild);
    // The signal reports only later changes, so the first body has to be built by hand.
    rebuild();
}

void UserDetailPanel::rebuild() {
    if (body_) {
        // Uses deleteLater rather than delete, since this can run from a signal of a widget inside
        // the old body. Until the event loop removes it, the old body is hidden so that it does
        // not show with the new one.
        body_->hide();
        layout_->removeWidget(body_);
        body_->deleteLater();
    }
    // The switch was a child of the old body; without this, statusSwitch() would return a dangling
    // pointer when the new body has no switch.
    status_ = nullptr;
    body_ = new QWidget(this);
    auto* l = new QVBoxLayout(body_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    layout_->addWidget(body_);
    const std::optional<Utilisateur>& user = state_.selected();
    if (!user) {
        auto* none = new QLabel(QStringLiteral("Sélectionner un utilisateur pour afficher les commandes"), body_);
        none->setObjectName(QStringLiteral("noSelection"));
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        Theme::setText(none, Theme::tokens().type.control, 600, Theme::Tone::slate);
        l->addWidget(none, 1);
        return;
    }
    auto* head = new QHBoxLayout;
    auto* name = HeadingKit::label(user->nom, HeadingKit::heading(18), body_);
    name->setTextFormat(Qt::PlainText);
    head->addWidget(name, 1);
    // The click handlers keep this copy, as user refers to the state's selection, which may change
    // before a click.
    const QString id = user->id;
    const auto action = [&](const QString& icon, const QString& objName, const QColor& color, const QString& tip,
                            void (*run)(QWidget*, UsersPageState&, ToastCenter&, const QString&)) {
        auto* b = new QToolButton(body_);
        b->setObjectName(objName);
        b->setIcon(Icons::icon(icon, color, 18));
        b->setIconSize(QSize(18, 18));
        b->setFixedSize(PosTableUi::kButtonSide, PosTableUi::kButtonSide);
        b->setToolTip(tip);
        b->setCursor(Qt::PointingHandCursor);
        Theme::setLook(b, "outlinedIcon");
        connect(b, &QToolButton::clicked, this, [this, run, id] { run(window(), state_, toasts_, id); });
        head->addWidget(b);
    };
    action(QStringLiteral("lock_reset"), QStringLiteral("resetUser"), Theme::orange, QStringLiteral("Réinitialiser le mot de passe"),
           &UserActions::reset);
    if (state_.canManage()) {
        action(QStringLiteral("edit"), QStringLiteral("editUser"), PosTableUi::editColor(), AppTranslations::tr(QStringLiteral("edit")),
               &UserActions::edit);
        action(QStringLiteral("delete"), QStringLiteral("deleteUser"), PosTableUi::deleteColor(),
               AppTranslations::tr(QStringLiteral("delete")), &UserActions::remove);
    }
    l->addLayout(head);
    if (state_.canManage()) {
        status_ = new SwitchButton(QStringLiteral("Statut du compte"), body_);
        status_->setObjectName(QStringLiteral("status"));
        status_->setChecked(user->status);
        // Connected after setChecked, so that showing the stored status does not itself ask for a
        // confirmation.
        connect(status_, &SwitchButton::toggled, this, &UserDetailPanel::askStatus);
        l->addWidget(status_);
    }
    auto* heading = HeadingKit::label(QStringLiteral("Liste des commandes de ") + user->nom, HeadingKit::heading(15), body_);
    heading->setObjectName(QStringLiteral("ordersHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    l->addWidget(heading);
    QPointer<UsersPageState> st(&state_);
    l->addWidget(ModulePageUi::modelList(state_.orders(), nullptr,
                                         [this, st](int row) {
                                             if (st) UserSheets::openOrder(window(), *st, toasts_, st->orderAt(row));
                                         }),
                 1);
}

// Runs after the switch has already moved, so active is the wanted status, not the stored one. The
// user is copied, so a selection changed behind the dialog does not alter who is updated.
void UserDetailPanel::askStatus(bool active) {
    const std::optional<Utilisateur> user = state_.selected();
    if (!user) return;
    QPointer<SwitchButton> sw(status_);
    QPointer<UsersPageState> st(&state_);
    MessageBox::ConfirmOptions options;
    // Not confirmed: the switch shows the stored status again.
    options.onCancel = [sw, active, this] {
        if (sw) {
            // Without the blocker, setting the switch back would emit toggled and ask again.
            // Switched on and then cancelled: active is true, so it returns to false.
            const QSignalBlocker quiet(sw);
            sw->setChecked(!active);
        }
        ModalOverlay::closeTop(QVariant(), window());
    };
    MessageBox::confirm(
        active ? QStringLiteral("Êtes-vous sûr de vouloir l'activer ?") : QStringLiteral("Êtes-vous sûr de vouloir désactiver ce compte ?"),
        [this, st, user = *user, active] {
            ModalOverlay::closeTop(QVariant(), window());
            // The wait dialog raised here is lowered once the service has answered, or by the
            // failure handler if the coroutine throws; a new way out must lower it too.
            MakeForm::waitWidget(true);
            runInBackground(
                [](QPointer<UsersPageState> s, ToastCenter& toasts, Utilisateur target, bool on) -> QCoro::Task<void> {
                    UsersService svc = s->service();
                    const UserOutcome out = co_await svc.setStatus(target, on);
                    MakeForm::waitWidget(false);
                    UserSheets::showOutcome(toasts, out);
                }(st, toasts_, user, active),
                [](std::exception_ptr) { MakeForm::waitWidget(false); });
        },
        AppTranslations::tr(active ? QStringLiteral("activate_account") : QStringLiteral("deactivate_account")), options,
        window());
}
