/*
 * Drives the price wizard in its two modes over one fixed list of products. In individual mode the
 * typed texts wait in two hashes by product id until saveCurrent turns them into a patch for the
 * product shown, and advance then moves on or ends the wizard. In bulk mode two texts go through
 * calculateNewPrice for every product, both for the preview and for the single batch applyBulk
 * awaits. The busy flag is shared by both modes and blocks a second action while one runs;
 * changed() tells the view to read the state again.
 */
#include "categories/price_update_wizard_state.h"

#include "catalogue/failure_text.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money_field.h"

#include <QPointer>

namespace K = ProduitKeys;

PriceUpdateWizardState::PriceUpdateWizardState(std::vector<Produit> products, Boutique shop, ProduitBulkWriter writer,
                                               QObject* parent)
    : QObject(parent), products_(std::move(products)), shop_(std::move(shop)), writer_(std::move(writer)) {}

void PriceUpdateWizardState::setMode(Mode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    emit changed();
}

std::optional<qint64> PriceUpdateWizardState::readAmount(const QString& text) const {
    return MoneyField::parse(text, shop_.devise);
}

QString PriceUpdateWizardState::successMessage(int count) {
    return CountText::tr(QStringLiteral("products_updated_success"), count);
}

// Emits even when the flag keeps its value, so it also serves to refresh the view after a save.
void PriceUpdateWizardState::setBusy(bool busy) {
    busy_ = busy;
    emit changed();
}

// Takes a page the view already shows, so it emits no pageRequested. If the view reports back a
// slide that advance or previous asked for, the index is already equal and nothing happens.
void PriceUpdateWizardState::showPage(int index) {
    if (index < 0 || index >= count() || index == index_) return;
    index_ = index;
    emit changed();
}

void PriceUpdateWizardState::saveCurrent() {
    if (products_.empty()) return;
    setBusy(true);
    const Produit& p = products_[size_t(index_)];
    const std::optional<qint64> sale = readAmount(saleTexts_.value(p.id));
    const std::optional<qint64> purchase = readAmount(purchaseTexts_.value(p.id));
    // Only amounts above zero enter the patch: a sale amount of 1500 with no readable purchase
    // amount writes prixVente alone, and an empty patch writes nothing.
    docdb::Map patch;
    if (sale && *sale > 0) patch.insert(K::prixVente, *sale);
    if (purchase && *purchase > 0) patch.insert(K::prixAchat, *purchase);
    if (!patch.isEmpty()) {
        try {
            p.update(writer_.session(), writer_.guard(), writer_.db(), patch);
            ++updated_;
            // The texts go only once the update has returned without throwing; after a failure
            // they stay under the product's id and show again when the user pages back.
            saleTexts_.remove(p.id);
            purchaseTexts_.remove(p.id);
            emit textsCleared(p.id);
        } catch (...) {
            emit toast(false,
                       trParams(QStringLiteral("update_error_message"),
                                {{QStringLiteral("error"), CatalogueFeedback::failureText(std::current_exception())}}),
                       ::tr(QStringLiteral("error")));
        }
    }
    setBusy(false);
}

// On the last page the index stays put and finished carries the count so far.
void PriceUpdateWizardState::advance() {
    if (isLast()) {
        emit finished(updated_);
        return;
    }
    ++index_;
    emit pageRequested(index_);
    emit changed();
}

void PriceUpdateWizardState::updateAndNext() {
    if (busy_ || products_.empty()) return;
    saveCurrent();
    advance();
}

void PriceUpdateWizardState::skip() {
    if (busy_ || products_.empty()) return;
    advance();
}

void PriceUpdateWizardState::previous() {
    if (busy_ || index_ <= 0) return;
    --index_;
    emit pageRequested(index_);
    emit changed();
}

void PriceUpdateWizardState::setBulkSaleText(const QString& text) {
    bulkSale_ = text;
    emit changed();
}

void PriceUpdateWizardState::setBulkPurchaseText(const QString& text) {
    bulkPurchase_ = text;
    emit changed();
}

bool PriceUpdateWizardState::canApplyAll() const { return !busy_ && (!bulkSale_.isEmpty() || !bulkPurchase_.isEmpty()); }

// Preview and write both use this, so the rows shown match what is sent. With an old price of
// 1000, an amount of 1200 gives 1200, while an unreadable text gives 1000 back, which applyBulk
// then sees as no change.
qint64 PriceUpdateWizardState::calculateNewPrice(qint64 oldPrice, bool sale) const {
    const std::optional<qint64> typed = readAmount(sale ? bulkSale_ : bulkPurchase_);
    // A negative amount is no price.
    return typed && *typed >= 0 ? *typed : oldPrice;
}

std::vector<PriceUpdateWizardState::PreviewRow> PriceUpdateWizardState::preview() const {
    std::vector<PreviewRow> rows;
    for (int i = 0; i < std::min(count(), kPreviewRows); ++i) {
        const Produit& p = products_[size_t(i)];
        rows.push_back({p.nom, p.prixVente, calculateNewPrice(p.prixVente, true), p.prixAchat,
                        calculateNewPrice(p.prixAchat, false)});
    }
    return rows;
}

QCoro::Task<void> PriceUpdateWizardState::applyBulk() {
    if (!canApplyAll()) co_return;
    // The wizard can be destroyed while the write is suspended; this pointer is how the code after
    // the wait finds out.
    QPointer<PriceUpdateWizardState> self(this);
    setBusy(true);
    std::vector<ProduitBulkPatch> changes;
    for (const Produit& p : products_) {
        // A product landed by an earlier press still carries its opening price in products_, so
        // without this test it would be written again.
        if (landed_.contains(p.id)) continue;
        docdb::Map patch;
        if (const qint64 sale = calculateNewPrice(p.prixVente, true); sale != p.prixVente) patch.insert(K::prixVente, sale);
        if (const qint64 buy = calculateNewPrice(p.prixAchat, false); buy != p.prixAchat) patch.insert(K::prixAchat, buy);
        if (!patch.isEmpty()) changes.push_back({p, std::move(patch)});
    }
    // Counted before the vector is moved into the writer, as the partial message needs it
    // afterwards.
    const int total = int(changes.size());
    std::optional<ProduitBulkReport> report;
    std::exception_ptr failure;
    // Named before the wait: GCC 12 destroys a capturing temporary of a co_await expression
    // twice, and with it the QPointer's count.
    const ProduitBulkWriter::Progress progress = [self](int done, int all) {
        if (self) emit self->bulkProgress(done, all);
    };
    try {
        report = co_await writer_.write(std::move(changes), bulkTag, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    // No member may be touched before this check.
    if (!self) co_return;
    const auto errorToast = [this](const QString& error) {
        emit toast(false, trParams(QStringLiteral("bulk_update_error_message"), {{QStringLiteral("error"), error}}),
                   ::tr(QStringLiteral("error")));
    };
    if (failure) {
        errorToast(CatalogueFeedback::failureText(failure));
        setBusy(false);
        co_return;
    }
    // Pending writes count as landed too, so a later press does not send them twice.
    for (const QString& id : report->written) landed_.insert(id);
    for (const QString& id : report->pending) landed_.insert(id);
    if (const int refused = report->refusedCount(); refused > 0) {
        errorToast(CountText::trParams(QStringLiteral("bulk_update_partial"), QStringLiteral("failed"), refused,
                                       {{QStringLiteral("total"), QString::number(total)}}));
        setBusy(false);
        co_return;
    }
    // The set spans all presses: 8 of 10 landed first and the other 2 on the next press end with
    // 10.
    updated_ = int(landed_.size());
    setBusy(false);
    emit finished(updated_);
}
