#pragma once

#include "cash/cash_device.h"
#include "expenses/type_mouvement_cash.h"

#include <QCoro/QCoroTask>
#include <QString>

class Boutique;

namespace TypeMouvementCashTags {
inline const QString create = QStringLiteral("typeMouvementCash.create");
inline const QString update = QStringLiteral("typeMouvementCash.update");
inline const QString remove = QStringLiteral("typeMouvementCash.delete");
inline const QString defaultType = QStringLiteral("typeMouvementCash.default");
}  // namespace TypeMouvementCashTags

namespace TypeMouvementCashErrors {
inline const QString accessDenied = QStringLiteral("access_denied");
inline const QString nameRequired = QStringLiteral("field_required");
inline const QString defaultUnavailable = QStringLiteral("expense_default_type_failed");
}  // namespace TypeMouvementCashErrors

// A shop's expense types: adding, renaming and deleting them, each checking the signed-in
// user's right, and the default type an expense gets when none was chosen. Every write is one
// offline-safe commit; a refusal within its wait throws (dorvik::Error, or the database's).
class TypeMouvementCashService {
public:
    explicit TypeMouvementCashService(CashDevice device);

    bool canAddOrRename() const;
    bool canDelete() const;

    QCoro::Task<TypeMouvementCash> add(Boutique shop, QString nom) const;
    QCoro::Task<void> rename(TypeMouvementCash type, QString nom) const;
    QCoro::Task<void> remove(TypeMouvementCash type) const;

    // The shop's first readable type named "Autre"; when it has none, one is written at the
    // shop's own id for it, merged, so that tills doing so offline converge on one document.
    // Any user may need it. Throws "expense_default_type_failed" when it cannot be had.
    QCoro::Task<TypeMouvementCash> defaultType(Boutique shop) const;

private:
    void require(UserAction right) const;
    QCoro::Task<void> commit(docdb::WriteBatch batch, QString tag) const;

    CashDevice device_;
};
