#include "catalogue/boutique_queries.h"

#include "foundation/record_fields.h"
#include "roles/default_role_permissions.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcShopQueries, "dorvik.catalogue.shop_queries")

const QString kBoutiqueId = QStringLiteral("boutique.id");
const QString kRole = QStringLiteral("role");
const QString kProFormat = QStringLiteral("pro_format");
const QString kDateCommande = QStringLiteral("date_commande");

docdb::Query inShop(const QString& collection, const QString& boutiqueId) {
    return docdb::Database::instance().collection(collection).whereEqualTo(kBoutiqueId, boutiqueId);
}
}  // namespace

namespace BoutiqueQueries {

QCoro::Task<std::vector<Boutique>> getList() {
    const docdb::QuerySnapshot snap = co_await Boutique::get().get();
    std::vector<Boutique> out;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        try {
            out.push_back(Boutique::fromJson(doc.id(), doc.data()));
        } catch (const records::RecordError& e) {
            qCWarning(lcShopQueries) << "skipped unreadable shop" << doc.id() << "field" << e.field();
        }
    }
    co_return out;
}

docdb::Query getUtilisateurs(const QString& boutiqueId) { return inShop(QStringLiteral("utilisateurs"), boutiqueId); }

docdb::Query getServeurs(const QString& boutiqueId) {
    return docdb::Database::instance()
        .collection(QStringLiteral("utilisateurs"))
        .whereEqualTo(kRole, RoleNames::serveur)
        .whereEqualTo(kBoutiqueId, boutiqueId);
}

docdb::Query getClients(const QString& boutiqueId) { return inShop(QStringLiteral("clients"), boutiqueId); }

QCoro::Task<std::vector<Section>> getSections(QString boutiqueId) {
    const docdb::QuerySnapshot snap = co_await inShop(QStringLiteral("sections"), boutiqueId).get();
    std::vector<Section> out;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        try {
            out.push_back(Section::fromJson(doc.id(), doc.data()));
        } catch (const records::RecordError& e) {
            qCWarning(lcShopQueries) << "skipped unreadable section" << doc.id() << "field" << e.field();
        }
    }
    co_return out;
}

docdb::Query getCommandes(const QString& boutiqueId, bool proFormat) {
    return inShop(QStringLiteral("commandes"), boutiqueId).whereEqualTo(kProFormat, proFormat).orderBy(kDateCommande, true);
}

}  // namespace BoutiqueQueries
