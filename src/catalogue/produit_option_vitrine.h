#pragma once

#include "docdb/value.h"

#include <QString>
#include <QStringList>

#include <vector>

// A product's online option (a size, a colour) with the values a customer chooses from.
struct ProduitOptionVitrine {
    QString id;
    QString nom;
    QStringList valeurs;
    bool obligatoire = true;

    static ProduitOptionVitrine fromJson(const docdb::Map& map);
    docdb::Map toJson() const;
    bool isValid() const;
    // The valid options of a stored list, in stored order; nothing for a value that is no list.
    static std::vector<ProduitOptionVitrine> parseList(const docdb::Value& raw);
    // Entries sorted by key code unit by code unit, "key=value" joined with "|".
    static QString selectionSignature(const docdb::Map& selection);
    static docdb::Map normalizeSelected(const docdb::Map& selection);
    // Every combination of the options' values, the first option varying slowest. An option
    // without a name or values takes no part; a name given twice keeps the later value, so its
    // combinations repeat.
    static std::vector<docdb::Map> generateCombinations(const std::vector<ProduitOptionVitrine>& options);
};

// One combination of option values with its own stock.
struct ProduitVarianteVitrine {
    docdb::Map selection;
    qint64 stock = 0;

    static ProduitVarianteVitrine fromJson(const docdb::Map& map);
    docdb::Map toJson() const;
    QString signature() const { return ProduitOptionVitrine::selectionSignature(selection); }
    static std::vector<ProduitVarianteVitrine> parseList(const docdb::Value& raw);
    static qint64 totalStock(const std::vector<ProduitVarianteVitrine>& variants);
    // One variant per combination of the options, in their order: an existing variant of the
    // same signature as it stands (the later of two), else a new one at stock 0.
    static std::vector<ProduitVarianteVitrine> mergeWithCombinations(const std::vector<ProduitVarianteVitrine>& existing,
                                                                      const std::vector<ProduitOptionVitrine>& options);
};
