/*
 * Holds the state behind the list of expense types and the sheet that adds or renames one, leaving
 * rights and writes to the service. openAdd() or openRename() prepares the sheet, setName()
 * follows the typing and save() reads the result. The object may be destroyed while save() or
 * remove() waits, so both check a QPointer before touching it again. Exceptions from the service
 * end as a toast and a false result, not as a throw.
 */
#include "expenses/type_mouvement_cash_page_state.h"

#include "expenses/type_mouvement_cash_keys.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"

#include <QPointer>

namespace TMK = TypeMouvementCashKeys;

namespace {

// A refusal of ours carries its key; the database's own error shows its text.
QString failureText(const std::exception_ptr& error) {
    // Rethrowing is the way to look at the type inside an exception_ptr. Anything but a
    // dorvik::Error falls through to the general text at the end.
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        if (e.translationKey() != dorvik::kUnknownErrorKey) return AppTranslations::tr(e.translationKey());
        return WriteGuardService::errorText(error);
    } catch (...) {
    }
    return WriteGuardService::errorText(error);
}

// Only a RecordError means unreadable; other exceptions pass through.
std::optional<TypeMouvementCash> readType(const docdb::DocumentSnapshot& doc) {
    try {
        return TypeMouvementCash::fromJson(doc.id(), doc.data());
    } catch (const records::RecordError&) {
        return std::nullopt;
    }
}
}  // namespace

TypeMouvementCashPageState::TypeMouvementCashPageState(CashDevice device, Boutique shop, QObject* parent)
    : QObject(parent), service_(device), shop_(std::move(shop)) {
    const auto format = [](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        if (role != Qt::DisplayRole) return {};
        return doc.data().value(TMK::nom).toString();
    };
    // Reads shop_, not shop, which has been moved from by now. The model's parent is this object,
    // which deletes it.
    list_ = new QueryListModel(TypeMouvementCash::get(device.db, shop_.id), format, pageSize, this);
    // Hides the documents that fromJson() refuses, by the same test typeAt() uses.
    list_->setLocalTest([](const docdb::DocumentSnapshot& doc) { return readType(doc).has_value(); });
}

TypeMouvementCashPageState::~TypeMouvementCashPageState() = default;

QString TypeMouvementCashPageState::title() const { return shop_.nom.toUpper(); }

std::optional<TypeMouvementCash> TypeMouvementCashPageState::typeAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    return readType(list_->document(row));
}

void TypeMouvementCashPageState::openAdd() {
    // An empty renamed_ is what makes the sheet an add.
    renamed_.reset();
    name_.clear();
    sheetOpen_ = true;
    emit sheetChanged();
}

void TypeMouvementCashPageState::openRename(const TypeMouvementCash& type) {
    renamed_ = type;
    name_ = type.nom;
    sheetOpen_ = true;
    emit sheetChanged();
}

void TypeMouvementCashPageState::setName(const QString& name) { name_ = name; }

std::optional<QString> TypeMouvementCashPageState::nameError(const QString& name) {
    // Trimming is for the test only: " Gaz " passes and is saved with its spaces.
    if (name.trimmed().isEmpty()) return T("field_required");
    return std::nullopt;
}

void TypeMouvementCashPageState::closeSheet() {
    sheetOpen_ = false;
    renamed_.reset();
    name_.clear();
    emit sheetChanged();
}

void TypeMouvementCashPageState::fail(const std::exception_ptr& error) {
    emit toast(false, failureText(error), T("error"));
}

QCoro::Task<bool> TypeMouvementCashPageState::save() {
    // saving_ turns away a second call while the first still waits, so a double click doesn't add
    // the type twice.
    if (saving_ || nameError(name_)) co_return false;
    QPointer<TypeMouvementCashPageState> alive(this);
    saving_ = true;
    std::exception_ptr failure;
    // A copy, because closeSheet() may reset renamed_ during the wait, and the steps after it must
    // still know which kind of save this was.
    const std::optional<TypeMouvementCash> renamed = renamed_;
    try {
        if (renamed) co_await service_.rename(*renamed, name_);
        else co_await service_.add(shop_, name_);
    } catch (...) {
        failure = std::current_exception();
    }
    // Once the object is gone only locals may be used, so the outcome is returned without a signal
    // or a toast.
    if (!alive) co_return !failure;
    saving_ = false;
    if (failure) {
        fail(failure);
        emit sheetChanged();
        co_return false;
    }
    if (renamed) {
        closeSheet();
        emit toast(true, T("cash_movement_type_updated_success"), T("operation_success"));
    } else {
        name_.clear();
        emit sheetChanged();
        emit toast(true, T("cash_movement_type_added_success"), T("operation_success"));
    }
    co_return true;
}

QCoro::Task<bool> TypeMouvementCashPageState::remove(TypeMouvementCash type) {
    QPointer<TypeMouvementCashPageState> alive(this);
    std::exception_ptr failure;
    try {
        co_await service_.remove(type);
    } catch (...) {
        failure = std::current_exception();
    }
    // Success needs no signal here; a failure is shown only if the object still exists, and the
    // result is returned either way.
    if (alive && failure) fail(failure);
    co_return !failure;
}
