#pragma once

#include "session/boutique.h"
#include "session/utilisateur.h"
#include "stock_control/inventaire.h"
#include "stock_control/inventaire_form_submission.h"
#include "stock_control/stock_control_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QueryListModel;

// One shop's inventories page without widgets: the counts as a live paged list under the day
// range and the user filter (today's on opening), the table or card choice kept on the user, the
// selected count, and the typed count's save and a count's deletion with their toasts.
class InventairePageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    using DateRange = std::pair<QDateTime, QDateTime>;

    InventairePageState(StockControlSources sources, Boutique shop, QObject* parent = nullptr);
    ~InventairePageState() override;

    const Boutique& shop() const { return shop_; }
    const StockControlSources& sources() const { return sources_; }
    // The readable counts only: a stored document that is not one is logged and left out.
    QueryListModel* list() const { return list_; }
    std::optional<Inventaire> inventaireAt(int row) const;
    // Renewed each time the list must read again from its first page.
    const QString& listKey() const { return listKey_; }

    bool canCount() const;
    bool canDelete() const;

    // Cards always on a phone; the choice stays as stored for the next wide window.
    bool showTable(bool phone) const { return tableView_ && !phone; }
    bool tableView() const { return tableView_; }
    // Flips the layout, renews the list and keeps the choice on the user ("viewTypeInventaire").
    void toggleView();

    // ---- Filters ----
    const std::optional<DateRange>& dateRange() const { return range_; }
    void setDateRange(std::optional<DateRange> range);
    // The single day days after the range's start (today when none), 00:00:00 to 23:59:59.
    void updateDateRange(int days);
    const std::optional<QString>& userId() const { return userId_; }
    const QString& userText() const { return userText_; }
    void chooseUser(const Utilisateur& user);
    void clearUser();
    // No date, no user: the whole history, newest first, from a new list key.
    void refresh();
    // After a committed scan: the same filters from the first page.
    void renewListKey();
    // "inventory_history", then the range when one is set.
    QString heading() const;

    // The shop's users whose name holds the text in any case, in list order; none for a text
    // that matches nobody.
    std::vector<Utilisateur> userSuggestions(const QString& text) const;
    const std::vector<Utilisateur>& users() const { return users_; }
    // Once: the shop's users, and the signed-in user at the end when no shop binds him. A
    // failure, or no user, leaves the list as it was.
    QCoro::Task<void> loadUsers();

    // ---- Selection ----
    const std::optional<Inventaire>& selected() const { return selected_; }
    // A large count is shown with its first lines, then again with all of them once read.
    void select(const Inventaire& inventaire);
    void clearSelection();

    // ---- Save and deletion ----
    bool saving() const { return saving_; }
    // A typed count with its corrections; a second call while one runs does nothing (false).
    // A failure is the toast "Erreur lors de l'enregistrement: " and its reason.
    QCoro::Task<bool> saveInventaire(InventaireFormSubmission submission);
    // Reverses and deletes a count, then clears the selection; the toasts say how it went.
    QCoro::Task<bool> deleteInventaire(Inventaire inventaire);

    docdb::Query query() const;

signals:
    void changed();
    void selectionChanged();
    void usersLoaded();
    void savingChanged(bool saving);
    // Texts already translated or fixed.
    void toast(bool success, const QString& message, const QString& title);

private:
    void requery();
    // A large count's further lines, then the selection again with all of them.
    QCoro::Task<void> readAllLines(Inventaire inventaire);

    StockControlSources sources_;
    Boutique shop_;
    QueryListModel* list_ = nullptr;
    QString listKey_;
    bool tableView_ = true;
    std::optional<DateRange> range_;
    std::optional<QString> userId_;
    QString userText_;
    std::vector<Utilisateur> users_;
    std::optional<Inventaire> selected_;
    bool saving_ = false;
};
