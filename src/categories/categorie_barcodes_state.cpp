/*
 * Holds a category's products in memory, moves an index through them and removes single codes. A
 * removal asks for confirmation, updates the database, and only when that call has not thrown
 * takes the code out of the copy held here, so a failed removal leaves the list as it was shown.
 * startRemoval runs the same steps without a caller waiting for the result.
 */
#include "categories/categorie_barcodes_state.h"

#include "catalogue/catalogue_rights.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/offline_safe.h"

#include <QPointer>

namespace K = ProduitKeys;

CategorieBarcodesState::CategorieBarcodesState(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop,
                                               CategorieBarcodesPorts& ports, QObject* parent)
    : QObject(parent), products_(std::move(products)), session_(session), db_(std::move(db)), guard_(guard), shop_(std::move(shop)), ports_(ports) {}

// canNext and canPrevious keep the index inside the list. With no products count() - 1 is -1, so
// index 0 moves neither way.
void CategorieBarcodesState::next() {
    if (!canNext()) return;
    ++index_;
    emit changed();
}

void CategorieBarcodesState::previous() {
    if (!canPrevious()) return;
    --index_;
    emit changed();
}

QString CategorieBarcodesState::badgeText(const Produit& p, const QString& key) {
    if (p.codeBarres.empty()) return ::tr(QStringLiteral("none"));
    return CountText::tr(key, qint64(p.codeBarres.size()));
}

QCoro::Task<bool> CategorieBarcodesState::removeBarcode(QString productId, QString code) {
    QPointer<CategorieBarcodesState> self(this);
    QString message = ::tr(QStringLiteral("confirm_delete_barcode"));
    message.replace(QStringLiteral("{barcode}"), code);
    const bool yes = co_await ports_.confirm(::tr(QStringLiteral("delete_barcode")), message);
    if (!self || !yes) co_return false;
    // Found by id after the dialog has been answered, so no iterator is held across the wait. An
    // unknown id ends without a toast.
    const auto it = std::find_if(products_.begin(), products_.end(), [&](const Produit& p) { return p.id == productId; });
    if (it == products_.end()) co_return false;
    try {
        it->update(session_, guard_, db_, docdb::Map{{K::codeBarres, docdb::FieldValue::arrayRemove(docdb::Array{docdb::Value(code)})}});
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        if (CatalogueRights::isRefusal(e))
            emit toast(false, ::tr(CatalogueRights::refusedKey), ::tr(QStringLiteral("error")));
        else if (isFirestoreCacheMiss(e))
            emit toast(false, ::tr(QStringLiteral("connectivity_issue")), ::tr(QStringLiteral("connection_required")));
        else
            emit toast(false, ::tr(QStringLiteral("error_deleting_barcode")), ::tr(QStringLiteral("error")));
        co_return false;
    }
    // Compares the exact text, and drops every equal entry; values that are not strings stay.
    std::erase_if(it->codeBarres, [&](const docdb::Value& v) { return v.isString() && v.toString() == code; });
    emit toast(true, ::tr(QStringLiteral("barcode_deleted_success")), ::tr(QStringLiteral("success")));
    emit changed();
    co_return true;
}

void CategorieBarcodesState::startRemoval(const QString& productId, const QString& code) {
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, whereas captures would vanish with the temporary lambda at its first
    // suspension.
    runInBackground([](QPointer<CategorieBarcodesState> self, QString id, QString c) -> QCoro::Task<void> {
        if (self) co_await self->removeBarcode(std::move(id), std::move(c));
    }(this, productId, code), logBackgroundFailure(QStringLiteral("barcode removal")));
}
