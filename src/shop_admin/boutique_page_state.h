#pragma once

#include "foundation/query_list_model.h"
#include "session/boutique.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BoutiqueAdminService;
class SessionUserSource;
class ShopSettingsService;
namespace platform {
class KeyValueStore;
}

// The shops page without its widgets: the enterprise's shops live in pages of 30, those the user
// may see, the table-or-cards choice, the favourite, the selected shop and what the pane beside
// the cards shows.
class BoutiquePageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;
    // One role holds what a card or row draws, so that a row reads its document once per paint.
    enum Role { CardRole = QueryListModel::FirstAreaRole };
    // CardRole's keys.
    struct Card {
        static inline const QString type = QStringLiteral("type");            // the label, or "—"
        static inline const QString typeColor = QStringLiteral("typeColor");  // QColor
        static inline const QString telephone = QStringLiteral("telephone");
        static inline const QString adresse = QStringLiteral("adresse");
        static inline const QString bank = QStringLiteral("bank");
        static inline const QString chips = QStringLiteral("chips");  // QStringList, the currency first
        static inline const QString devise = QStringLiteral("devise");
        static inline const QString logo = QStringLiteral("logo");
    };
    // Refusals as the page shows them, unchanged.
    static inline const QString notPermitted = QStringLiteral("Vous n'avez");
    static inline const QString deleteRefused = QStringLiteral("Vous n'avez pas la permission de supprimer une boutique.");

    BoutiquePageState(const SessionUserSource& session, platform::KeyValueStore& store, ShopSettingsService& settings,
                      BoutiqueAdminService& admin, QObject* parent = nullptr);
    ~BoutiquePageState() override;

    // None without a session user or enterprise: the page then shows its empty state.
    QueryListModel* shops() const { return shops_.get(); }
    std::optional<Boutique> shopAt(int row) const;
    // The query itself has no document; a list emptied by the visibility rule is not empty.
    bool showsEmptyState() const;

    bool isTableView() const { return table_; }
    // A phone always draws cards and leaves the stored choice alone.
    bool showTable(bool mobile) const { return table_ && !mobile; }
    void toggleView();

    // What the wizard and the deletion dialog write through.
    BoutiqueAdminService& admin() const { return admin_; }

    bool canAdd() const;
    bool canEdit() const;
    bool canDelete() const;
    // A user bound to a shop by a personal code is refused before any dialog, whatever his role.
    std::optional<QString> deleteRefusal() const;

    bool isFavorite(const QString& boutiqueId) const;
    // The favourite's star clears the favourite; another shop's takes its place.
    void toggleFavorite(const Boutique& shop);

    const std::optional<Boutique>& selected() const { return selected_; }
    bool isSelected(const QString& boutiqueId) const { return selected_ && selected_->id == boutiqueId; }
    void select(const Boutique& shop);

    enum class Pane { hub, hint, blank };
    Pane rightPane() const;

    static QVariant card(const Boutique& shop);
    static QStringList chips(const Boutique& shop);

signals:
    // The favourite, the selection or the view changed: the page redraws.
    void changed();
    // A shop was saved elsewhere: the hub beside the cards is built again.
    void shopChanged();

private:
    const SessionUserSource& session_;
    platform::KeyValueStore& store_;
    BoutiqueAdminService& admin_;
    ShopSettingsService& settings_;
    std::unique_ptr<QueryListModel> shops_;
    std::optional<Boutique> selected_;
    bool table_ = true;
};
