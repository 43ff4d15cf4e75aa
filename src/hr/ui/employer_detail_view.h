#pragma once

#include "hr/employer.h"

#include <QWidget>

#include <functional>

class ProduitImageLoader;

// What the page shows of one employee until the detail of the payroll screens: the avatar, the
// name, the status, the position and the pay, and the edit and delete buttons the user may press.
class EmployerDetailView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> edit;    // none: not shown
        std::function<void()> remove;  // none: not shown
    };
    EmployerDetailView(const Employer& employee, const QString& devise, QColor statusColor, ProduitImageLoader* images, Actions actions,
                       QWidget* parent = nullptr);
};
