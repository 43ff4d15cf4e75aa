/*
 * Reads a shop's categories, offers them to a chooser with a create entry in front, and tracks the
 * selected one. The selection is an id stored apart from the loaded list, so it can be set before
 * load() has run and shows once the list holds it. A choice emits chosen before changed, so a
 * listener can drop the field's error before the view refreshes.
 */
#include "catalogue/editor/produit_editor_categories.h"

#include "catalogue/editor/editor_rules.h"
#include "catalogue/failure_text.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcEditorCategories, "dorvik.catalogue.editor")
}  // namespace

ProduitEditorCategories::ProduitEditorCategories(ProduitEditorPorts& ports, const CatalogueSources& sources, const QString& boutiqueId,
                                                 std::optional<QString> selected, QObject* parent)
    : QObject(parent), ports_(ports), sources_(sources), boutiqueId_(boutiqueId), selected_(std::move(selected)) {}

QCoro::Task<void> ProduitEditorCategories::load() {
    try {
        auto read = getQueryOfflineSafe(sources_.guard, Categorie::get(sources_.db, boutiqueId_));
        const docdb::QuerySnapshot snap = co_await read;
        std::vector<Categorie> loaded;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            try {
                // Each document is parsed in its own try, so one malformed record is logged and
                // skipped instead of hiding the rest.
                loaded.push_back(Categorie::fromJson(doc.id(), doc.data()));
            } catch (const records::RecordError& e) {
                qCWarning(lcEditorCategories) << "skipped unreadable category" << doc.id() << e.field();
            }
        }
        EditorRules::sortCategories(loaded);
        // The list is replaced in one step after the whole read. When the read throws, the earlier
        // list stays, and changed still follows failed.
        categories_ = std::move(loaded);
    } catch (...) {
        emit failed(CatalogueFeedback::failureText(std::current_exception()));
    }
    emit changed();
}

std::vector<ProduitEditorCategories::Entry> ProduitEditorCategories::entries() const {
    std::vector<Entry> out{{EditorRules::createCategoryValue, ::tr(QStringLiteral("create_category")), true}};
    for (const Categorie& c : categories_)
        if (!c.id.isEmpty()) out.push_back({c.id, c.nom, false});
    return out;
}

bool ProduitEditorCategories::holds(const QString& id) const {
    return std::any_of(categories_.begin(), categories_.end(), [&](const Categorie& k) { return k.id == id; });
}

std::optional<QString> ProduitEditorCategories::chooserValue() const {
    // An id missing from the list gives no value here, but selected_ keeps it, so a category set
    // before loading appears after the load.
    if (!selected_ || !holds(*selected_)) return std::nullopt;
    return selected_;
}

QCoro::Task<void> ProduitEditorCategories::choose(QString value) {
    if (value == EditorRules::createCategoryValue) {
        emit changed();  // the chooser goes back to the previous choice
        co_await showCreateSheet();
        co_return;
    }
    selected_.reset();
    if (!value.isEmpty()) selected_ = value;
    emit chosen();
    emit changed();
}

QCoro::Task<void> ProduitEditorCategories::showCreateSheet() {
    if (boutiqueId_.isEmpty()) co_return;
    // This object may be destroyed while the sheet is open, so the result is applied only if it
    // still exists.
    QPointer<ProduitEditorCategories> alive(this);
    const std::optional<Categorie> made = co_await ports_.createCategory();
    if (alive && made) apply(*made);
}

void ProduitEditorCategories::apply(const Categorie& c) {
    if (!holds(c.id)) {
        categories_.push_back(c);
        EditorRules::sortCategories(categories_);
    }
    // Runs for a category already listed too: it is selected without being added twice.
    selected_ = c.id;
    emit chosen();
    emit changed();
}

void ProduitEditorCategories::add(const Categorie& c) {
    if (holds(c.id)) return;
    categories_.push_back(c);
    EditorRules::sortCategories(categories_);
    emit changed();
}

void ProduitEditorCategories::setSelectedId(const QString& id) {
    selected_ = id;
    emit chosen();
    emit changed();
}
