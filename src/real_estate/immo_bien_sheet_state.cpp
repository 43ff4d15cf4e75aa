/*
 * Turns one property, and its building if it has one, into the texts a sheet shows, and lets the
 * user change the tenant. The texts are computed from bien_ at each call, so they must be read
 * again after changed is emitted. loadLocataires fills the tenant list, and the drop-down's
 * entries are positions in it: entry 0 means no tenant and entry n stands for locataires_[n - 1].
 * tenantChoices, currentTenantChoice and assignerLocataire share that numbering. assignerLocataire
 * writes the choice, then replaces bien_ with the document read back.
 */
#include "real_estate/immo_bien_sheet_state.h"

#include "real_estate/immo_shown_label.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immo_fields.h"
#include "real_estate/immo_permissions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImmoBienSheet, "dorvik.real_estate.bien_sheet")

namespace {
namespace IbsK = BienImmobilierKeys;

QString ibsErrorText(const std::exception& e) {
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e)) {
        // A known translation key decides the text; the raw detail is used only when the key is
        // the generic unknown one.
        if (d->translationKey() != dorvik::kUnknownErrorKey || d->detail().isEmpty()) return AppTranslations::tr(d->translationKey());
        return d->detail();
    }
    return QString::fromUtf8(e.what());
}

// Rounds to whole square metres: 45.7 gives "46 m²".
QString ibsArea(double superficie) { return QString::number(superficie, 'f', 0) + QStringLiteral(" m²"); }

// A value of another kind reads as empty instead of being converted, so odd data in a tenant's
// copy cannot reach the screen as text.
QString ibsMapText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isString() ? v.toString() : QString();
}
}  // namespace

ImmoBienSheetState::ImmoBienSheetState(ImmoSources sources, Boutique shop, BienImmobilier bien, std::optional<BienImmobilier> immeuble,
                                       QObject* parent)
    : QObject(parent), sources_(sources), shop_(std::move(shop)), bien_(std::move(bien)), immeuble_(std::move(immeuble)) {}

QString ImmoBienSheetState::statutLabel() const { return ImmoShownLabel::of(bien_.statutLabel()); }

QString ImmoBienSheetState::detailLine() const {
    if (immeuble_) {
        QString line = immeuble_->nom;
        // Tests whether a floor is set, not its value, so floor 0 is shown.
        if (bien_.etage)
            line += QStringLiteral(" · ") + AppTranslations::trParams(QStringLiteral("immo_floor_n"), {{QStringLiteral("n"), QString::number(*bien_.etage)}});
        return line;
    }
    const QString adresse = bien_.adresseComplete();
    return adresse.isEmpty() ? ImmoShownLabel::of(bien_.typeLabel()) : adresse;
}

// Gives three figures in every case. The third is the area when it is above 0, otherwise the room
// count: 80 gives "80 m²", no area with 3 rooms gives "3", and neither gives "—".
QList<ImmoBienSheetState::Figure> ImmoBienSheetState::figures() const {
    QList<Figure> out{
        {AppTranslations::tr(QStringLiteral("immo_rent_month")), Money::moneyFormat(docdb::Value(bien_.loyerBase), shop_.devise), QStringLiteral("payments"), Accent::brand},
        {ImmoShownLabel::of(QStringLiteral("Charges")), Money::moneyFormat(docdb::Value(bien_.chargesBase), shop_.devise), QStringLiteral("receipt_long"), Accent::blue},
    };
    if (bien_.superficie > 0)
        out.push_back({AppTranslations::tr(QStringLiteral("immo_area")), ibsArea(bien_.superficie), QStringLiteral("view_module"), Accent::amber});
    else
        out.push_back({AppTranslations::tr(QStringLiteral("immo_rooms")), bien_.nombrePieces < 1 ? QStringLiteral("—") : QString::number(bien_.nombrePieces),
                       QStringLiteral("dashboard"), Accent::amber});
    return out;
}

// Type, use and status are always present, and the other rows appear only when they have something
// to say. Rooms are listed here even when the third figure shows the area.
QList<ImmoBienSheetState::InfoItem> ImmoBienSheetState::infoItems() const {
    QList<InfoItem> out{
        {AppTranslations::tr(QStringLiteral("type")), ImmoShownLabel::of(bien_.typeLabel()), QStringLiteral("category")},
        {AppTranslations::tr(QStringLiteral("immo_affectation")), ImmoShownLabel::of(bien_.affectationLabel()), QStringLiteral("storefront")},
        {AppTranslations::tr(QStringLiteral("status")), statutLabel(), QStringLiteral("info"), Accent::statut},
    };
    // This local name hides QObject::tr, so the short calls below look their keys up in
    // AppTranslations.
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    if (bien_.etage) out.push_back({tr("immo_floor"), QString::number(*bien_.etage), QStringLiteral("layers")});
    if (bien_.nombrePieces > 0) out.push_back({tr("immo_rooms"), QString::number(bien_.nombrePieces), QStringLiteral("dashboard")});
    if (bien_.superficie > 0) out.push_back({tr("immo_area"), ibsArea(bien_.superficie), QStringLiteral("view_module")});
    if (bien_.numeroEau && !bien_.numeroEau->isEmpty())
        out.push_back({tr("immo_water_meter_short"), *bien_.numeroEau, QStringLiteral("local_laundry_service")});
    if (bien_.numeroElectricite && !bien_.numeroElectricite->isEmpty())
        out.push_back({tr("immo_power_meter_short"), *bien_.numeroElectricite, QStringLiteral("cable")});
    return out;
}

QString ImmoBienSheetState::description() const { return bien_.description.value_or(QString()).trimmed(); }

// A unit gives nothing here because detailLine already places it by its building and floor.
QString ImmoBienSheetState::localisation() const { return immeuble_ ? QString() : bien_.adresseComplete(); }

// Reads the copy stored inside the property, not the loaded list, so the tenant shows before
// loadLocataires has run and for users who may not load it.
std::optional<ImmoBienSheetState::Tenant> ImmoBienSheetState::tenant() const {
    if (!bien_.locataireActuel) return std::nullopt;
    const docdb::Map& m = *bien_.locataireActuel;
    namespace AK = ActeurImmobilierKeys;
    // The trim removes the joining space when only one of the two names is present. With neither,
    // the result is empty and no tenant is shown.
    const QString name = (ibsMapText(m, AK::prenom) + QLatin1Char(' ') + ibsMapText(m, AK::nom)).trimmed();
    if (name.isEmpty()) return std::nullopt;
    return Tenant{name, name.left(1).toUpper(), ibsMapText(m, AK::telephone), ibsMapText(m, AK::email)};
}

bool ImmoBienSheetState::canModifyBiens() const { return ImmoPermissions(sources_.session).canModifyBiens(); }

bool ImmoBienSheetState::canModifyContrats() const { return ImmoPermissions(sources_.session).canModifyContrats(); }

QCoro::Task<void> ImmoBienSheetState::loadLocataires() {
    // Only a running load or a missing right stops the call. After a success or a failure, calling
    // again reads the tenants afresh.
    if (!canModifyBiens() || load_ == TenantsLoad::loading) co_return;
    // Set before the co_await, so that a second call made during the read sees it and leaves.
    load_ = TenantsLoad::loading;
    tenantsError_.clear();
    emit tenantsChanged();
    try {
        auto reading = getQueryOfflineSafe(sources_.guard, ActeurImmobilier::getByBoutique(sources_.db, shop_, TypeActeur::locataire));
        const docdb::QuerySnapshot snap = co_await reading;
        // Filled apart and moved in only once every document has been read, so an error halfway
        // leaves the previous list whole.
        std::vector<ActeurImmobilier> read;
        const QDateTime now = sources_.clock.now();
        for (const docdb::DocumentSnapshot& doc : snap.docs()) read.push_back(ActeurImmobilier::fromJson(doc.id(), doc.data(), now));
        locataires_ = std::move(read);
        load_ = TenantsLoad::loaded;
    } catch (const std::exception& e) {
        qCWarning(lcImmoBienSheet) << "tenants not read:" << e.what();
        tenantsError_ = ibsErrorText(e);
        load_ = TenantsLoad::failed;
    }
    // Sent for success and failure alike; listeners tell them apart by tenantsLoad.
    emit tenantsChanged();
}

// The order must stay that of locataires_, because assignerLocataire turns the chosen position
// back into a tenant.
QStringList ImmoBienSheetState::tenantChoices() const {
    QStringList out{aucunLocataire()};
    for (const ActeurImmobilier& a : locataires_) out << a.nomComplet();
    return out;
}

// The tenant at index 2 is entry 3, since entry 0 is taken by "none". While the list is still
// empty, a property with an identified tenant gives -1.
int ImmoBienSheetState::currentTenantChoice() const {
    const QString id = bien_.locataireActuel ? ImmoFields::idOf(*bien_.locataireActuel) : QString();
    if (id.isEmpty()) return 0;
    for (size_t i = 0; i < locataires_.size(); ++i)
        if (locataires_[i].id == id) return int(i) + 1;
    return -1;
}

QCoro::Task<ImmoBienSheetState::Outcome> ImmoBienSheetState::assignerLocataire(int choice) {
    const QString erreur = AppTranslations::tr(QStringLiteral("error"));
    // With 3 tenants the entries 0 to 3 are accepted. The check also keeps the index below within
    // the list, and any entry but 0 fails before the tenants are loaded.
    if (choice < 0 || choice > int(locataires_.size()))
        co_return Outcome{Outcome::Kind::failed, AppTranslations::tr(QStringLiteral("immo_tenant_unknown")), erreur};
    docdb::Map update;
    if (choice == 0) {
        // Removes the key from the document instead of storing a null. The status goes in the same
        // update, so tenant and status change together.
        update.insert(IbsK::locataireActuel, docdb::FieldValue::deleteField());
        update.insert(IbsK::statut, BienLabels::statut(StatutBien::vacant));
    } else {
        const ActeurImmobilier& chosen = locataires_[size_t(choice - 1)];
        docdb::Map copy = chosen.toJson();
        // The id is added to the copy because currentTenantChoice finds the tenant by it.
        copy.insert(ActeurImmobilierKeys::id, chosen.id);
        update.insert(IbsK::locataireActuel, copy);
        update.insert(IbsK::statut, BienLabels::statut(StatutBien::occupe));
    }
    try {
        bien_.update(sources_, update);
        // The update map may hold a delete marker, which is not a property value, so the sheet
        // takes its new state from the document and not from the map.
        auto reading = getDocOfflineSafe(sources_.guard, sources_.db.collection(IbsK::collection).doc(bien_.id));
        const docdb::DocumentSnapshot doc = co_await reading;
        // The property has been deleted meanwhile: bien_ is not replaced and changed is not sent.
        if (!doc.exists()) co_return Outcome{Outcome::Kind::gone, QString(), QString()};
        bien_ = BienImmobilier::fromJson(doc.id(), doc.data(), sources_.clock.now());
        // Comes after the replacement, so listeners that read the texts at once get the new tenant
        // and status.
        emit changed();
        co_return Outcome{Outcome::Kind::updated, AppTranslations::tr(QStringLiteral("immo_tenant_updated")), AppTranslations::tr(QStringLiteral("success"))};
    } catch (const std::exception& e) {
        qCWarning(lcImmoBienSheet) << "tenant not set:" << e.what();
        co_return Outcome{Outcome::Kind::failed, ibsErrorText(e), erreur};
    }
}
