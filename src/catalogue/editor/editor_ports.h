#pragma once

#include "catalogue/categorie.h"
#include "catalogue/editor/produit_merge.h"
#include "catalogue/produit.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

enum class PictureSource { gallery, camera };

// What the editor asks of the person through dialogs and sheets; the page answers with widgets,
// tests with scripted answers.
class ProduitEditorPorts {
public:
    virtual ~ProduitEditorPorts() = default;
    // A yes/no dialog with translated texts; true on yes.
    virtual QCoro::Task<bool> confirm(QString title, QString message) = 0;
    // The duplicate sheet; none when it was dismissed.
    virtual QCoro::Task<std::optional<ProduitDuplicateAction>> askDuplicate(Produit existing, docdb::Map incoming) = 0;
    // The quick category sheet; the category it created or found, none when closed.
    virtual QCoro::Task<std::optional<Categorie>> createCategory() = 0;
    // A picture taken with the camera, as a local file; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> takePhoto() = 0;
    virtual bool hasCamera() const = 0;
};
