#pragma once

#include "catalogue/categorie.h"
#include "session/boutique.h"
#include "stock_control/stock_control_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// What the new-product dialog hands back; nothing is stored until the count is saved.
struct InventaireNewProductDraft {
    QString nom;
    qint64 prixVente = 0;  // the shop's stored money unit
    qint64 prixAchat = 0;
    qint64 quantite = 0;
    docdb::Map categorie;  // as the product embeds it
    // A category made here: its id drawn in advance and the document to store with the count.
    std::optional<QString> nouvelleCategorieId;
    std::optional<docdb::Map> nouvelleCategorieDoc;
};

// The new-product dialog of the scan sheet over an unknown code: the name, a category of the
// shop or of the count's lines (or a new one), the prices in the shop's currency and the
// counted quantity. It writes nothing.
class InventaireNewProductState : public QObject {
    Q_OBJECT
public:
    static inline const QString newCategoryValue = QStringLiteral("__new__");

    struct Fields {
        QString nom;
        QString nouvelleCategorie;
        QString prixVente;  // money texts, as the shared money field holds them
        QString prixAchat;
        QString quantite;
    };

    // canCreateCategory: whether the user may make a category (the shared server's right).
    InventaireNewProductState(StockControlSources sources, Boutique shop, QString code, std::vector<Categorie> sessionCategories,
                              bool canCreateCategory, QObject* parent = nullptr);
    ~InventaireNewProductState() override;

    const Boutique& shop() const { return shop_; }
    const QString& code() const { return code_; }
    const QString& currency() const { return shop_.devise; }
    bool loading() const { return loading_; }
    // Sorted by name; the list offers newCategoryValue after them when a category may be made.
    const std::vector<Categorie>& categories() const { return categories_; }
    bool offersNewCategory() const { return canCreateCategory_; }
    const QString& selection() const { return selection_; }
    void select(const QString& value);
    bool showsNewCategoryField() const;
    const QString& error() const { return error_; }

    // Checks the fields; true when the dialog closes with its draft, else error() says why.
    bool submit(const Fields& fields);
    void cancel();
    bool isFinished() const { return finished_; }
    const std::optional<InventaireNewProductDraft>& draft() const { return draft_; }

    // A price text in the shop's stored unit: blank, unreadable or negative gives 0.
    static qint64 parseMoney(const QString& text, const QString& currency);

signals:
    void changed();
    void finished();

private:
    QCoro::Task<void> loadCategories(std::vector<Categorie> fromSheet);
    void fail(const QString& key);
    void finish();

    StockControlSources s_;
    Boutique shop_;
    QString code_;
    bool canCreateCategory_;
    bool loading_ = true;
    std::vector<Categorie> categories_;
    QString selection_;
    QString error_;
    bool finished_ = false;
    std::optional<InventaireNewProductDraft> draft_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
