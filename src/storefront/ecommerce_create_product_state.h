#pragma once

#include "catalogue/categorie.h"
#include "docdb/database.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class SessionUserSource;
class WriteGuardService;
namespace platform {
class FileStorage;
}

// The three-step creation of an online product without widgets: information with a category
// found or made on the spot, prices and stock, a photo and the online switch. The product is
// created through the catalogue; its photo uploads after the sheet closed.
class EcommerceCreateProductState : public QObject {
    Q_OBJECT
public:
    static constexpr int kSteps = 3;

    EcommerceCreateProductState(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, platform::FileStorage* files,
                                Boutique shop, QObject* parent = nullptr);

    // The sheet opens only for who may create products; otherwise the refusal toast.
    static bool mayOpen(const SessionUserSource& session);

    QCoro::Task<void> loadCategories();

    int step() const { return step_; }
    bool categoriesLoading() const { return categoriesLoading_; }
    bool submitting() const { return submitting_; }
    bool creatingCategory() const { return creatingCategory_; }
    bool inlineCategoryOpen() const { return inlineCategoryOpen_; }
    const std::vector<Categorie>& categories() const { return categories_; }
    const std::optional<QString>& chosenCategoryId() const { return chosenCategoryId_; }
    const Boutique& shop() const { return shop_; }
    QString stepTitleKey() const;

    QString nom, description, prixVente, prixAchat, stock = QStringLiteral("0"), newCategoryName;
    bool trackStock = true;
    bool publishOnline = false;
    std::optional<QString> photo;

    void chooseCategory(const QString& id);
    void setInlineCategoryOpen(bool open);
    QCoro::Task<void> createCategoryInline();

    // The typed amount as stored; 0 for blank or unreadable.
    qint64 parseMoney(const QString& text) const;
    // False with the error toast.
    bool validateStep(int step);
    // Moves on after a valid step; on the last runs submit().
    QCoro::Task<void> next();
    // On the first step the sheet closes unfinished.
    void back();
    QCoro::Task<void> submit();
    docdb::Map productMap(const Categorie& categorie) const;
    const std::optional<QString>& createdId() const { return createdId_; }
    void close() { closed_ = true; }

signals:
    void changed();
    void toast(bool success, const QString& message, const QString& title);
    // created: a product was stored.
    void finished(bool created);

private:
    const Categorie* chosenCategory() const;

    const SessionUserSource& session_;
    WriteGuardService& guard_;
    docdb::Database db_;
    platform::FileStorage* files_;
    Boutique shop_;
    int step_ = 0;
    bool categoriesLoading_ = true;
    bool submitting_ = false;
    bool creatingCategory_ = false;
    bool inlineCategoryOpen_ = false;
    bool closed_ = false;
    std::vector<Categorie> categories_;
    std::optional<QString> chosenCategoryId_;
    std::optional<QString> createdId_;
};
