#pragma once

#include "catalogue/produit.h"
#include "catalogue/produit_option_vitrine.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class SessionUserSource;
class WriteGuardService;

// One option as typed: its name, its values as one text split at commas.
struct ProductOptionRow {
    QString id;
    QString nom;
    QString valeurs;
    bool obligatoire = true;
    std::optional<ProduitOptionVitrine> toOption() const;
};

// The variant rows of the options sheet: one per combination, its stock as typed.
class ProductVariantRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { LabelRole = Qt::UserRole + 1, StockTextRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void reset(std::vector<ProduitVarianteVitrine> variants);
    void setEditable(bool on);
    // Typed stocks read as the product record reads them: letters count 0, never below 0.
    std::vector<ProduitVarianteVitrine> variants() const;
    qint64 total() const;
    void setStockText(int row, const QString& text);
    QString stockText(int row) const;
    docdb::Map selection(int row) const;

private:
    std::vector<docdb::Map> selections_;
    QStringList stocks_;
    bool editable_ = false;
};

// The options and variants sheet without widgets: the option rows, the variants following them
// at the moments a person expects (opening, the Stock tab, the refresh button, the save), the
// checks and the write through the catalogue.
class ProductOptionsVitrineState : public QObject {
    Q_OBJECT
public:
    // More combinations than this would freeze the sheet and overflow the stored document.
    static constexpr qint64 kMaxCombinations = 1000;
    using LocalPatch = std::function<void(const docdb::Map&)>;

    ProductOptionsVitrineState(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, Produit product,
                               LocalPatch onSaved, QObject* parent = nullptr);

    const Produit& product() const { return product_; }
    const std::vector<ProductOptionRow>& rows() const { return rows_; }
    ProductVariantRowsModel* variants() { return &variants_; }
    bool suivreStockVariantes() const { return suivreStockVariantes_; }
    bool stale() const { return stale_; }

    void addOption();
    void removeOption(int index);
    void setName(int index, const QString& text);
    void setValues(int index, const QString& text);
    void setRequired(int index, bool on);
    // Only while there is a valid option.
    void setSuivreStockVariantes(bool on);
    bool stockSwitchShownOn() const { return suivreStockVariantes_ && !currentOptions().empty(); }
    bool stockSwitchEnabled() const { return !currentOptions().empty(); }

    std::vector<ProduitOptionVitrine> currentOptions() const;
    qint64 combinationCount() const;
    qint64 variantStockTotal() const { return variants_.total(); }
    bool variantStockMatchesGlobal() const;
    // Entering the Stock tab rebuilds a stale list once. False (rows kept) for too many.
    bool enterStockTab();
    bool refreshVariantsFromOptions(bool markDirty = true);
    static QString variantLabel(const docdb::Map& selection);

    // The checks, then the write; false (nothing written, every field kept) on a refusal.
    bool save();
    docdb::Map localPatch(const std::vector<ProduitOptionVitrine>& options, const std::vector<ProduitVarianteVitrine>& variants) const;

signals:
    void changed();
    void toast(bool success, const QString& message, const QString& title);
    void closeRequested();

private:
    bool rebuild(const std::vector<ProduitVarianteVitrine>& from);
    bool refuseTooMany();

    const SessionUserSource& session_;
    WriteGuardService& guard_;
    docdb::Database db_;
    Produit product_;
    LocalPatch onSaved_;
    std::vector<ProductOptionRow> rows_;
    ProductVariantRowsModel variants_;
    bool suivreStockVariantes_ = false;
    bool stale_ = true;
};
