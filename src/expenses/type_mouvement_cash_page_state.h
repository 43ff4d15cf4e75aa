#pragma once

#include "expenses/type_mouvement_cash_service.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class QueryListModel;

// The expense types screen without widgets: a shop's types as a live paged list (an unreadable
// one left out), the add and rename sheet's name and save, and deletion.
class TypeMouvementCashPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 15;

    TypeMouvementCashPageState(CashDevice device, Boutique shop, QObject* parent = nullptr);
    ~TypeMouvementCashPageState() override;

    const Boutique& shop() const { return shop_; }
    // The app bar's: the shop's name in capitals.
    QString title() const;
    QueryListModel* types() const { return list_; }
    std::optional<TypeMouvementCash> typeAt(int row) const;

    bool canAddOrRename() const { return service_.canAddOrRename(); }
    bool canDelete() const { return service_.canDelete(); }

    // ---- The add and rename sheet ----
    void openAdd();
    void openRename(const TypeMouvementCash& type);
    bool sheetOpen() const { return sheetOpen_; }
    bool renaming() const { return renamed_.has_value(); }
    QString sheetTitleKey() const { return renaming() ? QStringLiteral("edit_type") : QStringLiteral("create_type"); }
    const QString& name() const { return name_; }
    void setName(const QString& name);
    // The name's message under the field, none when it may be saved.
    static std::optional<QString> nameError(const QString& name);
    bool saving() const { return saving_; }
    // A rename closes the sheet; an add empties the name and keeps it open for the next type.
    // A failure leaves the sheet as it was, with the error toast. False when nothing was saved.
    QCoro::Task<bool> save();
    void closeSheet();

    QCoro::Task<bool> remove(TypeMouvementCash type);

signals:
    void sheetChanged();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    void fail(const std::exception_ptr& error);

    TypeMouvementCashService service_;
    Boutique shop_;
    QueryListModel* list_ = nullptr;
    bool sheetOpen_ = false;
    std::optional<TypeMouvementCash> renamed_;
    QString name_;
    bool saving_ = false;
};
