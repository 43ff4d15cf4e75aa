#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/categorie.h"
#include "catalogue/editor/editor_ports.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The product editor's category chooser: the shop's categories (offline too, sorted), the one
// chosen, and the entry that creates one in the quick sheet.
class ProduitEditorCategories : public QObject {
    Q_OBJECT
public:
    ProduitEditorCategories(ProduitEditorPorts& ports, const CatalogueSources& sources, const QString& boutiqueId,
                            std::optional<QString> selected, QObject* parent = nullptr);

    // Reads the shop's categories; a read that fails says so.
    QCoro::Task<void> load();

    struct Entry {
        QString value;
        QString text;
        bool create = false;
    };
    // The create entry first, then the categories in their order.
    std::vector<Entry> entries() const;
    const std::vector<Categorie>& list() const { return categories_; }
    // The chooser's value: the selected id when the loaded list holds it.
    std::optional<QString> chooserValue() const;
    const std::optional<QString>& selectedId() const { return selected_; }

    // The create entry keeps the previous choice and opens the quick sheet.
    QCoro::Task<void> choose(QString value);
    QCoro::Task<void> showCreateSheet();
    // Joins the list when new, and is chosen.
    void apply(const Categorie& categorie);
    // Joins the list (once, sorted) without being chosen.
    void add(const Categorie& categorie);
    void setSelectedId(const QString& id);
    // As a draft or a fresh form holds it, without a word.
    void restoreSelected(std::optional<QString> id) { selected_ = std::move(id); }

signals:
    void changed();
    // The choice changed: its field's error goes.
    void chosen();
    // Already translated.
    void failed(const QString& text);

private:
    bool holds(const QString& id) const;

    ProduitEditorPorts& ports_;
    const CatalogueSources& sources_;
    const QString& boutiqueId_;
    std::vector<Categorie> categories_;
    std::optional<QString> selected_;
};
