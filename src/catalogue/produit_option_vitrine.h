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
};

// One combination of option values with its own stock.
struct ProduitVarianteVitrine {
    docdb::Map selection;
    qint64 stock = 0;

    static ProduitVarianteVitrine fromJson(const docdb::Map& map);
    docdb::Map toJson() const;
    QString signature() const { return ProduitOptionVitrine::selectionSignature(selection); }
    static std::vector<ProduitVarianteVitrine> parseList(const docdb::Value& raw);
};
