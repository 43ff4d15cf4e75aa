/*
 * Holds the ticks of a selection dialog and writes one switch for the ticked products. toggle and
 * setSelectAll keep the id list and the select-all box in step; update turns the ids into one
 * patch each, awaits the bulk writer, then reports by signals. The updating flag is set before the
 * wait and makes canUpdate false, so a second press during the write does nothing.
 */
#include "categories/produit_selection_state.h"

#include "catalogue/catalogue_rights.h"
#include "categories/categorie_actions_state.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"

#include <QPointer>

namespace K = ProduitKeys;
namespace S = CategorieSwitches;

ProduitSelectionState::ProduitSelectionState(CategorieSwitch which, std::vector<Produit> products, Boutique shop,
                                             ProduitBulkWriter writer, QObject* parent)
    : QObject(parent), which_(which), products_(std::move(products)), shop_(std::move(shop)), writer_(std::move(writer)) {}

void ProduitSelectionState::toggle(const QString& id) {
    if (selected_.contains(id)) selected_.removeAll(id);
    else selected_.append(id);
    // Comparing sizes is enough as long as ids are unique: with 3 products the third tick sets the
    // box, and removing one clears it.
    selectAll_ = selected_.size() == qsizetype(products_.size());
    emit changed();
}

void ProduitSelectionState::setSelectAll(bool on) {
    selectAll_ = on;
    selected_.clear();
    if (on)
        for (const Produit& p : products_) selected_.append(p.id);
    emit changed();
}

QString ProduitSelectionState::availableText() const {
    return QString::number(products_.size()) + QStringLiteral(" articles disponibles");
}

// The plural starts at 2, so both 0 and 1 stay singular, and the noun and the participle take the
// same "s".
QString ProduitSelectionState::selectedText() const {
    const qsizetype n = selected_.size();
    const QString s = n > 1 ? QStringLiteral("s") : QString();
    return QString::number(n) + QStringLiteral(" article") + s + QStringLiteral(" sélectionné") + s;
}

QCoro::Task<void> ProduitSelectionState::update(bool value) {
    if (!canUpdate()) co_return;
    QPointer<ProduitSelectionState> self(this);
    // Refers to a static table, so it stays valid across the wait.
    const CategorieSwitchTexts& t = S::texts(which_);
    updating_ = true;
    emit changed();
    emit waitRequested(true);
    std::vector<ProduitBulkPatch> changes;
    // Patches follow the order of ticking; an id without a product is skipped, and the total below
    // counts only the patches made.
    for (const QString& id : selected_) {
        const auto it = std::find_if(products_.begin(), products_.end(), [&](const Produit& p) { return p.id == id; });
        if (it != products_.end()) changes.push_back({*it, docdb::Map{{t.key, value}}});
    }
    const int total = int(changes.size());
    std::optional<ProduitBulkReport> report;
    std::exception_ptr failure;
    try {
        report = co_await writer_.write(std::move(changes), CategorieActionsState::switchTag);
    } catch (...) {
        failure = std::current_exception();
    }
    // The dialog may be gone after the wait, so this comes before any signal or member.
    if (!self) co_return;
    emit waitRequested(false);
    updating_ = false;
    if (failure) {
        // The specific causes are tested first: a refusal of rights, then a cache miss told as a
        // connection problem, then the general message.
        if (CatalogueRights::isRefusal(failure)) emit toast(false, ::tr(CatalogueRights::refusedKey), S::errorTitle);
        else if (isFirestoreCacheMiss(failure)) emit toast(false, S::writeOffline, S::connectionTitle);
        else emit toast(false, S::writeFailed, S::errorTitle);
        emit changed();
        co_return;
    }
    // With 10 ticked and 2 refused, the 8 that landed or are pending lose their tick and the
    // dialog stays open on the other 2.
    if (const int refused = report->refusedCount(); refused > 0) {
        // What landed is left out of the selection: pressing again writes only the rest.
        for (const QString& id : report->written + report->pending) selected_.removeAll(id);
        selectAll_ = false;
        emit toast(false, CategorieActionsState::partialText(refused, total), S::errorTitle);
        emit changed();
        co_return;
    }
    const int n = total;
    // The close request goes out before the toast and updated().
    emit closeRequested();
    emit toast(true, (value ? t.enabledOn : t.disabledOn) + QString::number(n) + QStringLiteral(" article") +
                         (n > 1 ? QStringLiteral("s") : QString()),
               S::updatedTitle);
    emit updated();
}
