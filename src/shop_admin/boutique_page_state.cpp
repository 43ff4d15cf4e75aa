/*
 * Holds what the shops page shows: it builds a paged query for the session user's enterprise and
 * feeds each document through shopOf and card() to a list model. The query and the visibility test
 * are fixed by the user present at construction, while the permission checks ask the session again
 * on each call. A shop saved through the settings service arrives by its shopChanged signal and
 * refreshes the selected copy. The view choice and the favourite live in the key-value store.
 */
#include "shop_admin/boutique_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/percent_text.h"
#include "foundation/view_mode_store.h"
#include "platform/key_value_store.h"
#include "sale/paiement_page_rules.h"
#include "session/local_session.h"
#include "session/session_services.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "shop_admin/boutique_admin_service.h"
#include "shop_admin/boutique_list_rules.h"
#include "shop_admin/shop_settings_service.h"

#include <QColor>
#include <QVariantMap>

namespace {

std::optional<Boutique> shopOf(const docdb::DocumentSnapshot& doc) {
    try {
        return Boutique::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        return std::nullopt;  // a damaged document takes no row rather than ending the list
    }
}

// A rate stored as a number or as its text, as the rate sheet reads it.
double rateOf(const docdb::Value& v) {
    // A value parseTaux cannot read counts as 0, which chips() treats as no rate.
    const auto rate = Money::parseTaux(v);
    return rate ? rate->toDouble() : 0.0;
}
}  // namespace

BoutiquePageState::BoutiquePageState(const SessionUserSource& session, platform::KeyValueStore& store,
                                     ShopSettingsService& settings, BoutiqueAdminService& admin, QObject* parent)
    : QObject(parent), session_(session), store_(store), admin_(admin), settings_(settings) {
    table_ = ViewModeStore::isTable(store_, LocalKeys::viewTypeBoutique, true);
    const std::optional<Utilisateur> user = session_.user();
    std::optional<docdb::Query> query;
    try {
        if (user) query = Boutique::paginate(settings.sessionServices().db, *user);
    } catch (const std::exception&) {
        // No enterprise: no shop to list.
    }
    if (query) {
        // Copied because the visibility test below keeps it after this constructor has returned.
        const Utilisateur viewer = *user;
        shops_ = std::make_unique<QueryListModel>(
            *query,
            [](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
                // Other roles are turned away before the document is parsed, as views ask for many
                // roles per cell.
                if (role != Qt::DisplayRole && role != CardRole && role != QueryListModel::IdRole) return {};
                const auto shop = shopOf(doc);
                if (!shop) return {};
                if (role == QueryListModel::IdRole) return shop->id;
                return role == Qt::DisplayRole ? QVariant(shop->nom) : card(*shop);
            },
            kPageSize);
        shops_->setLocalTest([viewer](const docdb::DocumentSnapshot& doc) {
            // A document that cannot be parsed is hidden here, so it does not show as a blank row.
            return shopOf(doc) && BoutiqueListRules::visibleForUser(viewer, doc.id());
        });
    }
    connect(&settings_, &ShopSettingsService::shopChanged, this, [this](const Boutique& shop) {
        // Only the selected shop's copy is replaced, but shopChanged() goes out for a save of any
        // shop.
        if (selected_ && selected_->id == shop.id) selected_ = shop;
        emit shopChanged();
    });
}

BoutiquePageState::~BoutiquePageState() = default;

std::optional<Boutique> BoutiquePageState::shopAt(int row) const {
    if (!shops_ || row < 0 || row >= shops_->rowCount()) return std::nullopt;
    return shopOf(shops_->document(row));
}

bool BoutiquePageState::showsEmptyState() const {
    if (!shops_) return true;
    // Until the model is loaded neither part holds, so the empty state does not flash before the
    // shops arrive. heldCount() rather than rowCount() keeps rows hidden by the local test from
    // looking like an empty enterprise.
    return shops_->status() == QueryListModel::Status::failed || (shops_->isLoaded() && shops_->heldCount() == 0);
}

void BoutiquePageState::toggleView() {
    table_ = !table_;
    ViewModeStore::write(store_, LocalKeys::viewTypeBoutique, table_);
    emit changed();
}

bool BoutiquePageState::canAdd() const {
    const auto user = session_.user();
    return user && user->can(UserAction::ajouterModifierPointDeVente, session_.roles());
}

bool BoutiquePageState::canEdit() const { return canAdd(); }

bool BoutiquePageState::canDelete() const {
    const auto user = session_.user();
    return user && user->can(UserAction::supprimerPointDeVente, session_.roles());
}

std::optional<QString> BoutiquePageState::deleteRefusal() const {
    const auto user = session_.user();
    // Without a session user the deletion is refused too. This is apart from canDelete(), which
    // looks at the user's right only.
    if (!user || user->isShopBound()) return deleteRefused;
    return std::nullopt;
}

bool BoutiquePageState::isFavorite(const QString& boutiqueId) const {
    const auto favourite = LocalSession::getFavorisStore(store_);
    return favourite && favourite->id == boutiqueId;
}

void BoutiquePageState::toggleFavorite(const Boutique& shop) {
    LocalSession::setFavorisStore(store_, shop, !isFavorite(shop.id));
    emit changed();
}

void BoutiquePageState::select(const Boutique& shop) {
    // Kept as a copy, so the pane does not depend on the row staying in the list; the
    // constructor's connection renews it after a save.
    selected_ = shop;
    LocalSession::listenStoreUpdate(settings_.sessionServices(), shop);
    emit changed();
}

BoutiquePageState::Pane BoutiquePageState::rightPane() const {
    if (selected_) return Pane::hub;
    return shops_ && shops_->heldCount() > 0 ? Pane::hint : Pane::blank;
}

QStringList BoutiquePageState::chips(const Boutique& shop) {
    QStringList out;
    const QString devise = shop.devise.trimmed();
    if (!devise.isEmpty()) out << devise;
    const QString vat = BoutiqueListRules::vatChip(shop.tva);
    if (!vat.isEmpty()) out << AppTranslations::tr(QStringLiteral("vat")) + QLatin1Char(' ') + Money::formatPercent(PaiementPageRules::tauxPercent(shop.tva), 2);
    const double us = rateOf(shop.tauxUs), euro = rateOf(shop.tauxEuro);
    if (us > 0) out << QStringLiteral("USD ") + Money::formatTaux(us) + QLatin1Char(' ') + devise;
    if (euro > 0) out << QStringLiteral("EUR ") + Money::formatTaux(euro) + QLatin1Char(' ') + devise;
    return out;
}

QVariant BoutiquePageState::card(const Boutique& shop) {
    QVariantMap m;
    const QString type = shop.typeActivite.value_or(QString()).trimmed();
    m.insert(Card::type, type.isEmpty() ? QStringLiteral("—") : BoutiqueTypes::shownLabel(type));
    // fromRgba keeps the alpha byte of 0xAARRGGBB, which QColor's constructor from a QRgb ignores.
    m.insert(Card::typeColor, QColor::fromRgba(BoutiqueListRules::typeColor(shop.typeActivite)));
    m.insert(Card::telephone, shop.telephone.value_or(QString()).trimmed());
    m.insert(Card::adresse, shop.adresse.value_or(QString()).trimmed());
    m.insert(Card::bank, BoutiqueListRules::bankLine(shop));
    m.insert(Card::chips, chips(shop));
    m.insert(Card::devise, shop.devise.trimmed());
    // A logo stored as anything but text is passed on as empty.
    m.insert(Card::logo, shop.logo.isString() ? shop.logo.toString() : QString());
    return m;
}
