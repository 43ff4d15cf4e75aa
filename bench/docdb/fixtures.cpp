#include "fixtures.h"

#include <QTemporaryDir>

#include <random>

namespace bench {

namespace {
// Words of a shop's shelf; a few start with "co" as in real catalogues.
const char* const kWords[] = {"coca", "cola", "coton", "cube", "riz", "huile", "lait", "sucre", "savon",
                              "farine", "sardine", "tomate", "cafe", "the", "biscuit", "pate", "eau",
                              "jus", "beurre", "sel", "piment", "oignon", "mangue", "arachide", "bonbon",
                              "couche", "creme", "dentifrice", "javel", "allumette"};
const char* const kSizes[] = {"1l", "50cl", "5kg", "1kg", "250g", "pm", "gm", "x6", "x12", "500g"};
}  // namespace

QString shopId(int i) { return QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')); }

// The first word's prefixes come twice: "riz 5kg" gives 7 prefixes of the whole name, space
// included, then 3 for each word, so 13 entries with "r", "ri" and "riz" repeated. An empty name
// gives an empty list.
QStringList searchTerms(const QString& name) {
    QStringList out;
    const QString lower = name.toLower();
    for (qsizetype i = 1; i <= lower.size(); ++i) out << lower.left(i);
    for (const QString& word : lower.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        for (qsizetype i = 1; i <= word.size(); ++i) out << word.left(i);
    return out;
}

std::vector<Produit> makeProducts(int count, unsigned seed) {
    std::mt19937 rng(seed);
    // All draws share one generator, so adding, removing or moving one changes what follows it for
    // the same seed.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    std::vector<Produit> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Produit p;
        p.id = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
        p.nom = QStringLiteral("%1 %2 %3")
                    .arg(QString::fromLatin1(kWords[pick(std::size(kWords))]),
                         QString::fromLatin1(kWords[pick(std::size(kWords))]),
                         QString::fromLatin1(kSizes[pick(std::size(kSizes))]));
        p.terms = searchTerms(p.nom);
        p.shop = pick(kShops);
        p.stock = pick(101);
        p.prixAchat = 100 * (1 + pick(200));
        // The margin runs from 0 to 4900, so no product sells below its purchase price.
        p.prixVente = p.prixAchat + 100 * pick(50);
        // Categories belong to one shop, up to eight in each: shop 12 has C12-0 to C12-7.
        p.categorie = QStringLiteral("C%1-%2").arg(p.shop).arg(pick(8));
        p.codeBarre = QString::number(6000000000000LL + i);
        out.push_back(std::move(p));
    }
    return out;
}

// The id is not among the fields, and the shop is found only inside the category.
docdb::Map toDocument(const Produit& p) {
    docdb::Array terms;
    for (const auto& t : p.terms) terms.push_back(t);
    return docdb::Map{
        {"nom", p.nom},
        {"search_terme", terms},
        {"stock", p.stock},
        {"suivre_stock", true},
        {"prix_vente", p.prixVente},
        {"prix_achat", p.prixAchat},
        {"code_barre", p.codeBarre},
        {"categorie", docdb::Map{{"id", p.categorie}, {"boutique", docdb::Map{{"id", shopId(p.shop)}}}}},
        {"seuil_critique", 5},
        {"trashed", false},
    };
}

docdb::Map saleOrder(const QString& id, const std::vector<QString>& productIds, int shop, int dateOnly, qint64 total) {
    docdb::Map m;
    m.insert("id", id);
    m.insert("boutique", docdb::Map{{"id", shopId(shop)}, {"nom", "Boutique Kaloum"}});
    m.insert("caissier", docdb::Map{{"id", "U001"}, {"nom", "Mariama Diallo"}});
    m.insert("client", docdb::Map{{"id", "CL01"}, {"nom", "Client comptoir"}});
    docdb::Array lignes;
    for (const auto& pid : productIds)
        lignes.push_back(docdb::Map{{"id", pid}, {"nom", "Article"}, {"quantite", 1}, {"prix", 5000}});
    m.insert("lignes", lignes);
    m.insert("date_only", dateOnly);
    m.insert("total", total);
    // Scalar fields up to about 60 in all, of the kinds an order carries.
    for (int i = m.size(); i < 60; ++i) {
        // Seven fields are set above, so i runs from 7 to 59. The index alone picks key and kind:
        // champ_07 is a timestamp, champ_08 the integer 8000, champ_09 the text "valeur 9",
        // champ_10 false. Orders therefore agree on the kind under each key, and one prepared
        // insert fits them all.
        const QString key = QStringLiteral("champ_%1").arg(i, 2, 10, QLatin1Char('0'));
        switch (i % 4) {
        case 0: m.insert(key, qint64(i) * 1000); break;
        case 1: m.insert(key, QStringLiteral("valeur %1").arg(i)); break;
        case 2: m.insert(key, i % 3 == 0); break;
        default: m.insert(key, docdb::Timestamp{1760000000 + i, 0}); break;
        }
    }
    return m;
}

// The order of these names must match orderValues and the type list in RawPostgres's constructor,
// which pair with them by position.
QStringList orderColumns(const docdb::Map& order) {
    QStringList cols{"id", "boutique_id", "boutique_nom", "caissier_id", "caissier_nom", "client_id", "client_nom",
                     "date_only", "total"};
    for (const auto& [k, v] : order)
        if (k.startsWith(QLatin1String("champ_"))) cols << k;
    return cols;
}

QString workDir() {
    static QTemporaryDir dir;
    return dir.path();
}


}  // namespace bench
