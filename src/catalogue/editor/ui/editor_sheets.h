#pragma once

#include "catalogue/categorie.h"
#include "catalogue/editor/editor_ports.h"
#include "catalogue/editor/produit_merge.h"
#include "catalogue/produit.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class SessionUserSource;
class ProduitImageLoader;
class QWidget;
class ToastCenter;

// The product editor's sheets; each completes when it closes.
namespace EditorSheets {

// The quick category sheet: the category created or found, none when closed without one. hintKey:
// the line under its title.
QCoro::Task<std::optional<Categorie>> showCreateCategorySheet(
    const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, Boutique shop, ToastCenter& toasts,
    QWidget* host,
    QString hintKey = QStringLiteral("create_category_from_product_hint"));

// The duplicate sheet with the merge preview; none when dismissed.
QCoro::Task<std::optional<ProduitDuplicateAction>> showProductDuplicateMergeSheet(
    ProduitImageLoader& images, Boutique shop, Produit existing, QStringList incomingBarcodes, docdb::Map incoming, QWidget* host);

// The source chooser of the picture; none when cancelled.
QCoro::Task<std::optional<PictureSource>> chooseSource(bool cameraOffered, QWidget* host);

}  // namespace EditorSheets
