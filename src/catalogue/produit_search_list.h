#pragma once

#include "catalogue/produit.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <bitset>

#include <optional>
#include <vector>

// A shop's products held for search and scanning: each product kept as its stored JSON text
// beside its lower-cased name, category name and barcodes, and every equivalence key of its
// barcodes mapped to it, so a scan is one look-up and never walks the list. A product is
// rebuilt from its text only when it is chosen, and the last ones rebuilt are kept for the next
// time they are chosen. The selling screen and the stock forms share it, on one thread: reading
// it keeps products, so two threads may not read one list at once.
class ProduitSearchList {
public:
    void assign(const std::vector<Produit>& produits);
    void clear();
    int size() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

    // Rebuilt from its text, or the copy kept from the last time it was.
    Produit at(int index) const;
    QString idAt(int index) const;
    // The first product (in list order) holding a barcode equivalent to code; none for a code
    // without keys.
    std::optional<int> indexOfBarcode(const QString& code) const;
    std::optional<Produit> byBarcode(const QString& code) const;
    // The lower-cased text in the name, the category name or a barcode; list order, at most
    // limit (all when limit < 0). An empty text matches every product.
    std::vector<int> search(const QString& text, int limit = -1) const;
    bool matches(int index, const QString& text) const;
    // Every match of the lower-cased needle as (position in the name, index), in list order: the
    // position is -1 for a match by category or barcode only.
    std::vector<std::pair<int, int>> matchPositions(const QString& lowerNeedle) const;
    // Some product has a wholesale price of its own or in one of its packagings.
    bool anyWholesalePrice() const { return anyWholesale_; }

    // Whether the product matches the text as the selling screen's search does.
    static bool produitMatches(const Produit& produit, const QString& text);
    static bool hasWholesalePrice(const Produit& produit);

private:
    // Texts lower-cased once and packed end to end, so a search walks memory in order: the
    // name and the barcodes (one per line) as spans of two pools, and the category, shared by
    // its products so that a search tests each category once.
    // The JSON texts, ids and barcode keys sit in one buffer each as well: 100,000 products
    // hold a handful of blocks, not half a million small ones, which keeps the memory near the
    // JSON text and the till's heap unfragmented for its cart changes.
    struct Entry {
        qsizetype idAt = 0, idLength = 0;
        qsizetype jsonAt = 0, jsonLength = 0;
        int category = -1;
        qsizetype nameAt = 0, nameLength = 0;
        qsizetype codesAt = 0, codesLength = 0;
    };
    // The categories' matches for one needle, each tested once.
    std::vector<char> categoryMatches(const QString& lowerNeedle) const;
    std::optional<int> matchPosition(const Entry& e, const QString& lowerNeedle, const std::vector<char>& categories) const;
    std::vector<Entry> entries_;
    std::vector<QString> categories_;
    QString names_;
    QString codes_;
    QString ids_;
    QByteArray json_;
    QString keys_;               // the barcode keys end to end
    QHash<QString, int> byKey_;  // keys viewing keys_, without copies of their own
    bool anyWholesale_ = false;
    // The characters the codes hold: a text with another one cannot match a code, so the
    // codes are not scanned for it (a typed name never walks the barcodes).
    std::bitset<128> codeChars_;
    bool codesBeyondAscii_ = false;
    bool codesCanHold(const QString& lowerNeedle) const;

    // The products rebuilt lately (a cart's lines are bumped by scanning them again): a rebuild
    // parses the whole text and makes each of its short texts anew, a catalogue product's
    // forty search prefixes among them.
    static constexpr size_t kKeptRebuilt = 64;
    struct Rebuilt {
        int index = -1;
        quint64 used = 0;
        Produit produit;
    };
    mutable std::vector<Rebuilt> rebuilt_;
    mutable quint64 uses_ = 0;
};
