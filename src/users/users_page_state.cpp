/*
 * Holds what the users page shows and tells its widgets by signal when to read it again. Typed
 * text passes through the search term; a changed term replaces the whole user list, while record
 * changes inside the list also refresh the selected user. Selecting a user builds a second list
 * for his orders, which lives until another user is selected or the selection is forgotten. The
 * cell functions are static and turn one record and one role into a text or value, so both lists
 * format their rows without touching the state.
 */
#include "users/users_page_state.h"

#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/money_keypad.h"
#include "roles/permission_labels.h"
#include "roles/role_permission_service.h"

#include <QColor>

namespace {
const QString kDash = QStringLiteral("—");

// Blanks count as empty for the test, but other text comes back untrimmed.
QString orDash(const QString& s) { return s.trimmed().isEmpty() ? kDash : s; }

// A record that cannot be parsed gives none instead of throwing into the list model; its row then
// shows a dash and userAt returns none for it.
std::optional<Utilisateur> readUser(const docdb::DocumentSnapshot& doc) {
    try {
        return Utilisateur::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString commissionText(double v) { return QString::number(v, 'f', 1); }
}  // namespace

UsersPageState::UsersPageState(Boutique shop, Utilisateur manager, UsersSources sources, CountryDetector& country,
                               UsersService::Deps deps, QObject* parent)
    : QObject(parent), country_(country), service_(std::move(shop), std::move(manager), std::move(sources), std::move(deps)) {
    // This needs service_, which the initialisers have already built. The usersChanged emitted
    // here reaches nobody yet, so a page must read users() once by itself.
    rebuildUsers();
}

UsersPageState::~UsersPageState() = default;

// Whether commissions are shown is captured by value when the list is built, so the cell function
// needs no access to the state.
void UsersPageState::rebuildUsers() {
    const bool commission = showCommission();
    auto model = std::make_unique<QueryListModel>(
        service_.usersQuery(search_.term()),
        [commission](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
            const std::optional<Utilisateur> u = readUser(doc);
            if (!u) return role == Qt::DisplayRole ? QVariant(kDash) : QVariant();
            return userCell(*u, commission, role);
        },
        UsersService::kPageSize);
    // The detail follows the selected user's record as it changes.
    connect(model.get(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (!selected_) return;
        for (int r = from.row(); r <= to.row(); ++r) {
            // Rows are matched by id because the selected user may stand anywhere in the changed
            // range, or not be in it at all.
            if (users_->document(r).id() != selected_->id) continue;
            if (const auto u = userAt(r)) {
                // Only the user is replaced; his orders list stays, since it belongs to the same
                // id.
                selected_ = u;
                emit selectionChanged();
            }
        }
    });
    // This destroys the former model and its dataChanged connection, so a pointer taken from
    // users() earlier must be dropped when usersChanged arrives. The selection survives a new
    // search, but a user missing from the new list is no longer refreshed.
    users_ = std::move(model);
    emit usersChanged();
}

void UsersPageState::setSearchText(const QString& text) {
    if (search_.onText(text)) rebuildUsers();
}

std::optional<Utilisateur> UsersPageState::userAt(int row) const {
    if (row < 0 || row >= users_->rowCount()) return std::nullopt;
    return readUser(users_->document(row));
}

void UsersPageState::toggleViewMode() {
    mode_ = mode_ == ViewMode::Table ? ViewMode::Cards : ViewMode::Table;
    emit viewModeChanged();
}

void UsersPageState::select(const Utilisateur& user) {
    // Selecting the same id again refreshes the shown record and keeps the orders list with the
    // rows it has loaded; only another id builds a new one. The signal comes last, so a listener
    // finds the user and his orders already matching.
    const bool same = selected_ && selected_->id == user.id;
    selected_ = user;
    if (!same) {
        const QString currency = shop().devise;
        orders_ = std::make_unique<QueryListModel>(
            user.getCommandes(service_.sources().db),
            [currency, &clock = service_.sources().clock](const docdb::DocumentSnapshot& doc, int role) {
                return orderCell(Commande::fromJson(doc.id(), doc.data(), clock), currency, role);
            });
    }
    emit selectionChanged();
}

void UsersPageState::forget(const QString& userId) {
    // Forgetting somebody other than the selected user changes nothing and emits nothing.
    if (!selected_ || selected_->id != userId) return;
    selected_.reset();
    orders_.reset();
    emit selectionChanged();
}

// Needs a selection and a valid row of orders(): neither is checked here, unlike in userAt.
Commande UsersPageState::orderAt(int row) const {
    const docdb::DocumentSnapshot& doc = orders_->document(row);
    return Commande::fromJson(doc.id(), doc.data(), service_.sources().clock);
}

QCoro::Task<void> UsersPageState::loadRoles() {
    QPointer<UsersPageState> self(this);
    const Boutique s = shop();
    const docdb::Map entreprise = s.entreprise;
    const QString id = entreprise.value(QStringLiteral("id")).toString();
    // A local, not a temporary of the awaited call: the compiler mishandles those.
    std::optional<QString> entrepriseId;
    // An enterprise without an id passes none rather than an empty string.
    if (!id.isEmpty()) entrepriseId = id;
    co_await service_.sources().roles.initialize(entreprise, entrepriseId);
    // The page may have been closed during the wait, so no member may be touched before this test.
    // The shop and its enterprise were copied into locals for the same reason.
    if (!self) co_return;
    const bool root = service_.manager().role == RoleNames::root;
    const bool hospitality = s.isHospitality();
    roleNames_ = service_.sources().roles.getAssignableRoleNames(hospitality, root, root, hospitality);
    emit rolesChanged();
}

QString UsersPageState::activeText(bool active) { return active ? QStringLiteral("Actif") : QStringLiteral("Désactivé"); }

// A null role or telephone is read as empty and ends as a dash. A role not listed gives an invalid
// QVariant, which a view takes as no data.
QVariant UsersPageState::userCell(const Utilisateur& u, bool withCommission, int role) {
    const QString roleName = PermissionLabels::role(u.role.value_or(QString()));
    const QString phone = u.telephone.value_or(QString());
    switch (role) {
    case Qt::DisplayRole: return orDash(u.nom);
    case QueryListModel::SubtitleRole: {
        QStringList parts = {orDash(roleName), orDash(phone), QStringLiteral("ID ") + orDash(u.code)};
        if (withCommission) parts << QStringLiteral("Commission (%): ") + commissionText(u.commission);
        return parts.join(QStringLiteral(" · "));
    }
    case QueryListModel::BadgeRole: return activeText(u.status);
    case QueryListModel::BadgeColorRole: return u.status ? QColor(0x2E, 0x7D, 0x32) : QColor(0xE5, 0x39, 0x35);
    case RoleNameRole: return orDash(roleName);
    case PhoneRole: return orDash(phone);
    case CodeRole: return orDash(u.code);
    case ActiveRole: return u.status;
    case CommissionRole: return commissionText(u.commission);
    default: return {};
    }
}

QVariant UsersPageState::orderCell(const Commande& c, const QString& currency, int role) {
    const auto money = [&](qint64 v) { return Money::moneyFormat(docdb::Value(v), currency); };
    switch (role) {
    case Qt::DisplayRole: return QStringLiteral("Total: ") + money(c.montantTotal);
    case QueryListModel::SubtitleRole: {
        QStringList parts = {QStringLiteral("Payer: ") + money(c.montantPayer)};
        // A zero reduction is left out of the line, as a zero credit is left out of the trailing
        // text below.
        if (c.reduction >= 1) parts << QStringLiteral("Réduction: ") + money(c.reduction);
        parts << QStringLiteral("Date: ") + Dates::dateFormat(c.dateCommande.toString(Qt::ISODateWithMs));
        return parts.join(QStringLiteral(" · "));
    }
    case QueryListModel::TrailingRole:
        return c.credit >= 1 ? QVariant(QStringLiteral("Crédit: ") + money(c.credit)) : QVariant();
    default: return {};
    }
}

void CreditKeypad::press(int digit) {
    if (digit < 0 || digit > 9) return;
    // Past 15 digits no amount of any currency is meant; the stored reading would fail.
    if (typed_.size() >= 15) return;
    // The digits are kept as text, leading zeros included; pressing 0, 5, 0 leaves "050", and
    // MoneyKeypad turns it into an amount.
    typed_ += QChar(u'0' + digit);
}

QString CreditKeypad::preview() const { return MoneyKeypad::formatKeyPadPreview(typed_, currency_); }
