/*
 * Feeds the customer display from the till's events. Each path loads the settings and builds a
 * snapshot; except for the welcome, it also derives the remote map, which must happen before the
 * live state takes the snapshot by move. The local display is updated first and the remote write
 * follows as a background task, so a slow or failing network holds up neither the till nor the
 * local view. An unforced idle may be refused while a thank-you shows, and a timer later forces
 * the idle view.
 */
#include "customer_display/customer_display_service.h"

#include "catalogue/produit.h"
#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_remote_state.h"
#include "customer_display/customer_display_settings.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/panier_keys.h"
#include "platform/key_value_store.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcFeed, "dorvik.customer_display.feed")

void quietly(const char* what, const std::function<void()>& step) {
    // Catches what is thrown while the step itself runs. A failure inside a started task goes to
    // the handler handed to runInBackground.
    try {
        step();
    } catch (const std::exception& e) {
        qCWarning(lcFeed) << what << "not shown:" << e.what();
    } catch (...) {
        qCWarning(lcFeed) << what << "not shown";
    }
}
}  // namespace

CustomerDisplayService::CustomerDisplayService(platform::DorvikSharedStorage storage, std::shared_ptr<CustomerDisplayLive> live,
                                               platform::KeyValueStore& store, platform::Clock& clock,
                                               std::shared_ptr<CustomerDisplaySession> session)
    : storage_(std::move(storage)), live_(std::move(live)), store_(store), clock_(clock), session_(std::move(session)) {}

// Defined here because the header only forward-declares Timer, which backToIdle_ must be able to
// delete.
CustomerDisplayService::~CustomerDisplayService() = default;

qint64 CustomerDisplayService::unitPrice(const docdb::Map& produit, qint64 quantite, bool wholesale) {
    const docdb::Value id = produit.value(ProduitKeys::id);
    // The id is not converted: a number such as 12 throws just as a missing id does.
    if (!id.isString()) throw records::RecordError(records::ErrorKeys::invalidField, ProduitKeys::id);
    const Produit p = Produit::fromJson(id.toString(), produit);
    const bool reachesThreshold = p.seuilGros && quantite >= *p.seuilGros;
    // With a sale price of 500, a wholesale price of 400 and a threshold of 10, a quantity of 9
    // costs 500 a unit and 10 costs 400; with the switch on, 1 already costs 400. A quantity below
    // 1 or a product without a wholesale price keeps the sale price, whatever the switch says.
    if (quantite >= 1 && p.prixGros && (wholesale || reachesThreshold)) return *p.prixGros;
    return p.prixVente;
}

CustomerDisplayLine CustomerDisplayService::displayLine(const Panier& line, bool wholesale) {
    CustomerDisplayLine l;
    l.prixUnitaire = unitPrice(line.produit, line.quantite, wholesale);
    l.nom = records::textForm(line.produit.value(ProduitKeys::nom)).value_or(QString());
    l.quantite = line.quantite;
    // At 400 a unit and a quantity of 10 the line shows 4000. The cart's discount is not spread
    // over the lines; it travels apart, as remise.
    l.totalLigne = l.prixUnitaire * line.quantite;
    // The note lives in the line's product map, under a cart key.
    l.note = records::textForm(line.produit.value(PanierKeys::note));
    return l;
}

// Only the two known languages pass; a missing, unknown or unreadable setting gives French, so a
// store failure does not stop the display.
QString CustomerDisplayService::locale() const {
    try {
        const QString stored = records::textForm(store_.read(LocalKeys::locale)).value_or(QString());
        if (stored == CustomerDisplayLocales::en || stored == CustomerDisplayLocales::fr) return stored;
    } catch (const std::exception&) {
    }
    return CustomerDisplayLocales::fr;
}

CustomerDisplaySnapshot CustomerDisplayService::snapshot(const Boutique& shop, const QString& mode,
                                                         const CustomerDisplaySettings& settings) const {
    CustomerDisplaySnapshot s;
    s.mode = mode;
    s.boutiqueNom = shop.nom;
    const QString logo = records::textForm(shop.logo).value_or(QString());
    // An empty logo leaves the field unset, whereas the remote maps write it as empty text.
    if (!logo.isEmpty()) s.boutiqueLogo = logo;
    s.devise = shop.devise;
    s.showPrices = settings.showPrices;
    s.welcomeMessage = settings.welcomeMessage;
    s.locale = locale();
    s.updatedAt = clock_.nowMs();
    return s;
}

// Static, with the session shared and the shop and state held by value, because the task can
// outlive the service that started it.
QCoro::Task<void> CustomerDisplayService::writeRemote(std::shared_ptr<CustomerDisplaySession> session, Boutique shop,
                                                      docdb::Map state) {
    // The order matters: ensureSession stores the code and session id that writeState looks up,
    // and it also publishes a default idle state that writeState then replaces.
    co_await session->ensureSession(shop);
    co_await session->writeState(std::move(state));
}

void CustomerDisplayService::publishCart(const Boutique& shop, bool wholesale, const QList<Panier>& lines, qint64 remise,
                                         qint64 total) {
    quietly("cart", [&] {
        runInBackground(syncCart(shop, wholesale, lines, remise, total), logBackgroundFailure(QStringLiteral("customer display cart")));
    });
}

QCoro::Task<void> CustomerDisplayService::syncCart(Boutique shop, bool wholesale, QList<Panier> lines, qint64 remise,
                                                   qint64 total) {
    // An emptied cart asks for idle without force, so clearing the cart after a sale does not cut
    // the thank-you short.
    if (lines.isEmpty()) {
        co_await showIdleAsync(std::move(shop), false);
        co_return;
    }
    // Every line is priced before anything is shown: one bad line leaves the display as it was.
    CustomerDisplaySnapshot s = snapshot(shop, CustomerDisplayModes::cart, CustomerDisplaySettings::load(storage_));
    docdb::Array maps;
    maps.reserve(size_t(lines.size()));
    for (const Panier& line : lines) {
        s.items.push_back(displayLine(line, wholesale));
        // The remote map is made from the priced display line, so both displays show the same
        // figures.
        maps.push_back(s.items.back().toJson());
    }
    s.total = total;
    s.remise = remise;
    docdb::Map state = CustomerDisplayRemoteState::cart(shop, s, maps);
    live_->apply(std::move(s));
    // Nothing of this object is touched past here: it may be gone when the remote step resumes.
    co_await writeRemote(session_, std::move(shop), std::move(state));
}

QCoro::Task<void> CustomerDisplayService::showIdleAsync(Boutique shop, bool force) {
    CustomerDisplaySnapshot s = snapshot(shop, CustomerDisplayModes::idle, CustomerDisplaySettings::load(storage_));
    docdb::Map state = CustomerDisplayRemoteState::idle(shop, s);
    // The remote step is skipped too, so paired displays are not sent an idle state that the local
    // one refused.
    if (!live_->apply(std::move(s), force)) co_return;  // a thank-you still shows
    co_await writeRemote(session_, std::move(shop), std::move(state));
}

void CustomerDisplayService::showIdle(const Boutique& shop) {
    quietly("idle", [&] { runInBackground(showIdleAsync(shop, true), logBackgroundFailure(QStringLiteral("customer display idle"))); });
}

void CustomerDisplayService::showThankYou(const Boutique& shop, qint64 montantTotal, const QString& numeroCommande) {
    quietly("thank-you", [&] {
        const CustomerDisplaySettings settings = CustomerDisplaySettings::load(storage_);
        CustomerDisplaySnapshot s = snapshot(shop, CustomerDisplayModes::thankYou, settings);
        s.numeroCommande = numeroCommande;
        s.montantTotal = montantTotal;
        docdb::Map state = CustomerDisplayRemoteState::thankYou(shop, s);
        // The live state gets the same duration as the timer below, whose idle is forced and so
        // does not depend on which of the two runs out first.
        live_->apply(std::move(s), false, settings.thankYouMs());
        // Started whatever the remote step gives, so that a failed remote write never leaves the
        // thank-you on the display until the next cart.
        backToIdle_ = clock_.singleShot(int(settings.thankYouMs()), [this, shop] { showIdle(shop); });
        runInBackground(writeRemote(session_, shop, std::move(state)), logBackgroundFailure(QStringLiteral("customer display thank-you")));
    });
}

void CustomerDisplayService::ensureWelcome(const Boutique& shop) {
    quietly("welcome", [&] {
        const CustomerDisplaySnapshot& now = live_->current();
        // A shop name means that a snapshot was already shown, so the welcome fills only a blank
        // display and does not overwrite later content.
        if (now.mode == CustomerDisplayModes::cart || now.mode == CustomerDisplayModes::thankYou || !now.boutiqueNom.isEmpty())
            return;
        // Local only: opening a display creates no remote session.
        live_->apply(snapshot(shop, CustomerDisplayModes::idle, CustomerDisplaySettings::load(storage_)));
    });
}
