/*
 * Runs the scan sheet: accepted codes wait in a queue, a single drain takes them one by one, and a
 * code's question is settled before the next code is taken. Questions share one latch:
 * waitForAnswer suspends the asking coroutine, the reply is stored in a field of its own, and
 * answer() wakes it. paused_ is up while a question is open or a save runs, and enqueue then drops
 * codes. Coroutines that touch the sheet after a wait first test their copy of alive_, because it
 * may be gone. Saving hands the lines to the scan service.
 */
#include "stock_control/inventaire_scan_sheet_state.h"

#include "catalogue/barcode_integrity.h"
#include "catalogue/categorie_keys.h"
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "platform/wait_latch.h"
#include "roles/user_action.h"
#include "session/session_user_source.h"
#include "stock/entrepot_stock_service.h"
#include "stock_control/inventaire_errors.h"
#include "stock_control/inventaire_new_product_state.h"
#include "stock_control/inventaire_scan_service.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcInventaireScanSheet, "dorvik.stock_control.inventaire_scan_sheet")

const QString kScanSheetNotTracked = trKey("inventory_product_not_tracked");
const QString kScanSheetAttachUnknown = trKey("inventory_attach_target_unknown");
const QString kScanSheetUnreadable = trKey("barcode_unreadable");
const QString kScanSheetQtyInvalid = trKey("inventory_scan_qty_invalid");
const QString kScanSheetWaitingAttach = trKey("inventory_waiting_attach");

// Gives a line's plain strings the array form that Produit::barcodesContain takes.
docdb::Array scanSheetTexts(const QStringList& list) {
    docdb::Array out;
    for (const QString& s : list) out.push_back(docdb::Value(s));
    return out;
}

// A thrown message as a person reads it: a leading "Exception: " is the thrower's, not ours.
QString scanSheetMessage(const std::exception& e) {
    QString text = QString::fromUtf8(e.what()).trimmed();
    // The loop strips repeated prefixes, so "Exception: Exception: stock" becomes "stock". A
    // message with no text gives way to the general error.
    static const QString prefix = QStringLiteral("Exception: ");
    while (text.startsWith(prefix)) text = text.mid(prefix.size()).trimmed();
    return text.isEmpty() ? AppTranslations::tr(InventaireErrors::error) : text;
}
}  // namespace

// The warehouses load in the background, so counting on the shop floor needn't wait for them;
// chooseEntrepotChip does nothing while the list is empty.
InventaireScanSheetState::InventaireScanSheetState(StockControlSources sources, Boutique shop, std::optional<LedgerCommitter> committer,
                                                   QObject* parent)
    : QObject(parent), s_(std::move(sources)), shop_(std::move(shop)), committer_(std::move(committer)) {
    runInBackground(loadEntrepots(), logBackgroundFailure(QStringLiteral("inventory scan warehouses")));
}

// The flag must go down before the latch fires: waitForAnswer returns its value, and a woken
// coroutine that read true would go on to use the destroyed sheet.
InventaireScanSheetState::~InventaireScanSheetState() {
    *alive_ = false;
    // A dialog still waited for wakes its coroutine, which sees the sheet gone.
    if (auto latch = std::exchange(latch_, nullptr)) latch->finish(false);
}

QCoro::Task<void> InventaireScanSheetState::loadEntrepots() {
    auto alive = alive_;
    std::vector<Entrepot> found;
    // Without a user the list stays empty but is still marked as loaded, which sets it apart from
    // a list still on its way.
    if (const std::optional<Utilisateur> user = s_.session.user()) {
        auto fetching = Entrepot::fetchForBoutique(*user, shop_.id, s_.db);
        found = co_await fetching;
        if (!*alive) co_return;
    }
    entrepots_ = std::move(found);
    entrepotsLoaded_ = true;
    emit changed();
}

// Falls back to the shop floor when a warehouse is wanted but none is picked, or the picked id is
// not in the loaded list. saveTask tests for that case, so a count meant for a warehouse isn't
// saved to the floor.
EmplacementStock InventaireScanSheetState::emplacement() const {
    if (onEntrepot() && entrepotId_) {
        for (const Entrepot& e : entrepots_)
            if (e.id == *entrepotId_) return EmplacementStock::entrepot(e.id, e.nom);
    }
    return EmplacementStock::rayon();
}

void InventaireScanSheetState::chooseRayon() {
    if (saving_) return;
    locationType_ = EmplacementStock::rayonType;
    entrepotId_.reset();
    emit changed();
    runInBackground(refreshStocks(), logBackgroundFailure(QStringLiteral("inventory scan stocks")));
}

// Switches the type before a warehouse is picked and keeps an earlier pick. Until there is one,
// emplacement() gives the shop floor, so the refresh reads the floor's stock.
void InventaireScanSheetState::chooseEntrepotChip() {
    if (saving_ || entrepots_.empty()) return;
    locationType_ = EmplacementStock::entrepotType;
    emit changed();
    runInBackground(refreshStocks(), logBackgroundFailure(QStringLiteral("inventory scan stocks")));
}

void InventaireScanSheetState::chooseEntrepot(const QString& id) {
    if (saving_) return;
    locationType_ = EmplacementStock::entrepotType;
    // The id is not checked here; emplacement() looks it up in the loaded list each time.
    entrepotId_ = id;
    emit changed();
    runInBackground(refreshStocks(), logBackgroundFailure(QStringLiteral("inventory scan stocks")));
}

QCoro::Task<void> InventaireScanSheetState::refreshStocks() {
    auto alive = alive_;
    // Each refresh takes a new number, and an older one stops when it finds the number changed. If
    // refresh 1 is still reading the floor when a warehouse is chosen, refresh 2 starts and the
    // late floor quantity is thrown away in loadStock.
    const int generation = ++stockGeneration_;
    // The ids are copied before the first wait because lines can be added, moved or removed while
    // the stocks load. A new product is held nowhere yet, so its stock is 0 at any location.
    QStringList ids;
    for (InventaireScanLine& l : lines_) {
        if (l.isNew) l.stockActuel = 0;
        else ids << l.produit.id;
    }
    emit linesChanged();
    for (const QString& id : ids) {
        auto loading = loadStock(id);
        co_await loading;
        if (!*alive || generation != stockGeneration_) co_return;
    }
}

QCoro::Task<void> InventaireScanSheetState::loadStock(QString produitId) {
    auto alive = alive_;
    // Takes the current number without raising it, so reading one line's stock doesn't cancel a
    // refresh that is running.
    const int generation = stockGeneration_;
    qint64 quantite = 0;
    try {
        auto reading = EntrepotStockService::qtyAtEmplacement(shop_.id, emplacement(), produitId, s_.db, s_.guard);
        quantite = co_await reading;
    } catch (const std::exception& e) {
        // The value shown stays.
        qCWarning(lcInventaireScanSheet) << "stock of" << produitId << "not read:" << e.what();
        co_return;
    }
    if (!*alive || generation != stockGeneration_) co_return;
    // The row is looked up after the read, since a count moves its line to the top and a removal
    // shifts the others. A line removed meanwhile is left alone.
    const int row = rowOf(produitId);
    if (row < 0 || lines_[size_t(row)].isNew) co_return;
    lines_[size_t(row)].stockActuel = quantite;
    emit linesChanged();
}

// ---- Codes

void InventaireScanSheetState::enqueue(const QString& raw) {
    // Codes read while a question is open or a save runs are dropped here, not kept for later.
    if (saving_ || paused_) return;
    const std::optional<QString> code = BarcodeIntegrity::accept(raw);
    if (!code) {
        noteUnreadable();
        return;
    }
    queue_.append(*code);
    startDrain();
}

void InventaireScanSheetState::startDrain() {
    // A running drain picks up the new code by itself. A second one would handle two codes at once
    // and could ask two questions.
    if (draining_) return;
    runInBackground(drain(), logBackgroundFailure(QStringLiteral("inventory scan queue")));
}

QCoro::Task<void> InventaireScanSheetState::drain() {
    if (draining_) co_return;
    auto alive = alive_;
    draining_ = true;
    // If manual entry opens during a lookup, the loop ends with codes still queued; enterManually
    // then starts another drain for them.
    while (!queue_.isEmpty() && !paused_ && !saving_) {
        const QString code = queue_.takeFirst();
        // An error ends the handling of this code alone, and the loop goes on to the next.
        try {
            auto handling = dispatch(code);
            co_await handling;
        } catch (const std::exception& e) {
            qCWarning(lcInventaireScanSheet) << "code" << code << "not handled:" << e.what();
        }
        // draining_ is not lowered on this path, because the member went away with the sheet.
        if (!*alive) co_return;
    }
    draining_ = false;
}

QCoro::Task<void> InventaireScanSheetState::dispatch(QString code) {
    auto alive = alive_;
    // The order of the tests matters. While a code waits to be attached, the next one read names
    // its target, so it must not open the quantity question of a line that holds it.
    if (pendingAttach_) {
        auto attaching = completeAttach(code);
        co_await attaching;
        co_return;
    }
    // A line already in the count is found without a read, which also finds products made during
    // the count that are not stored yet.
    if (const int row = findLocal(code); row >= 0) {
        auto editing = editLineQuantity(lines_[size_t(row)].produit.id);
        co_await editing;
        co_return;
    }
    auto looking = lookup(code);
    const std::optional<Produit> found = co_await looking;
    // A question or a save may have begun during the lookup. This code is then dropped, or it
    // would ask on top of the other.
    if (!*alive || paused_) co_return;
    if (!found) {
        auto asking = askUnknown(code);
        co_await asking;
    } else if (!found->suivreStock) {
        setFeedback(AppTranslations::tr(kScanSheetNotTracked), true);
    } else {
        auto upserting = upsertWithQuantity(*found, {});
        co_await upserting;
    }
}

int InventaireScanSheetState::findLocal(const QString& code) const {
    // Codes waiting to be attached count as the line's own, so scanning one again before the save
    // finds its line and doesn't ask about an unknown code.
    for (size_t i = 0; i < lines_.size(); ++i) {
        const InventaireScanLine& l = lines_[i];
        if (l.produit.hasBarcode(code) || Produit::barcodesContain(scanSheetTexts(l.barcodesToAttach), code)) return int(i);
    }
    return -1;
}

int InventaireScanSheetState::rowOf(const QString& produitId) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].produit.id == produitId) return int(i);
    return -1;
}

QCoro::Task<std::optional<Produit>> InventaireScanSheetState::lookup(QString code) {
    try {
        // Found by the code's equivalent forms through the barcode index, each held to hasBarcode.
        auto finding = Produit::findByBarcodeInBoutique(s_.guard, s_.db, code, shop_.id);
        std::optional<Produit> found = co_await finding;
        co_return found;
    } catch (const std::exception& e) {
        qCWarning(lcInventaireScanSheet) << "code" << code << "not looked up:" << e.what();
    }
    co_return std::nullopt;
}

// ---- Quantities

QCoro::Task<void> InventaireScanSheetState::upsertWithQuantity(Produit produit, QStringList attach) {
    auto alive = alive_;
    // A product keeps a single line, so a second scan edits it. With two lines the scan service
    // would queue two corrections: holding 10, two lines counted at 8 would each take off 2.
    if (const int row = rowOf(produit.id); row >= 0) {
        InventaireScanLine& line = lines_[size_t(row)];
        for (const QString& code : attach) {
            if (line.produit.hasBarcode(code) || Produit::barcodesContain(scanSheetTexts(line.barcodesToAttach), code) ||
                line.barcodesToAttach.contains(code))
                continue;
            line.barcodesToAttach << code;
        }
        emit linesChanged();
        auto editing = editLineQuantity(produit.id);
        co_await editing;
        co_return;
    }
    // On the shop floor the product was just read with its stock: reading it again would only
    // repeat that read. A warehouse keeps its quantity in a row of its own.
    qint64 stock = produit.stock;
    const EmplacementStock where = emplacement();
    // If the warehouse can't be read, the question still opens and shows the product's own stock.
    if (!where.isRayon()) {
        try {
            auto reading = EntrepotStockService::qtyAtEmplacement(shop_.id, where, produit.id, s_.db, s_.guard);
            stock = co_await reading;
        } catch (const std::exception& e) {
            qCWarning(lcInventaireScanSheet) << "stock of" << produit.id << "not read, its own shown:" << e.what();
        }
        // A dialog or the save began meanwhile: this code goes, as one read then would.
        if (!*alive || paused_) co_return;
    }
    // No starting quantity is passed, as nothing has been counted for this product yet. On a
    // cancel no line is added.
    auto asking = askQuantity(stock, produit.nom, std::nullopt);
    const std::optional<qint64> counted = co_await asking;
    if (!*alive || !counted) co_return;
    InventaireScanLine line;
    line.produit = produit;
    line.quantite = *counted;
    line.stockActuel = stock;
    line.barcodesToAttach = attach;
    lines_.insert(lines_.begin(), std::move(line));
    emit linesChanged();
    // The dialog may have stayed open long: the quantity shown is read again.
    runInBackground(loadStock(produit.id), logBackgroundFailure(QStringLiteral("inventory scan stock")));
    showCounted(produit.nom, *counted);
}

QCoro::Task<void> InventaireScanSheetState::editLineQuantity(QString produitId) {
    auto alive = alive_;
    int row = rowOf(produitId);
    if (row < 0) co_return;
    // The reference serves to build the question and must not be used after the wait: lines can be
    // removed or moved while the dialog is open, so the row is found again by product id.
    const InventaireScanLine& l = lines_[size_t(row)];
    auto asking = askQuantity(l.stockActuel, l.produit.nom, l.quantite);
    const std::optional<qint64> counted = co_await asking;
    if (!*alive || !counted) co_return;
    row = rowOf(produitId);
    if (row < 0) co_return;
    // The line is moved out, erased and put back on top, so the last one counted comes first. A
    // cancel returned earlier and left the line in place.
    InventaireScanLine line = std::move(lines_[size_t(row)]);
    lines_.erase(lines_.begin() + row);
    line.quantite = *counted;
    const QString nom = line.produit.nom;
    lines_.insert(lines_.begin(), std::move(line));
    emit linesChanged();
    showCounted(nom, *counted);
}

QCoro::Task<std::optional<qint64>> InventaireScanSheetState::askQuantity(qint64 stock, QString nom, std::optional<qint64> initial) {
    // No value comes back when another question is open, when the sheet is gone or when the user
    // cancels; callers treat the three alike and change no quantity.
    if (latch_) co_return std::nullopt;  // one question at a time
    quantity_ = QuantityQuestion{nom, stock, initial, QString()};
    quantityAnswer_.reset();
    auto waiting = waitForAnswer(Dialog::quantity);
    if (!co_await waiting) co_return std::nullopt;
    // The answer is copied before closeDialog, whose signals may lead a listener to open another
    // question and reset the field.
    const std::optional<qint64> answer = quantityAnswer_;
    quantity_.reset();
    closeDialog();
    co_return answer;
}

bool InventaireScanSheetState::submitQuantity(const QString& text) {
    if (dialog_ != Dialog::quantity || !quantity_) return false;
    bool ok = false;
    // Text that is not a whole number, a negative one or one too large for 64 bits keeps the
    // dialog open with an error. " 12 " gives 12, while "1.5" and an empty text are refused. 0 is
    // a valid count.
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 0) {
        quantity_->error = AppTranslations::tr(kScanSheetQtyInvalid);
        emit dialogChanged();
        return false;
    }
    // Stored before answer(), since the waiting coroutine may resume inside that call and read it
    // at once.
    quantityAnswer_ = n;
    answer();
    return true;
}

void InventaireScanSheetState::cancelQuantity() {
    if (dialog_ != Dialog::quantity) return;
    quantityAnswer_.reset();
    answer();
}

void InventaireScanSheetState::increment(int row) {
    // Stepping a quantity is allowed while a question is open; a running save alone blocks it.
    // That is one reason coroutines look rows up again after a wait.
    if (saving_ || row < 0 || row >= int(lines_.size())) return;
    ++lines_[size_t(row)].quantite;
    emit linesChanged();
}

void InventaireScanSheetState::decrement(int row) {
    if (saving_ || row < 0 || row >= int(lines_.size()) || lines_[size_t(row)].quantite <= 0) return;
    --lines_[size_t(row)].quantite;
    emit linesChanged();
}

void InventaireScanSheetState::editLine(int row) {
    // Unlike the step buttons this opens a question, so it is also refused while another one is
    // open.
    if (saving_ || paused_ || row < 0 || row >= int(lines_.size())) return;
    runInBackground(editLineQuantity(lines_[size_t(row)].produit.id), logBackgroundFailure(QStringLiteral("inventory scan line")));
}

void InventaireScanSheetState::removeLine(int row) {
    if (saving_ || row < 0 || row >= int(lines_.size())) return;
    InventaireScanLine gone = std::move(lines_[size_t(row)]);
    lines_.erase(lines_.begin() + row);
    // The category made with this line goes to the next new line that embeds it, or it would
    // never be written while that product names it.
    if (gone.isNew && gone.nouvelleCategorieId && gone.nouvelleCategorieDoc) {
        const QString id = *gone.nouvelleCategorieId;
        // Nothing has to move if another line already carries the category's document.
        const bool carried = std::any_of(lines_.begin(), lines_.end(), [&](const InventaireScanLine& l) {
            return l.nouvelleCategorieId == id && l.nouvelleCategorieDoc;
        });
        if (!carried) {
            // For example, line A made category K and line B uses it. Removing A gives B both K's
            // id and its document, so the save still writes K. One line is enough, because the
            // scan service writes a category once.
            for (InventaireScanLine& l : lines_) {
                if (!l.isNew || records::textForm(l.produit.categorie.value(CategorieKeys::id)).value_or(QString()) != id) continue;
                l.nouvelleCategorieId = gone.nouvelleCategorieId;
                l.nouvelleCategorieDoc = gone.nouvelleCategorieDoc;
                break;
            }
        }
    }
    emit linesChanged();
}

qint64 InventaireScanSheetState::totalQuantite() const {
    qint64 total = 0;
    // A negative quantity adds 0, which matches how the scan service counts it.
    for (const InventaireScanLine& l : lines_) total += std::max<qint64>(0, l.quantite);
    return total;
}

std::vector<Categorie> InventaireScanSheetState::sessionCategories() const {
    std::vector<Categorie> out;
    // Gathers the categories the lines embed, including those made during this count and not
    // stored yet, so that the next new product can use them. A category without an id or a name is
    // skipped, and of several with the same id the topmost line's is kept.
    for (const InventaireScanLine& l : lines_) {
        const docdb::Map& c = l.produit.categorie;
        const QString id = records::textForm(c.value(CategorieKeys::id)).value_or(QString());
        const QString nom = records::textForm(c.value(CategorieKeys::nom)).value_or(QString());
        if (id.isEmpty() || nom.isEmpty()) continue;
        if (std::any_of(out.begin(), out.end(), [&](const Categorie& k) { return k.id == id; })) continue;
        try {
            out.push_back(Categorie::fromJson(id, c));
        } catch (const records::RecordError& e) {
            qCWarning(lcInventaireScanSheet) << "line category" << id << "unreadable, not offered:" << e.field();
        }
    }
    return out;
}

// ---- Unknown codes

bool InventaireScanSheetState::canAttach() const { return s_.session.can(UserAction::ajouterModifierDesProduits); }
bool InventaireScanSheetState::canCreate() const { return s_.session.can(UserAction::ajouterModifierDesProduits); }

QCoro::Task<void> InventaireScanSheetState::askUnknown(QString code) {
    auto alive = alive_;
    if (latch_) co_return;
    unknownCode_ = code;
    // Ignoring is the starting answer, so a dialog that ends without a choice neither creates nor
    // attaches.
    unknownAnswer_ = UnknownAnswer::ignore;
    auto waiting = waitForAnswer(Dialog::unknown);
    if (!co_await waiting) co_return;
    const UnknownAnswer choice = unknownAnswer_;
    unknownCode_.clear();
    // closeDialog is not called on this path, so paused_ stays up between the two dialogs and no
    // code slips in. The right is tested again here, whatever the dialog offered.
    if (choice == UnknownAnswer::create && canCreate()) {
        dialog_ = Dialog::none;
        auto creating = createFromBarcode(code);
        co_await creating;
        co_return;
    }
    closeDialog();
    // The code is just remembered here. The next code read names the product to attach it to, in
    // completeAttach.
    if (choice == UnknownAnswer::attach && canAttach()) {
        pendingAttach_ = code;
        setFeedback(AppTranslations::trParams(kScanSheetWaitingAttach, {{QStringLiteral("code"), code}}));
    }
}

InventaireNewProductState* InventaireScanSheetState::newProduct() const { return newProduct_.data(); }

void InventaireScanSheetState::answerUnknown(UnknownAnswer a) {
    if (dialog_ != Dialog::unknown) return;
    unknownAnswer_ = a;
    answer();
}

void InventaireScanSheetState::cancelAttach() {
    pendingAttach_.reset();
    clearFeedback();
}

QCoro::Task<void> InventaireScanSheetState::completeAttach(QString code) {
    auto alive = alive_;
    // Reading the waiting code a second time can't name a target. It is reported, and the code
    // goes on waiting.
    if (code == pendingAttach_) {
        setFeedback(AppTranslations::tr(kScanSheetAttachUnknown), true);
        co_return;
    }
    std::optional<Produit> target;
    if (const int row = findLocal(code); row >= 0) {
        target = lines_[size_t(row)].produit;
    } else {
        auto looking = lookup(code);
        target = co_await looking;
        if (!*alive) co_return;
    }
    // An unknown or untracked target leaves the code waiting, so another product can be scanned.
    // pendingAttach_ is tested again because cancelAttach may have run during the lookup.
    if (!target || !target->suivreStock || !pendingAttach_) {
        setFeedback(AppTranslations::tr(kScanSheetAttachUnknown), true);
        co_return;
    }
    // The code is copied and the field cleared before the quantity question, so codes read after
    // it are handled as ordinary ones.
    const QString pending = *pendingAttach_;
    pendingAttach_.reset();
    clearFeedback();
    auto upserting = upsertWithQuantity(*target, {pending});
    co_await upserting;
}

QCoro::Task<void> InventaireScanSheetState::createFromBarcode(QString code) {
    auto alive = alive_;
    if (latch_) co_return;
    // The sheet is the dialog state's parent, so if the sheet goes while the dialog is open, the
    // state is deleted with it and the early return below has nothing to free.
    auto* dialog = new InventaireNewProductState(s_, shop_, code, sessionCategories(), s_.session.can(UserAction::ajouterModifierCategorie), this);
    newProduct_ = dialog;
    connect(dialog, &InventaireNewProductState::finished, this, &InventaireScanSheetState::answer);
    auto waiting = waitForAnswer(Dialog::newProduct);
    if (!co_await waiting) co_return;
    // The draft is copied while the dialog state still exists. No draft means that the user gave
    // up, and no line is made.
    const std::optional<InventaireNewProductDraft> draft = dialog->draft();
    newProduct_ = nullptr;
    // Its own signal is still running.
    dialog->deleteLater();
    closeDialog();
    if (!draft) co_return;
    // Draws an id without writing a document. The product lives in its line until the scan service
    // stores it under this id.
    const QString id = s_.db.collection(ProduitKeys::collection).doc().id();
    // Enough fields for the sheet to handle the product like a stored one; the scanned code is
    // among them so that findLocal finds the line. The units stay empty because the scan service
    // makes the sale unit when it saves.
    const docdb::Map data{{ProduitKeys::nom, draft->nom},
                          {ProduitKeys::suivreStock, true},
                          {ProduitKeys::stock, 0},
                          {ProduitKeys::prixVente, draft->prixVente},
                          {ProduitKeys::prixAchat, draft->prixAchat},
                          {ProduitKeys::codeBarres, docdb::Array{docdb::Value(code)}},
                          {ProduitKeys::categorie, docdb::Value(draft->categorie)},
                          {ProduitKeys::conditionnements, docdb::Array{}}};
    InventaireScanLine line;
    line.produit = Produit::fromJson(id, data);
    line.quantite = draft->quantite;
    line.isNew = true;
    line.nouvelleCategorieId = draft->nouvelleCategorieId;
    line.nouvelleCategorieDoc = draft->nouvelleCategorieDoc;
    lines_.insert(lines_.begin(), std::move(line));
    emit linesChanged();
    showCounted(draft->nom, draft->quantite);
}

// ---- Manual entry

void InventaireScanSheetState::enterManually() {
    if (saving_ || dialog_ != Dialog::none) return;
    // The lambda captures nothing and takes the sheet and the flag as parameters: a coroutine
    // copies its parameters into its frame, while captures would go with the temporary lambda at
    // its first wait.
    runInBackground(
        [](InventaireScanSheetState* self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
            self->manualAnswer_.reset();
            auto waiting = self->waitForAnswer(Dialog::manual);
            if (!co_await waiting || !*alive) co_return;
            const std::optional<QString> code = self->manualAnswer_;
            // The dialog must be closed first, because enqueue drops codes while paused_ is up.
            self->closeDialog();
            if (code && !code->trimmed().isEmpty()) self->enqueue(code->trimmed());
            else self->startDrain();  // the codes kept while it was open
        }(this, alive_),
        logBackgroundFailure(QStringLiteral("inventory manual code")));
}

void InventaireScanSheetState::answerManual(const std::optional<QString>& code) {
    if (dialog_ != Dialog::manual) return;
    // No value means cancelled; the waiting coroutine then goes on with the codes already queued.
    manualAnswer_ = code;
    answer();
}

// ---- Dialogs

QCoro::Task<bool> InventaireScanSheetState::waitForAnswer(Dialog dialog) {
    // Callers make sure that no question is open before they come here. Replacing a latch still
    // waited on would leave the first coroutine asleep for good.
    auto alive = alive_;
    paused_ = true;
    // The codes read before the question are not this one's: they go. Manual entry keeps them.
    if (dialog != Dialog::manual) queue_.clear();
    // The local pointer keeps the latch alive through the wait, since answer() empties latch_
    // before it fires.
    auto latch = std::make_shared<platform::WaitLatch>();
    latch_ = latch;
    dialog_ = dialog;
    ++questionSerial_;
    emit dialogChanged();
    emit changed();
    co_await qCoro(latch.get(), &platform::WaitLatch::fired);
    // Tells whether the sheet still exists, not what the user chose; the choice is in the field of
    // that question.
    co_return *alive;
}

void InventaireScanSheetState::answer() {
    // latch_ is emptied before it fires, so a second answer does nothing and the woken coroutine
    // can open a new question straight away, as creating a product after an unknown code does.
    if (auto latch = std::exchange(latch_, nullptr)) latch->finish(true);
}

void InventaireScanSheetState::closeDialog() {
    dialog_ = Dialog::none;
    // A save may have started while the dialog was open; codes then stay blocked until it ends.
    paused_ = saving_;
    emit dialogChanged();
    emit changed();
}

// ---- Feedback

void InventaireScanSheetState::noteUnreadable() {
    const qint64 now = s_.clock.nowMs();
    // The time is noted when the message is shown, not for the readings skipped. A steady run of
    // bad readings therefore shows it again once kUnreadableQuietMs have passed since the last
    // showing.
    if (lastUnreadableAt_ && now - *lastUnreadableAt_ < kUnreadableQuietMs) return;
    lastUnreadableAt_ = now;
    setFeedback(AppTranslations::tr(kScanSheetUnreadable), true);
}

void InventaireScanSheetState::setFeedback(const QString& text, bool isError) {
    feedback_ = text;
    feedbackIsError_ = isError;
    emit feedbackChanged();
    emit changed();
}

void InventaireScanSheetState::clearFeedback() { setFeedback(QString(), false); }

void InventaireScanSheetState::showCounted(const QString& nom, qint64 quantite) {
    setFeedback(nom + QStringLiteral(" · ") + QString::number(quantite));
}

// ---- Save

void InventaireScanSheetState::save() { runInBackground(saveTask(), logBackgroundFailure(QStringLiteral("inventory scan save"))); }

QCoro::Task<void> InventaireScanSheetState::saveTask() {
    auto alive = alive_;
    // The tests up to the flags run without a wait, so a second call can't pass this one while a
    // save is running.
    if (saving_) co_return;
    if (lines_.empty()) {
        setFeedback(AppTranslations::tr(InventaireErrors::noScanLines), true);
        co_return;
    }
    // Catches a warehouse count with no warehouse found, for which emplacement() falls back to the
    // shop floor.
    if (onEntrepot() && !emplacement().entrepotId) {
        setFeedback(AppTranslations::tr(InventaireErrors::selectWarehouse), true);
        co_return;
    }
    // With saving_ up, the methods that step, edit or remove a line and those that change the
    // location do nothing. With paused_ up, new codes are dropped.
    saving_ = true;
    paused_ = true;
    emit changed();
    const QString note = note_.trimmed();
    try {
        // The scanned count's writer fills and commits its one ledger batch.
        InventaireScanService writer(s_, committer_);
        // The lines are passed by value, so the writer works on its own copy and the sheet keeps
        // its lines for another try if the save fails.
        auto committing = writer.commit(shop_, emplacement(), lines_, note.isEmpty() ? std::nullopt : std::optional<QString>(note));
        co_await committing;
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        // After a failure the sheet can be used again, but codes stay blocked if a dialog is still
        // open.
        saving_ = false;
        paused_ = dialog_ != Dialog::none;
        setFeedback(scanSheetMessage(e), true);
        co_return;
    }
    if (!*alive) co_return;
    // paused_ is not lowered after a success, so codes read while the sheet is closing don't enter
    // a count that is already written.
    saving_ = false;
    emit changed();
    emit saved();
}
