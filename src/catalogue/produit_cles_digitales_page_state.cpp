/*
 * Keeps the state behind the keys page: it counts the product's available keys, and splits and
 * imports a pasted text. Both operations emit changed() when they start and when they end, and an
 * import refreshes the count before it reports its own result. An object deleted during a wait is
 * noticed through a QPointer, after which the coroutine ends without touching a member.
 */
#include "catalogue/produit_cles_digitales_page_state.h"

#include "catalogue/digital_produit_service.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"

#include <QPointer>

namespace S = DigitalProduitService;

namespace {
QString errorTitle() { return AppTranslations::tr(QStringLiteral("error")); }
QString importedText(int n) {
    return CountText::tr(QStringLiteral("digital_keys_imported"), n);
}
}  // namespace

ProduitClesDigitalesPageState::ProduitClesDigitalesPageState(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard,
                                                             QString produitId, QString produitNom, QObject* parent)
    : QObject(parent), session_(session), db_(std::move(db)), guard_(guard), produitId_(std::move(produitId)), produitNom_(std::move(produitNom)) {}

QCoro::Task<void> ProduitClesDigitalesPageState::refresh() {
    QPointer<ProduitClesDigitalesPageState> self(this);
    loading_ = true;
    emit changed();
    // Holds the error past the handler, so success and failure both reach the lines that clear
    // loading_.
    std::exception_ptr failure;
    qint64 n = 0;
    try {
        n = co_await S::countAvailableKeys(guard_, db_, produitId_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) emit toast(false, S::failureText(failure), errorTitle());
    else count_ = n;
    loading_ = false;
    emit changed();
}

QCoro::Task<void> ProduitClesDigitalesPageState::importKeys() {
    if (importing_) co_return;
    const QStringList keys = S::splitKeys(text_);
    if (keys.isEmpty()) co_return;
    QPointer<ProduitClesDigitalesPageState> self(this);
    importing_ = true;
    emit changed();
    std::exception_ptr failure;
    int stored = 0;
    try {
        stored = co_await S::importKeys(session_, guard_, db_, produitId_, keys);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (!failure) {
        text_.clear();
        emit textCleared();
    }
    // Runs after a failed import too, and while importing_ is still set, so another import is
    // turned away until the count has been reloaded.
    co_await refresh();
    if (!self) co_return;
    importing_ = false;
    emit changed();
    if (failure) emit toast(false, S::failureText(failure), errorTitle());
    else emit toast(true, importedText(stored), AppTranslations::tr(QStringLiteral("operation_successful")));
}
