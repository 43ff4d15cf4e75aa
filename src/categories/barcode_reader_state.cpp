/*
 * Each code read is put through BarcodeIntegrity::accept, looked up among the shop's other
 * products, then added to the first product of the queue by an array union. takeCode runs that
 * whole path, and busy_ drops a second code that arrives during the look-up instead of queueing
 * it. Both skip() and a successful code with auto-advance on shorten the queue through dropHead.
 */
#include "categories/barcode_reader_state.h"

#include "catalogue/barcode_integrity.h"
#include "catalogue/failure_text.h"
#include "foundation/app_translations.h"

#include <QPointer>

namespace K = ProduitKeys;

BarcodeReaderState::BarcodeReaderState(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, QObject* parent)
    : QObject(parent), queue_(std::move(products)), session_(session), db_(std::move(db)), guard_(guard), shop_(std::move(shop)) {}

QString BarcodeReaderState::currentName() const { return queue_.empty() ? QString() : queue_.front().nom.toUpper(); }

void BarcodeReaderState::setAutoAdvance(bool on) {
    if (autoAdvance_ == on) return;
    autoAdvance_ = on;
    emit changed();
}

void BarcodeReaderState::dropHead() {
    if (queue_.empty()) return;
    queue_.erase(queue_.begin());
    // These codes belong to the product just removed; left in place, they would make headHolds
    // true for the next head and its write would be skipped.
    writtenToHead_.clear();
    if (queue_.empty()) emit done();
    else emit changed();
}

void BarcodeReaderState::skip() { dropHead(); }

// Needs a non-empty queue. The queued product is not altered by a write, so writtenToHead_
// supplies the codes added since.
bool BarcodeReaderState::headHolds(const QString& code) const {
    if (queue_.front().hasBarcode(code)) return true;
    for (const QString& w : writtenToHead_)
        if (BarcodeIntegrity::equivalent(code, w)) return true;
    return false;
}

QCoro::Task<void> BarcodeReaderState::takeCode(QString raw) {
    // One code at a time: the look-up of the next waits for this one's write.
    if (queue_.empty() || raw.isEmpty() || busy_) co_return;
    const std::optional<QString> code = BarcodeIntegrity::accept(raw);
    if (!code || code->isEmpty()) {
        emit toast(false, ::tr(QStringLiteral("barcode_unreadable")), ::tr(QStringLiteral("error")));
        co_return;
    }
    QPointer<BarcodeReaderState> self(this);
    busy_ = true;
    // A copy, because skip() may erase the queue's front while the look-up is suspended.
    const Produit head = queue_.front();
    std::optional<Produit> other;
    std::exception_ptr failure;
    try {
        other = co_await Produit::findByBarcodeInBoutique(guard_, db_, *code, shop_.id, head.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    busy_ = false;
    if (failure) {
        emit toast(false, CatalogueFeedback::failureText(failure), ::tr(QStringLiteral("error")));
        co_return;
    }
    if (other) {
        emit toast(false, trParams(QStringLiteral("barcode_used_by_product"), {{QStringLiteral("product"), other->nom}}),
                   ::tr(QStringLiteral("duplicate")));
        co_return;
    }
    // If skip() moved the queue from A to B during the look-up, the code is written to neither.
    if (queue_.empty() || queue_.front().id != head.id) co_return;
    // A code the head already holds is not written again, yet still gets the success toast and the
    // advance.
    if (!headHolds(*code)) {
        try {
            head.update(session_, guard_, db_, docdb::Map{{K::codeBarres, docdb::FieldValue::arrayUnion(docdb::Array{docdb::Value(*code)})}});
        } catch (...) {
            emit toast(false, CatalogueFeedback::failureText(std::current_exception()), ::tr(QStringLiteral("error")));
            co_return;
        }
        writtenToHead_.append(*code);
    }
    emit toast(true, ::tr(QStringLiteral("barcode_added_success")), ::tr(QStringLiteral("update_success")));
    if (autoAdvance_) dropHead();
}
