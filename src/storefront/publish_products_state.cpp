/*
 * Holds the publishing page without widgets: it loads the shop's products as entries, filters
 * them, applies bulk edits and saves what changed. Rows passed around here are positions in
 * entries_, not positions in the filtered list. Edits stay in memory until save or
 * saveSingleEntry, which both go through saveEntries and then writeEntries. Listeners get
 * entriesReset when the list or several entries changed, entryUpdated for one entry, and changed
 * after either. Loading and writing are coroutines, so the object may be gone when they resume.
 */
#include "storefront/publish_products_state.h"

#include "catalogue/produit.h"
#include "catalogue/produit_bulk_writer.h"
#include "catalogue/produit_keys.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/error_texts.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "roles/user_action.h"
#include "session/session_user_source.h"

#include <QPointer>

#include <algorithm>

namespace {
namespace PpK = ProduitKeys;

// These texts are what the key-value store holds. With another text here, a grid choice stored
// earlier would read as list.
const QString& publishGridText() {
    static const QString t = QStringLiteral("grid");
    return t;
}
const QString& publishListText() {
    static const QString t = QStringLiteral("list");
    return t;
}
}  // namespace

// The layout is read from the member, since the parameter has already been moved from. This needs
// sources_ to be declared before layout_.
PublishProductsState::PublishProductsState(PublishProductsSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), layout_(readLayoutPreference(sources_.store)) {}

PublishProductsState::~PublishProductsState() = default;

bool PublishProductsState::mayCreate() const { return sources_.session.can(UserAction::ajouterModifierDesProduits); }

// Reads into a local list and replaces entries_ only when the whole read succeeded. One unreadable
// document therefore fails the load and leaves the earlier entries in place.
QCoro::Task<void> PublishProductsState::load() {
    const quint64 generation = ++generation_;
    QPointer<PublishProductsState> self(this);
    const QString entrepriseId = shop_.entreprise.value(PpK::id).toString().trimmed();
    // Without a company id there is nothing to query for, so the load ends with an error. The
    // generation was already raised, so an older read still under way is dropped as well.
    if (entrepriseId.isEmpty()) {
        loading_ = false;
        error_ = T("storefront_publish_load_error");
        emit entriesReset();
        emit changed();
        co_return;
    }
    std::vector<PublishEntry> built;
    std::optional<QString> failure;
    try {
        const docdb::Query query = sources_.db.collection(PpK::collection)
                                       .whereEqualTo(PpK::categorieEntrepriseId, entrepriseId)
                                       .whereEqualTo(PpK::categorieBoutiqueId, shop_.id);
        auto read = getQueryOfflineSafe(sources_.guard, query);
        const docdb::QuerySnapshot snapshot = co_await read;
        built.reserve(size_t(snapshot.size()));
        for (const docdb::DocumentSnapshot& doc : snapshot.docs()) built.push_back(PublishEntry::fromDoc(doc.id(), doc.data(), shop_.devise));
        // Lower-case names compared code unit by code unit, as a person reads an ordered list.
        std::vector<QString> keys;
        // Sorts positions instead of entries, so each name is lowered once and each entry moved
        // once. Names "b" and "A" give the keys "b" and "a", the order 1, 0 and the list "A", "b".
        // Equal names keep the order of the query.
        std::vector<size_t> order(built.size());
        keys.reserve(built.size());
        for (size_t i = 0; i < built.size(); ++i) {
            keys.push_back(built[i].nom.toLower());
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        std::vector<PublishEntry> sorted;
        sorted.reserve(built.size());
        for (size_t i : order) sorted.push_back(std::move(built[i]));
        built = std::move(sorted);
    } catch (...) {
        failure = ErrorTexts::shown(std::current_exception());
    }
    // Of two overlapping loads only the later one counts: the first holds generation 1, finds 2
    // here and leaves without touching the entries, whichever finishes first.
    if (!self || generation != generation_) co_return;
    loading_ = false;
    if (failure) {
        error_ = failure;
    } else {
        error_.reset();
        entries_ = std::move(built);
    }
    // Comes before changed, because rows held by listeners point into the old list and must be
    // chosen again before they are used.
    emit entriesReset();
    emit changed();
}

void PublishProductsState::setSearch(const QString& text) {
    if (search_ == text) return;
    search_ = text;
    emit changed();
}

void PublishProductsState::setFilter(Filter f) {
    if (filter_ == f) return;
    filter_ = f;
    emit changed();
}

// Choosing the category that is already chosen clears the filter.
void PublishProductsState::toggleCategory(const QString& id) {
    if (category_ == id)
        category_.reset();
    else
        category_ = id;
    emit changed();
}

void PublishProductsState::clearCategory() {
    category_.reset();
    emit changed();
}

void PublishProductsState::setShowAdvanced(bool on) {
    if (showAdvanced_ == on) return;
    showAdvanced_ = on;
    emit changed();
}

void PublishProductsState::setLayout(Layout layout) {
    layout_ = layout;
    sources_.store.write(LocalKeys::storefrontPublishProductLayout, layout == Layout::grid ? publishGridText() : publishListText());
    emit changed();
}

// Anything other than the stored grid text, including a missing value or one that is no text,
// reads as list.
PublishProductsState::Layout PublishProductsState::readLayoutPreference(const platform::KeyValueStore& store) {
    const docdb::Value v = store.read(LocalKeys::storefrontPublishProductLayout);
    return v.isString() && v.toString() == publishGridText() ? Layout::grid : Layout::list;
}

// All filters must pass. Publication is tested on the edited switch, not the saved one, so
// flipping it can hide an entry before any save. An entry without a category fails as soon as one
// is chosen.
bool PublishProductsState::passes(const PublishEntry& e) const {
    if (filter_ == Filter::published && !e.publieEnLigne) return false;
    if (filter_ == Filter::unpublished && e.publieEnLigne) return false;
    if (category_ && e.categorieId != category_) return false;
    const QString q = search_.trimmed().toLower();
    return q.isEmpty() || e.nom.toLower().contains(q);
}

// The numbers rise in the order of entries_ and hold until a load replaces the list.
std::vector<int> PublishProductsState::visibleRows() const {
    std::vector<int> rows;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (passes(entries_[i])) rows.push_back(int(i));
    return rows;
}

// One pair per category id, sorted by name regardless of case. When products carry different names
// for the same id, the last one read wins: "Shoes" then "Boots" under one id gives "Boots".
std::vector<std::pair<QString, QString>> PublishProductsState::categories() const {
    std::vector<std::pair<QString, QString>> out;
    for (const PublishEntry& e : entries_) {
        if (!e.categorieId || e.categorieId->isEmpty() || !e.categorieNom || e.categorieNom->trimmed().isEmpty()) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == *e.categorieId; });
        if (it == out.end())
            out.emplace_back(*e.categorieId, *e.categorieNom);
        else
            it->second = *e.categorieNom;
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second.toLower() < b.second.toLower(); });
    return out;
}

// This and the next two counts cover all entries, including those the filters hide.
int PublishProductsState::publishedCount() const {
    return int(std::count_if(entries_.begin(), entries_.end(), [](const PublishEntry& e) { return e.publieEnLigne; }));
}
int PublishProductsState::dirtyCount() const {
    return int(std::count_if(entries_.begin(), entries_.end(), [](const PublishEntry& e) { return e.isDirty(); }));
}
int PublishProductsState::withPhotoCount() const {
    return int(std::count_if(entries_.begin(), entries_.end(), [](const PublishEntry& e) { return e.hasPhoto(); }));
}

// Changes only the edited switch; nothing is written until a save. The rows are not checked, so
// callers must pass valid positions in entries_.
void PublishProductsState::setPublishedOn(const std::vector<int>& rows, bool on) {
    for (int r : rows) entries_[size_t(r)].publieEnLigne = on;
    emit entriesReset();
    emit changed();
}

// Takes in hidden entries too. Products without a photo keep their switch as it is and are not
// unpublished.
void PublishProductsState::publishWithPhoto() {
    std::vector<int> rows;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].hasPhoto()) rows.push_back(int(i));
    setPublishedOn(rows, true);
}

void PublishProductsState::setBulkDelivery(const QString& text) {
    if (bulkDelivery_ == text) return;
    bulkDelivery_ = text;
    emit changed();
}

const QStringList& PublishProductsState::deliveryPresetKeys() {
    static const QStringList keys{trKey("storefront_publish_delivery_preset_24h"), trKey("storefront_publish_delivery_preset_48h"),
                                  trKey("storefront_publish_delivery_preset_3_5d")};
    return keys;
}

namespace {
// The key's ending picks the text, and any other key falls through to the last one. A new preset
// therefore needs a branch here as well as its key in the list above.
QString publishPresetValue(const QString& key) {
    if (key.endsWith(QStringLiteral("_24h"))) return QStringLiteral("24 h");
    if (key.endsWith(QStringLiteral("_48h"))) return QStringLiteral("48 h");
    return QStringLiteral("3-5 jours");
}
}  // namespace

// Fills the bulk text only; the entries get it when one of the apply methods runs.
void PublishProductsState::applyDeliveryPreset(const QString& key) { setBulkDelivery(publishPresetValue(key)); }

// Compared by text, so typing "24 h" by hand selects that preset too.
bool PublishProductsState::presetSelected(const QString& key) const { return bulkDelivery_.trimmed() == publishPresetValue(key); }

// Puts one text into all given rows, or empties them when clear is set, whatever the bulk text
// holds. A blank bulk text without clear is refused with a message, so it cannot wipe delivery
// times by accident. An empty selection does nothing and says nothing.
void PublishProductsState::applyDeliveryToEntries(const std::vector<int>& rows, bool clear) {
    if (rows.empty()) return;
    const QString value = clear ? QString() : bulkDelivery_.trimmed();
    if (!clear && value.isEmpty()) {
        emit toast(false, T("storefront_publish_bulk_delivery_empty"), T("error"));
        return;
    }
    for (int r : rows) entries_[size_t(r)].deliveryTimeText = value;
    emit entriesReset();
    emit changed();
    emit toast(true,
               CountText::tr(clear ? QStringLiteral("storefront_publish_bulk_delivery_cleared") : QStringLiteral("storefront_publish_bulk_delivery_applied"),
                             qint64(rows.size())),
               T("operation_successful"));
}

// Goes by category alone: products hidden by the search or the publication filter also get the
// delivery time.
void PublishProductsState::applyDeliveryToCategory() {
    if (!category_) return;
    std::vector<int> rows;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].categorieId == category_) rows.push_back(int(i));
    applyDeliveryToEntries(rows, false);
}

void PublishProductsState::applyDeliveryToPublished() {
    std::vector<int> rows;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].publieEnLigne) rows.push_back(int(i));
    applyDeliveryToEntries(rows, false);
}

void PublishProductsState::entryChanged(int row) {
    emit entryUpdated(row);
    emit changed();
}

// Takes over fields that a sheet has changed, without writing to the database. A row outside the
// list is ignored.
void PublishProductsState::applyLocalPatch(int row, const docdb::Map& localPatch) {
    if (row < 0 || size_t(row) >= entries_.size()) return;
    entries_[size_t(row)].applyLocalPatch(localPatch);
    entryChanged(row);
}

// Writes the rows that may be written; the refused ones stay changed. True when all landed.
QCoro::Task<bool> PublishProductsState::writeEntries(std::vector<int> rows) {
    QPointer<PublishProductsState> self(this);
    std::vector<int> writable;
    int invalidAdvance = 0;
    for (int r : rows) {
        // An invalid advance holds back its own row only. With rows 0, 1 and 2 and a bad advance
        // in 1, rows 0 and 2 are written and the result is still false.
        if (entries_[size_t(r)].advanceInvalid())
            ++invalidAdvance;
        else
            writable.push_back(r);
    }
    int landed = 0;
    std::optional<QString> failure;
    try {
        // A single row goes through the product's own update and finishes without waiting; several
        // rows go through the bulk writer in one call.
        if (writable.size() == 1) {
            PublishEntry& e = entries_[size_t(writable.front())];
            Produit::fromJson(e.id, e.data).update(sources_.session, sources_.guard, sources_.db, e.patch());
            // Reached only when update has not thrown. After an exception the entry keeps its
            // saved twins and so still counts as changed.
            e.applyLocalStateAfterSave();
            landed = 1;
        } else if (!writable.empty()) {
            std::vector<ProduitBulkPatch> changes;
            changes.reserve(writable.size());
            for (int r : writable) {
                const PublishEntry& e = entries_[size_t(r)];
                changes.push_back(ProduitBulkPatch{Produit::fromJson(e.id, e.data), e.patch()});
            }
            ProduitBulkWriter writer(sources_.session, sources_.db, sources_.guard);
            auto task = writer.write(std::move(changes), QStringLiteral("storefront publish"));
            const ProduitBulkReport report = co_await task;
            if (!self) co_return false;
            for (int r : writable) {
                PublishEntry& e = entries_[size_t(r)];
                // The bulk write can land in part, so each row is looked up by id. Those that did
                // not land keep their changes for the next save.
                if (report.landed(e.id)) {
                    e.applyLocalStateAfterSave();
                    ++landed;
                }
            }
            // Several rows may be refused, but only the first reason is shown.
            if (!report.refused.empty()) failure = ErrorTexts::shown(report.refused.front().reason);
        }
    } catch (...) {
        failure = ErrorTexts::shown(std::current_exception());
    }
    // An exception from the bulk write skips the check after the wait, so the object is checked
    // again before any signal is sent.
    if (!self) co_return false;
    emit entriesReset();
    // The messages do not exclude each other: with two rows saved, one bad advance and one
    // refusal, three appear in turn.
    if (landed > 0)
        emit toast(true, CountText::tr(QStringLiteral("storefront_publish_saved"), landed),
                   T("operation_successful"));
    if (invalidAdvance > 0) emit toast(false, T("storefront_publish_advance_percent_invalid"), T("error"));
    if (failure) emit toast(false, *failure, T("error"));
    // saveEntries closes the page on this result, so it is true only when no row was held back,
    // refused or left unwritten.
    co_return invalidAdvance == 0 && !failure && landed == int(writable.size());
}

// With no rows there is nothing to write, which counts as success and closes the page if asked.
// That case comes before the saving_ test, so it succeeds even during another save.
QCoro::Task<bool> PublishProductsState::saveEntries(std::vector<int> rows, bool close) {
    QPointer<PublishProductsState> self(this);
    if (rows.empty()) {
        if (close) emit closeRequested();
        co_return true;
    }
    // One save at a time: a second call during the wait returns false and writes nothing.
    if (saving_) co_return false;
    saving_ = true;
    emit changed();
    auto task = writeEntries(std::move(rows));
    const bool ok = co_await task;
    if (!self) co_return false;
    // Also reached after a refused or failed write, since writeEntries turns those into false.
    // Otherwise the flag would stay set and block later saves.
    saving_ = false;
    emit changed();
    if (ok && close) emit closeRequested();
    co_return ok;
}

// An unchanged row or one outside the list counts as saved, without a write. The page stays open
// after this save.
QCoro::Task<bool> PublishProductsState::saveSingleEntry(int row) {
    if (row < 0 || size_t(row) >= entries_.size() || !entries_[size_t(row)].isDirty()) co_return true;
    auto task = saveEntries({row}, false);
    co_return co_await task;
}

// Collects changed entries whether or not the filters show them, so no edit is left behind when
// the page closes. With none changed, it closes at once.
QCoro::Task<bool> PublishProductsState::save() {
    std::vector<int> rows;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].isDirty()) rows.push_back(int(i));
    auto task = saveEntries(std::move(rows), true);
    co_return co_await task;
}
