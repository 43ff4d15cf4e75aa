#pragma once

#include "docdb/database.h"
#include "foundation/query_list_model.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/immo_sale_order_client_rewriter.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace platform {
class KeyValueStore;
}

// The actor list's state: the live list of the shop's owners, tenants and managers (a search
// text, in small letters, takes the place of the kind filter until it is emptied), the cards or
// table kept under "viewTypeImmoActeurs", the rights of each control, and the deletion, the
// personal-data export and the anonymisation.
class ImmoActeursState : public QObject {
    Q_OBJECT
public:
    // What a row gives besides its name (Qt::DisplayRole) and kind label (BadgeRole).
    enum Role {
        TelephoneRole = QueryListModel::FirstAreaRole,
        EmailRole,
        AdresseRole,
        TypeRole,  // the TypeActeur as an int
    };

    ImmoActeursState(ImmoSources sources, platform::KeyValueStore& store, Boutique shop, QObject* parent = nullptr);
    ~ImmoActeursState() override;

    const Boutique& shop() const { return shop_; }
    const ImmoSources& sources() const { return s_; }
    QString search() const { return search_; }
    std::optional<TypeActeur> kind() const { return kind_; }
    void setSearch(const QString& text);
    void setKind(std::optional<TypeActeur> kind);
    // With a search text, the shop's actors holding it among their search terms, unordered;
    // else the shop's actors of the kind chosen, newest first.
    docdb::Query query() const;
    QueryListModel* list() const { return list_; }
    std::optional<ActeurImmobilier> acteurAt(int row) const;

    // The stored choice; a phone always shows cards and leaves the choice as it was.
    bool tableMode() const { return table_; }
    bool tableShown(bool mobile) const { return table_ && !mobile; }
    void setTableMode(bool table);

    bool canModify() const { return can_.canModifyActeurs(); }
    bool canDelete() const { return can_.canDeleteActeurs(); }
    // Export and anonymisation: tenants only, for those who may modify actors.
    bool showsPersonalData(const ActeurImmobilier& a) const { return a.type == TypeActeur::locataire && canModify(); }

    static QString deleteTitle();
    static QString deleteMessage(const ActeurImmobilier& a);
    static QString deletedMessage();

    // Each answers the failure's text, empty once done.
    QString remove(const ActeurImmobilier& a);
    struct Export {
        QByteArray json;
        QString fileName;
        QString error;
    };
    // The person's data as readable JSON (two spaces a level) under "donnees_locataire_<id>.json".
    QCoro::Task<Export> exportData(ActeurImmobilier a);
    QCoro::Task<QString> anonymize(ActeurImmobilier a);

    // Compact JSON laid out two spaces a level, its strings untouched.
    static QByteArray indented(const QByteArray& compact);
    static QVariant format(const docdb::DocumentSnapshot& doc, int role);

signals:
    void queryChanged();
    void tableModeChanged(bool table);

private:
    void requery();

    ImmoSources s_;
    platform::KeyValueStore& store_;
    Boutique shop_;
    ImmoPermissions can_;
    ImmoSnapshotLocataireCopiesSync copies_;
    ImmoSaleOrderClientRewriter orders_;
    QString search_;
    std::optional<TypeActeur> kind_;
    bool table_ = false;
    QueryListModel* list_;
};
