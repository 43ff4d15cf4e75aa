/*
 * Guards the list of barcodes in the product form. tryAdd runs the cheap local checks first, then
 * looks the code up among the shop's products, and appends it only at the end. confirmRemove asks
 * through ports_ before it takes a code out. Both report a change of codes_ through changed(), and
 * tryAdd also explains its outcome through told().
 */
#include "catalogue/editor/produit_editor_barcodes.h"

#include "catalogue/barcode_integrity.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcEditorBarcodes, "dorvik.catalogue.editor")
}  // namespace

// Shop id and product are kept as references, not copies, so the caller's variables must outlive
// this object.
ProduitEditorBarcodes::ProduitEditorBarcodes(ProduitEditorPorts& ports, const CatalogueSources& sources, const QString& boutiqueId,
                                             const std::optional<Produit>& produit, QObject* parent)
    : QObject(parent), ports_(ports), sources_(sources), boutiqueId_(boutiqueId), produit_(produit) {}

QCoro::Task<bool> ProduitEditorBarcodes::tryAdd(QString raw, Entry entry) {
    const std::optional<QString> code = BarcodeIntegrity::accept(raw);
    if (!code || code->isEmpty()) {
        // Scanning again cannot mend a digit typed wrong.
        const bool typedWrong = entry == Entry::typed && !BarcodeIntegrity::clean(raw).isEmpty();
        emit told(false, typedWrong ? QStringLiteral("barcode_check_digit_mismatch") : QStringLiteral("barcode_unreadable"),
                  QStringLiteral("error"), {});
        co_return false;
    }
    // Compared by equivalence, not by equal text, so the same barcode in another accepted form
    // also counts as held.
    for (const QString& held : codes_)
        if (BarcodeIntegrity::equivalent(*code, held)) {
            emit told(false, QStringLiteral("barcode_already_added"), QStringLiteral("duplicate"), {});
            co_return false;
        }
    QPointer<ProduitEditorBarcodes> alive(this);
    std::optional<Produit> other;
    std::optional<QString> exclude;
    // Without this, a product's own stored code would be refused as used by another.
    if (produit_) exclude = produit_->id;
    try {
        auto lookup = Produit::findByBarcodeInBoutique(sources_.guard, sources_.db, *code, boutiqueId_, exclude);
        other = co_await lookup;
    } catch (const std::exception& e) {
        // A failed look-up leaves other empty, so the code is accepted without knowing whether
        // another product has it.
        qCWarning(lcEditorBarcodes) << "barcode look-up failed, code taken:" << e.what();
    }
    if (!alive) co_return false;
    if (other) {
        emit told(false, QStringLiteral("barcode_used_by_product"), QStringLiteral("duplicate"),
                  TrParams{{QStringLiteral("product"), other->nom}});
        co_return false;
    }
    codes_.append(*code);
    emit changed();
    emit told(true, QStringLiteral("barcode_saved_success"), QStringLiteral("operation_successful"), {});
    co_return true;
}

QCoro::Task<bool> ProduitEditorBarcodes::confirmRemove(int index) {
    if (index < 0 || index >= codes_.size()) co_return false;
    const QString code = codes_.at(index);
    QPointer<ProduitEditorBarcodes> alive(this);
    QString message = ::tr(QStringLiteral("confirm_delete_barcode"));
    message.replace(QStringLiteral("{barcode}"), code);
    auto asked = ports_.confirm(::tr(QStringLiteral("delete_barcode")), message);
    const bool yes = co_await asked;
    // The list may have changed while the dialog was open: remove that code, not a position.
    if (!alive || !yes) co_return false;
    // If B was at 1 and A at 0 was removed meanwhile, B is now found at 0. A code already gone
    // gives -1 and nothing is removed.
    const qsizetype at = codes_.indexOf(code);
    if (at < 0) co_return false;
    codes_.removeAt(at);
    emit changed();
    co_return true;
}
