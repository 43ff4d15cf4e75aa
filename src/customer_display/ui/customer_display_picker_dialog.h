#pragma once

#include "customer_display/customer_display_target.h"
#include "ui/modal_overlay.h"

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QVBoxLayout;

// The cashier's choice of the screen the customer display stands on: one tile per screen, the
// first that is not the main one selected; a tap selects, "customer_display_show_on_screen"
// closes with the selected screen, "cancel" or a tap outside with none.
class CustomerDisplayPickerDialog : public ModalOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;
    static constexpr int kMaxListHeight = 320;

    explicit CustomerDisplayPickerDialog(CustomerDisplayTargets targets, QWidget* host = nullptr);

    const QString& selectedId() const { return selected_; }
    void select(const QString& id);
    // Closes with the selected screen.
    void confirm();
    QWidget* tile(const QString& id) const;
    QPushButton* showButton() const { return show_; }
    QWidget* card() const { return card_; }
    // The screen a closing value holds.
    static std::optional<CustomerDisplayTarget> targetOf(const QVariant& result, const CustomerDisplayTargets& targets);

protected:
    void layoutContent() override;
    bool onScrim(const QPoint& pos) const override;
    void paintEvent(QPaintEvent*) override;

private:
    CustomerDisplayTargets targets_;
    QString selected_;
    QWidget* card_;
    QPushButton* show_;
    QList<QWidget*> tiles_;
};

// The picker over the active window; an empty list is none at once.
QCoro::Task<std::optional<CustomerDisplayTarget>> pickCustomerDisplayTarget(CustomerDisplayTargets targets,
                                                                            QWidget* host = nullptr);
