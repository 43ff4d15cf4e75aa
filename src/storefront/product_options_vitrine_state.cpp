/*
 * Turns typed option rows into combinations of their values, keeps a stock text for each, and
 * writes options, variants and the tracking switch in one product update. Editing a row's name or
 * values, or adding or removing one, only marks the combinations stale; entering the stock tab or
 * saving rebuilds them, with the current variant rows as the source of stocks. A save passes only
 * if the options are usable, the combinations are within the limit and, with tracking on, the
 * variant stocks add up to the product's stock.
 */
#include "storefront/product_options_vitrine_state.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/error_texts.h"
#include "storefront/publish_products_state.h"

#include <QUuid>

namespace {
namespace PoK = ProduitKeys;

// Both the total and the saved variants read stock texts through this, so they agree on what a
// typed text is worth.
qint64 optionsStateStockOf(const QString& text) { return Produit::parseStock(docdb::Value(text.trimmed())); }

docdb::Array optionsStateOptionMaps(const std::vector<ProduitOptionVitrine>& options) {
    docdb::Array out;
    for (const ProduitOptionVitrine& o : options) out.emplace_back(o.toJson());
    return out;
}

docdb::Array optionsStateVariantMaps(const std::vector<ProduitVarianteVitrine>& variants) {
    docdb::Array out;
    for (const ProduitVarianteVitrine& v : variants) out.emplace_back(v.toJson());
    return out;
}
}  // namespace

// "S, M,, L " becomes S, M and L: pieces are trimmed and blank ones dropped. A row without a name
// or without any value gives nothing, so it takes no part in combinations or saving.
std::optional<ProduitOptionVitrine> ProductOptionRow::toOption() const {
    const QString name = nom.trimmed();
    QStringList values;
    for (const QString& piece : valeurs.split(QLatin1Char(',')))
        if (const QString v = piece.trimmed(); !v.isEmpty()) values.append(v);
    if (name.isEmpty() || values.isEmpty()) return std::nullopt;
    return ProduitOptionVitrine{id, name, values, obligatoire};
}

// ---- Variant rows ----

int ProductVariantRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(selections_.size()); }

// The stock is returned as the text typed, not as the number parsed from it.
QVariant ProductVariantRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return ProductOptionsVitrineState::variantLabel(selections_[size_t(index.row())]);
    case Qt::EditRole:
    case StockTextRole:
        return stocks_[index.row()];
    default:
        return {};
    }
}

// Accepts edits only while variant stock is tracked. An unchanged text also returns true, but
// setStockText() then emits nothing.
bool ProductVariantRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !editable_ || (role != Qt::EditRole && role != StockTextRole)) return false;
    setStockText(index.row(), value.toString());
    return true;
}

Qt::ItemFlags ProductVariantRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (editable_) f |= Qt::ItemIsEditable;
    return f;
}

// selections_ and stocks_ are parallel lists: the same row in both describes one variant, so they
// must be filled and cleared together.
void ProductVariantRowsModel::reset(std::vector<ProduitVarianteVitrine> variants) {
    beginResetModel();
    selections_.clear();
    stocks_.clear();
    for (const ProduitVarianteVitrine& v : variants) {
        selections_.push_back(v.selection);
        stocks_.append(QString::number(v.stock));
    }
    endResetModel();
}

void ProductVariantRowsModel::setEditable(bool on) {
    if (editable_ == on) return;
    editable_ = on;
    // Without rows there is no valid index to report, hence the test. Otherwise the whole range is
    // announced, as the flags of every row have changed.
    if (!selections_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

std::vector<ProduitVarianteVitrine> ProductVariantRowsModel::variants() const {
    std::vector<ProduitVarianteVitrine> out;
    out.reserve(selections_.size());
    for (size_t i = 0; i < selections_.size(); ++i) out.push_back(ProduitVarianteVitrine{selections_[i], optionsStateStockOf(stocks_[int(i)])});
    return out;
}

qint64 ProductVariantRowsModel::total() const {
    qint64 sum = 0;
    for (const QString& s : stocks_) sum += optionsStateStockOf(s);
    return sum;
}

// Does not look at editable_, unlike setData(). An equal text returns early, so writing a value
// back to the model causes no further signal.
void ProductVariantRowsModel::setStockText(int row, const QString& text) {
    if (row < 0 || row >= stocks_.size() || stocks_[row] == text) return;
    stocks_[row] = text;
    emit dataChanged(index(row), index(row));
}

QString ProductVariantRowsModel::stockText(int row) const { return stocks_.value(row); }
// The row must exist here, whereas stockText() answers an empty text for one out of range.
docdb::Map ProductVariantRowsModel::selection(int row) const { return selections_.at(size_t(row)); }

// ---- The sheet ----

ProductOptionsVitrineState::ProductOptionsVitrineState(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db,
                                                       Produit product, LocalPatch onSaved, QObject* parent)
    : QObject(parent), session_(session), guard_(guard), db_(std::move(db)), product_(std::move(product)), onSaved_(std::move(onSaved)) {
    // The rows come first because rebuild() derives the combinations from them. Values are joined
    // with commas, the separator toOption() splits on.
    for (const ProduitOptionVitrine& o : product_.optionsVitrine)
        rows_.push_back(ProductOptionRow{o.id, o.nom, o.valeurs.join(QStringLiteral(", ")), o.obligatoire});
    suivreStockVariantes_ = product_.suivreStockVariantesVitrine;
    variants_.setEditable(suivreStockVariantes_);
    rebuild(product_.variantesVitrine);
    stale_ = false;
}

void ProductOptionsVitrineState::addOption() {
    // The new row has its own id from the start, and toOption() passes it on, so later renaming
    // does not change it. Until name and values are filled in, the row is ignored.
    rows_.push_back(ProductOptionRow{QUuid::createUuid().toString(QUuid::WithoutBraces), {}, {}, true});
    stale_ = true;
    emit changed();
}

void ProductOptionsVitrineState::removeOption(int index) {
    if (index < 0 || size_t(index) >= rows_.size()) return;
    rows_.erase(rows_.begin() + index);
    stale_ = true;
    emit changed();
}

// Leaves the variant table as it is and emits no changed(); the new name reaches the combinations
// at the next rebuild.
void ProductOptionsVitrineState::setName(int index, const QString& text) {
    if (index < 0 || size_t(index) >= rows_.size()) return;
    rows_[size_t(index)].nom = text;
    stale_ = true;
}

void ProductOptionsVitrineState::setValues(int index, const QString& text) {
    if (index < 0 || size_t(index) >= rows_.size()) return;
    rows_[size_t(index)].valeurs = text;
    stale_ = true;
}

// Whether an option is required does not affect the combinations, so stale_ is left alone.
void ProductOptionsVitrineState::setRequired(int index, bool on) {
    if (index < 0 || size_t(index) >= rows_.size()) return;
    rows_[size_t(index)].obligatoire = on;
}

// Switching off only locks the stock texts; they stay in the model and are there again when it is
// switched back on.
void ProductOptionsVitrineState::setSuivreStockVariantes(bool on) {
    if (!stockSwitchEnabled()) return;
    suivreStockVariantes_ = on;
    variants_.setEditable(on);
    emit changed();
}

std::vector<ProduitOptionVitrine> ProductOptionsVitrineState::currentOptions() const {
    std::vector<ProduitOptionVitrine> out;
    for (const ProductOptionRow& r : rows_)
        if (std::optional<ProduitOptionVitrine> o = r.toOption()) out.push_back(std::move(*o));
    return out;
}

// Three sizes and four colours give 12. Each option counted has at least one value, so the product
// never shrinks and stopping early cannot refuse a permitted set. Past the limit, the result may
// be lower than the full count.
qint64 ProductOptionsVitrineState::combinationCount() const {
    const std::vector<ProduitOptionVitrine> options = currentOptions();
    if (options.empty()) return 0;
    qint64 n = 1;
    for (const ProduitOptionVitrine& o : options) {
        n *= o.valeurs.size();
        if (n > kMaxCombinations) return n;  // enough to refuse, and no overflow on many options
    }
    return n;
}

bool ProductOptionsVitrineState::variantStockMatchesGlobal() const {
    return !suivreStockVariantes_ || variantStockTotal() == product_.stock;
}

// Exactly kMaxCombinations is still accepted. The toast is shown here, so callers only have to
// stop.
bool ProductOptionsVitrineState::refuseTooMany() {
    const qint64 n = combinationCount();
    if (n <= kMaxCombinations) return false;
    emit toast(false, trParams(QStringLiteral("storefront_variant_stock_too_many"), {{QStringLiteral("count"), QString::number(n)}}),
               T("error"));
    return true;
}

// The count is checked before the combinations are built, and a refusal leaves the present variant
// rows untouched.
bool ProductOptionsVitrineState::rebuild(const std::vector<ProduitVarianteVitrine>& from) {
    if (refuseTooMany()) return false;
    variants_.reset(ProduitVarianteVitrine::mergeWithCombinations(from, currentOptions()));
    return true;
}

// The current rows are passed as the source, so stocks already typed can be carried over to the
// new combinations. On refusal stale_ keeps its value, and the next attempt rebuilds again.
bool ProductOptionsVitrineState::refreshVariantsFromOptions(bool markDirty) {
    if (!rebuild(variants_.variants())) return false;
    stale_ = markDirty;
    emit changed();
    return true;
}

bool ProductOptionsVitrineState::enterStockTab() {
    if (!stale_) return true;
    return refreshVariantsFromOptions(false);
}

// A selection of Taille M and Couleur Rouge reads "Couleur: Rouge · Taille: M" if the map yields
// Couleur first; the order is the map's own.
QString ProductOptionsVitrineState::variantLabel(const docdb::Map& selection) {
    QStringList parts;
    for (const auto& [name, value] : selection) parts.append(name + QStringLiteral(": ") + value.toString());
    return parts.join(QStringLiteral(" · "));
}

// Mirrors the write made in save(), with null values where that one deletes fields. A change to
// the fields of one must be made in the other.
docdb::Map ProductOptionsVitrineState::localPatch(const std::vector<ProduitOptionVitrine>& options,
                                                  const std::vector<ProduitVarianteVitrine>& variants) const {
    docdb::Map p;
    if (options.empty()) {
        p.insert(PoK::optionsVitrine, docdb::Value());
        p.insert(PoK::variantesVitrine, docdb::Value());
        p.insert(PoK::suivreStockVariantesVitrine, false);
        return p;
    }
    p.insert(PoK::optionsVitrine, optionsStateOptionMaps(options));
    p.insert(PoK::variantesVitrine, suivreStockVariantes_ ? docdb::Value(optionsStateVariantMaps(variants)) : docdb::Value());
    p.insert(PoK::suivreStockVariantesVitrine, suivreStockVariantes_);
    return p;
}

bool ProductOptionsVitrineState::save() {
    const std::vector<ProduitOptionVitrine> options = currentOptions();
    // A name without values is refused only when no row is complete; next to a complete row,
    // unfinished ones are simply left out. With no names at all, saving clears the options.
    const bool anyNamed = std::any_of(rows_.begin(), rows_.end(), [](const ProductOptionRow& r) { return !r.nom.trimmed().isEmpty(); });
    if (anyNamed && options.empty()) {
        emit toast(false, T("storefront_options_invalid_values"), T("error"));
        return false;
    }
    if (refuseTooMany()) return false;
    if (stale_) {
        // The limit was checked just above against the same rows, so this rebuild cannot be
        // refused and its result is not tested.
        rebuild(variants_.variants());
        stale_ = false;
        emit changed();
    }
    const std::vector<ProduitVarianteVitrine> variants = variants_.variants();
    if (suivreStockVariantes_ && !options.empty()) {
        if (variants.empty()) {
            emit toast(false, T("storefront_variant_stock_required"), T("error"));
            return false;
        }
        // With a product stock of 10, variants of 4 and 5 add up to 9 and are refused, and the
        // toast names both figures.
        if (const qint64 sum = ProduitVarianteVitrine::totalStock(variants); sum != product_.stock) {
            emit toast(false,
                       trParams(QStringLiteral("storefront_variant_stock_must_match_global"),
                                {{QStringLiteral("total"), QString::number(sum)}, {QStringLiteral("global"), QString::number(product_.stock)}}),
                       T("error"));
            return false;
        }
    }
    const docdb::Value removed = docdb::FieldValue::deleteField();
    docdb::Map write;
    if (options.empty()) {
        write.insert(PoK::optionsVitrine, removed);
        write.insert(PoK::variantesVitrine, removed);
        // The switch is stored as false rather than deleted, unlike the two lists.
        write.insert(PoK::suivreStockVariantesVitrine, false);
    } else {
        write.insert(PoK::suivreStockVariantesVitrine, suivreStockVariantes_);
        write.insert(PoK::optionsVitrine, optionsStateOptionMaps(options));
        // With tracking off the options are still stored, but the variants and their stocks are
        // removed from the product.
        write.insert(PoK::variantesVitrine, suivreStockVariantes_ ? docdb::Value(optionsStateVariantMaps(variants)) : removed);
    }
    try {
        // Checked before the sheet closes, so a refusal keeps what was typed.
        product_.update(session_, guard_, db_, write);
    } catch (...) {
        emit toast(false, ErrorTexts::shown(std::current_exception()), T("error"));
        return false;
    }
    // Built from the same options and variants as the write, so the caller's copy matches what was
    // saved.
    const docdb::Map local = localPatch(options, variants);
    emit closeRequested();
    if (onSaved_) onSaved_(local);
    emit toast(true, T("storefront_options_saved"), T("operation_successful"));
    return true;
}
