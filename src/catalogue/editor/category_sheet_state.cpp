/*
 * Finds or creates a category from a typed name and hands it back to be selected. submit cleans
 * the name, looks it up in the shop and creates the category only when the lookup finds none.
 * Results and failures are reported through the toast signal, and changed is emitted when saving
 * starts and ends.
 */
#include "catalogue/editor/category_sheet_state.h"

#include "catalogue/failure_text.h"
#include "foundation/app_translations.h"

namespace CatK = CategorieKeys;

CategorySheetState::CategorySheetState(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, Boutique shop, QObject* parent)
    : QObject(parent), session_(session), db_(std::move(db)), guard_(guard), shop_(std::move(shop)) {}

QCoro::Task<std::optional<Categorie>> CategorySheetState::submit(QString name, QString description) {
    // A second call while the first is waiting gets none. The flag is set before the first
    // co_await, so no other call can slip in between.
    if (saving_) co_return std::nullopt;
    const QString nom = name.trimmed().toUpper();
    if (nom.isEmpty()) {
        emit toast(false, ::tr(QStringLiteral("category_name")), ::tr(QStringLiteral("error")));
        co_return std::nullopt;
    }
    if (shop_.id.isEmpty()) co_return std::nullopt;
    saving_ = true;
    emit changed();
    std::optional<Categorie> chosen;
    try {
        auto lookup = Categorie::findByNameInBoutique(db_, shop_.id, nom);
        if (auto found = co_await lookup) {
            emit toast(true, ::tr(QStringLiteral("category_already_exists_selected")),
                       ::tr(QStringLiteral("operation_successful")));
            chosen = std::move(found);
        } else {
            const docdb::Map data{{CatK::nom, nom}, {CatK::description, description.trimmed()}, {CatK::boutique, shop_.toJson()}};
            const QString id = Categorie::create(session_, guard_, db_, data).id();
            // Built from the data just sent, so no read is needed before the category can be
            // selected.
            chosen = Categorie::fromJson(id, data);
            emit toast(true, ::tr(QStringLiteral("category_added_success")), ::tr(QStringLiteral("operation_successful")));
        }
    } catch (...) {
        emit toast(false, CatalogueFeedback::failureText(std::current_exception()), ::tr(QStringLiteral("error")));
    }
    // Reached after success and failure alike, since the handler above swallows the exception;
    // chosen is then still empty.
    saving_ = false;
    emit changed();
    co_return chosen;
}
