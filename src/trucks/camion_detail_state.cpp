/*
 * Keeps one truck's page current from three sources: a live query of its operations, a balance
 * read and the two custom category lists. Answers are stored in members and announced by
 * changed(); rows, filter entries and breakdown are computed from those members when asked.
 * start() sets all three going, and a snapshot of the live query also starts a new balance read.
 * Coroutines and listener callbacks hold a QPointer to the object, since an answer can come after
 * the page has closed.
 */
#include "trucks/camion_detail_state.h"

#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "trucks/camion_failure_text.h"
#include "trucks/camion_form_screen.h"
#include "trucks/camion_operation_form_screen.h"
#include "trucks/camion_operation_type.h"

#include <QDebug>
#include <QHash>
#include <QPointer>

#include <algorithm>

CamionDetailState::CamionDetailState(TruckSources sources, Boutique shop, Camion camion, QObject* parent)
    : QObject(parent), service_(sources), shop_(std::move(shop)), camion_(std::move(camion)) {}

// Ends the live query with the page, so that its listener does not outlive the state it feeds.
CamionDetailState::~CamionDetailState() { registration_.remove(); }

void CamionDetailState::start() {
    runInBackground(refreshSolde(), logBackgroundFailure(QStringLiteral("truck balance")));
    listen();
    runInBackground(loadCustomCategories(), logBackgroundFailure(QStringLiteral("truck categories")));
}

QString CamionDetailState::money(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

QCoro::Task<void> CamionDetailState::refreshSolde() {
    const QPointer<CamionDetailState> self(this);
    // The number is taken when a read starts, not when it answers. With reads 1 and 2 under way, 1
    // is dropped whichever answers first, because the counter already stands at 2. start() and the
    // first snapshot can overlap in this way.
    const quint64 generation = ++soldeGeneration_;
    std::optional<CamionSolde> read;
    try {
        auto reading = service_.calculerSolde(shop_, camion_.id);
        read = co_await reading;
    } catch (const std::exception& e) {
        qWarning().noquote() << "truck" << camion_.id << "balance unread:" << e.what();
    }
    // An older read answering late never replaces a newer one.
    if (!self || !read || generation < self->soldeGeneration_) co_return;
    self->solde_ = *read;
    emit self->changed();
}

void CamionDetailState::listen() {
    // Serves both the first start and a retry: the former listener goes first, so that two never
    // feed the same list. Operations already held stay until the new query answers.
    registration_.remove();
    loading_ = true;
    failure_.reset();
    const QPointer<CamionDetailState> self(this);
    registration_ = service_.queryOperations(shop_, camion_.id)
                        .addSnapshotListener(
                            [self](const docdb::QuerySnapshot& snapshot) {
                                if (!self) return;
                                self->operations_ = self->service_.readOperations(snapshot);
                                self->loading_ = false;
                                self->failure_.reset();
                                emit self->changed();
                                // A change in the operations can change the totals, so the balance
                                // is read again after the rows have been shown, without holding
                                // them back.
                                runInBackground(self->refreshSolde(), logBackgroundFailure(QStringLiteral("truck balance")));
                            },
                            [self](const docdb::Error& error) {
                                if (!self) return;
                                qWarning().noquote() << "truck operations unread:" << error.what();
                                self->loading_ = false;
                                // The query's own message comes first; the general failure text is
                                // used when that message is empty.
                                self->failure_ = error.message().isEmpty() ? camionFailureText(error) : error.message();
                                emit self->changed();
                            });
    emit changed();
}

void CamionDetailState::retry() { listen(); }

std::vector<CamionOperation> CamionDetailState::operationsOf(CamionOperationType type) const {
    std::vector<CamionOperation> out;
    for (const CamionOperation& op : operations_)
        if (op.type == type) out.push_back(op);
    return out;
}

QStringList CamionDetailState::filterCategories(CamionOperationType type) const {
    QStringList entries = customCategories(type);
    // Categories found on operations are added because a row may carry one that is neither built
    // in nor in the shop's list, and it could not be filtered otherwise. A category used by
    // several operations is appended several times before categoriesWithCustom makes the final
    // list.
    const QStringList& builtIn = CamionOperationTypes::builtInCategories(type);
    for (const CamionOperation& op : operations_)
        if (op.type == type && !builtIn.contains(op.categorie)) entries.append(op.categorie);
    return CamionOperation::categoriesWithCustom(entries, type);
}

std::vector<CamionOperation> CamionDetailState::rowsShown(CamionOperationType type) const {
    std::vector<CamionOperation> out;
    // Without a filter all rows of the kind pass; with one, the stored category must match it
    // exactly. The order of the live list is kept.
    for (const CamionOperation& op : operations_)
        if (op.type == type && (!filter_ || op.categorie == *filter_)) out.push_back(op);
    return out;
}

void CamionDetailState::setCategoryFilter(std::optional<QString> categorie) {
    if (filter_ == categorie) return;
    filter_ = std::move(categorie);
    emit changed();
}

std::vector<CamionDetailState::BreakdownRow> CamionDetailState::breakdown() const {
    std::vector<BreakdownRow> rows;
    // Maps a category to its index in rows; an index stays valid when push_back moves the vector's
    // storage, which a pointer would not. Expenses A 300, B 500, A 100 give A 400 and B 500, then
    // sorted to B, A.
    QHash<QString, size_t> at;
    for (const CamionOperation& op : operations_) {
        if (op.type != CamionOperationType::depense) continue;
        if (!at.contains(op.categorie)) {
            at.insert(op.categorie, rows.size());
            rows.push_back({op.categorie, op.categorieLabel(), 0});
        }
        rows[at.value(op.categorie)].total += op.montant;
    }
    // The stable sort leaves categories with equal totals in the order in which the operations
    // first named them, so ties do not swap places between drawings.
    std::stable_sort(rows.begin(), rows.end(), [](const BreakdownRow& a, const BreakdownRow& b) { return a.total > b.total; });
    return rows;
}

void CamionDetailState::setTab(int tab) {
    if (tab == tab_) return;
    tab_ = tab;
    // One filter serves both tabs, so a category chosen for expenses could leave the income list
    // empty. Selecting the current tab again returns earlier and keeps the filter.
    filter_.reset();
    emit changed();
}

QCoro::Task<void> CamionDetailState::loadCustomCategories() {
    const QPointer<CamionDetailState> self(this);
    QStringList depenses, recettes;
    bool read = false;
    try {
        // Both reads are begun before either is awaited, so they overlap. The flag is set after
        // the second answer: if one read fails, both lists stay as they were.
        auto expenses = service_.getCustomCategories(shop_, CamionOperationType::depense);
        auto incomes = service_.getCustomCategories(shop_, CamionOperationType::recette);
        depenses = co_await expenses;
        recettes = co_await incomes;
        read = true;
    } catch (const std::exception& e) {
        qWarning().noquote() << "truck categories unread:" << e.what();
    }
    // Unread, the filters keep to the built-in categories and those the operations use.
    if (!self || !read) co_return;
    self->customDepenses_ = depenses;
    self->customRecettes_ = recettes;
    emit self->changed();
}

const QStringList& CamionDetailState::customCategories(CamionOperationType type) const {
    return type == CamionOperationType::recette ? customRecettes_ : customDepenses_;
}

std::vector<CamionDetailState::Action> CamionDetailState::actions() const {
    std::vector<Action> out;
    if (canRecord(CamionOperationType::recette)) out.push_back(Action::addRecette);
    if (canRecord(CamionOperationType::depense)) out.push_back(Action::addDepense);
    if (canEdit()) out.push_back(Action::edit);
    return out;
}

QCoro::Task<void> CamionDetailState::edit(Navigator& nav) {
    const QPointer<CamionDetailState> self(this);
    // The form receives the truck as this page holds it. Closing it without saving gives no id,
    // and nothing is read again.
    auto opening = nav.open<CamionFormScreen>(CamionFormScreen::Args{shop_, camion_});
    const std::optional<QString> saved = co_await opening;
    if (!self || !saved) co_return;
    std::optional<Camion> fresh;
    try {
        auto reading = self->service_.getCamion(self->camion_.id);
        fresh = co_await reading;
    } catch (const std::exception& e) {
        qWarning().noquote() << "truck unread after its edit:" << e.what();
    }
    // The object is checked a second time because the read was another wait. A failed read or a
    // missing truck leaves the former one on the page.
    if (!self || !fresh) co_return;
    self->camion_ = *fresh;
    emit self->changed();
}

QCoro::Task<void> CamionDetailState::record(Navigator& nav, CamionOperationType type) {
    const QPointer<CamionDetailState> self(this);
    auto opening = nav.open<CamionOperationFormScreen>(CamionOperationFormScreen::Args{shop_, camion_, type});
    const std::optional<CamionOperation> saved = co_await opening;
    if (!self || !saved) co_return;
    // The categories load in the background while the balance is awaited, so the task ends with
    // the balance and does not wait for the categories.
    runInBackground(self->loadCustomCategories(), logBackgroundFailure(QStringLiteral("truck categories")));
    auto refreshing = self->refreshSolde();
    co_await refreshing;
}

std::optional<QString> CamionDetailState::supprimer() {
    try {
        // Only a failure thrown by the call itself becomes text here. The state is left unchanged
        // either way, so leaving the page after a deletion is up to the caller.
        service_.deleteCamion(camion_);
    } catch (const std::exception& e) {
        return camionFailureText(e);
    }
    return std::nullopt;
}
