#pragma once

#include "backend/backend_handlers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace backend {

// The product a "createProduct" job asked for, or why there is none (a text shown on the job).
struct AiProduitCreation {
    QString produitId;
    std::optional<QString> refusal;
};

// Creates the product with the defaults of the application's own creation: the locked name or
// the suggested one, the barcodes and switches of the draft, the draft's category else the
// suggested one (found by name, or created when the caller may add categories), the suggested
// prices in stored units and the generated picture, else the sent photo.
QCoro::Task<AiProduitCreation> createProductForJob(std::shared_ptr<BackendContext> ctx, Caller caller, QString jobId,
                                                   docdb::Map request, docdb::Map result);

// The shop a request names, when it is one of the caller's enterprise.
QCoro::Task<std::optional<docdb::Map>> callersShop(std::shared_ptr<BackendContext> ctx, QString entrepriseId,
                                                   QString boutiqueId);

namespace AiCreationText {
inline const QString noShop = QStringLiteral("La boutique du produit est introuvable.");
inline const QString noName = QStringLiteral("Aucun nom de produit : saisissez-en un puis relancez le traitement.");
inline const QString noCategory =
    QStringLiteral("Aucune catégorie n'a pu être choisie pour ce produit : créez-la puis relancez le traitement.");
inline const QString notCreated = QStringLiteral("Le produit n'a pas pu être créé.");
}  // namespace AiCreationText

}  // namespace backend
