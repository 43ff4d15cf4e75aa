#pragma once

#include "foundation/query_list_model.h"
#include "users/users_service.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class CountryDetector;

// The users page without its widgets: the shop's user list and its search, the view mode,
// the selected user and his orders, the role names offered by the sheet.
class UsersPageState : public QObject {
    Q_OBJECT
public:
    enum class ViewMode { Table, Cards };
    // The table's own values of a user row, beside the card's title, subtitle and badge.
    enum UserRole {
        RoleNameRole = QueryListModel::FirstAreaRole,  // the role's display name
        PhoneRole,
        CodeRole,
        ActiveRole,      // bool
        CommissionRole,  // the commission as text
    };

    // country: the detection the phone fields of its sheets default to; it outlives the state.
    UsersPageState(Boutique shop, Utilisateur manager, UsersSources sources, CountryDetector& country,
                   UsersService::Deps deps = {}, QObject* parent = nullptr);
    ~UsersPageState() override;

    UsersService& service() { return service_; }
    CountryDetector& country() const { return country_; }
    const Boutique& shop() const { return service_.shop(); }
    bool canManage() const { return service_.canManage(); }
    bool showCommission() const { return shop().commission; }

    // The list of the current search; replaced (usersChanged) when the term changes.
    QueryListModel* users() const { return users_.get(); }
    const QString& term() const { return search_.term(); }
    void setSearchText(const QString& text);
    // The user of a row; none when the row's record cannot be read.
    std::optional<Utilisateur> userAt(int row) const;

    ViewMode viewMode() const { return mode_; }
    void toggleViewMode();

    const std::optional<Utilisateur>& selected() const { return selected_; }
    void select(const Utilisateur& user);
    // A deleted user leaves the detail.
    void forget(const QString& userId);
    // The selected user's orders; nullptr without a selection.
    QueryListModel* orders() const { return orders_.get(); }
    Commande orderAt(int row) const;

    // Fills the role names for the sheet from the enterprise's roles.
    QCoro::Task<void> loadRoles();
    const QStringList& roleNames() const { return roleNames_; }

    // The texts of a user row and of an order row.
    static QVariant userCell(const Utilisateur& user, bool withCommission, int role);
    static QVariant orderCell(const Commande& order, const QString& currency, int role);
    static QString activeText(bool active);

signals:
    void usersChanged();
    void viewModeChanged();
    void selectionChanged();
    void rolesChanged();

private:
    CountryDetector& country_;
    void rebuildUsers();

    UsersService service_;
    UserRecords::SearchTerm search_;
    ViewMode mode_ = ViewMode::Table;
    std::unique_ptr<QueryListModel> users_;
    std::optional<Utilisateur> selected_;
    std::unique_ptr<QueryListModel> orders_;
    QStringList roleNames_;
};

// The credit keypad: digits appended one by one, shown as an amount of the shop's currency.
class CreditKeypad {
public:
    explicit CreditKeypad(QString currency) : currency_(std::move(currency)) {}
    void press(int digit);
    void clear() { typed_.clear(); }
    const QString& typed() const { return typed_; }
    QString preview() const;

private:
    QString currency_;
    QString typed_;
};
