#pragma once

#include "catalogue/produit_ai_job_keys.h"
#include "docdb/database.h"
#include "docdb/value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

// A job of the product assistant, as the back end keeps it in "product_ai_jobs"/<id>. The
// application reads it, deletes it and marks it applied; the back end alone moves its status.
enum class ProduitAiJobStatus { pending, processing, completed, failed };

// What the assistant suggests for the form; prices as they would be typed (whole amounts in the
// shop's currency), none when not whole numbers.
struct ProduitAiAnalysis {
    std::optional<QString> nom;
    std::optional<QString> description;
    std::optional<QString> categorieId;
    std::optional<QString> categorieNom;
    std::optional<qint64> prixVente;
    std::optional<qint64> prixAchat;

    static ProduitAiAnalysis fromMap(const docdb::Map& map);
};

struct ProduitAiJob {
    // A photo sent inline counts from this many Base64 characters.
    static constexpr int kMinSourceImageChars = 100;

    QString id;
    ProduitAiJobStatus status = ProduitAiJobStatus::pending;
    std::optional<ProduitAiAnalysis> analysis;
    QByteArray generatedImageBytes;
    QString generatedImageUrl;
    QString imageGenerationError;
    QString error;
    std::optional<QDateTime> createdAt;
    QString productName;
    bool analyzeFields = true;
    bool generateImage = true;
    bool hasSourceImage = false;
    std::optional<docdb::Map> request;
    bool autoApply = true;
    QString boutiqueId;
    QString entrepriseId;
    QString produitId;
    bool clientApplied = false;
    bool createProduct = false;
    bool lockProductName = false;
    QString createdProduitId;

    static ProduitAiJob fromSnapshot(const docdb::DocumentSnapshot& doc);
    static ProduitAiJob fromMap(const QString& id, const docdb::Map& map);
    // The name asked, else the name suggested, else "product_ai_job_unnamed".
    QString displayTitle() const;
    // Whether the job belongs to the editor of this shop and product (none: a create form).
    bool matchesFormContext(const QString& boutiqueId, const std::optional<QString>& produitId) const;
};

// A failure of the assistant with a text ready to show.
class ProduitAiException : public std::runtime_error {
public:
    explicit ProduitAiException(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};
