#pragma once

#include "cash/caisse.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

#include <memory>
#include <optional>

class CaisseWatch;
class QLabel;

// The app bar's pill of a cash-managing shop: the running balance of the open session, or
// the closed register in orange; a tap opens the cash-register sheet (the flow's, by the
// session's state). A shop that does not manage cash shows nothing.
class CashRegisterAppBarButton : public QWidget {
    Q_OBJECT
public:
    using SheetOpener = std::function<QCoro::Task<bool>(Boutique shop)>;
    CashRegisterAppBarButton(CashDevice device, SheetOpener openSheet, Boutique shop, bool compact, QWidget* parent = nullptr);
    ~CashRegisterAppBarButton() override;

    bool sessionOpen() const { return session_.has_value(); }
    QString labelText() const;  // empty in compact form
    // The compact form shows the icon only, for a narrow app bar.
    void setCompact(bool compact);
    QColor pillColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void refresh();
    CashDevice device_;
    SheetOpener openSheet_;
    Boutique shop_;
    bool compact_;
    std::optional<Caisse> session_;
    std::unique_ptr<CaisseWatch> watch_;
    QLabel* icon_ = nullptr;
    QLabel* label_ = nullptr;
};
