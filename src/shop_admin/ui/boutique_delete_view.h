#pragma once

#include "session/boutique.h"

#include <QWidget>

#include <functional>

class BoutiqueAdminService;
class BoutiqueDeleteState;
class QAction;
class FormDialog;
class PrimaryButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The guarded deletion of a shop: the phrase typed, the password given again; a tap outside
// does not close it.
namespace BoutiqueDeleteDialog {
FormDialog* open(BoutiqueAdminService& admin, const Boutique& shop, QWidget* host, std::function<void()> onDeleted);
}  // namespace BoutiqueDeleteDialog

class BoutiqueDeleteView : public QWidget {
    Q_OBJECT
public:
    BoutiqueDeleteView(BoutiqueAdminService& admin, const Boutique& shop, QWidget* parent = nullptr);
    BoutiqueDeleteState& state() { return *state_; }
    QLineEdit* phraseField() const { return phrase_; }
    QLineEdit* passwordField() const { return password_; }
    QPushButton* deleteButton() const;
    void confirm();

signals:
    void deleted();
    void cancelled();

private:
    void refresh();
    BoutiqueDeleteState* state_;
    QLineEdit* phrase_;
    QLineEdit* password_;
    QAction* check_;
    QAction* eye_;
    QWidget* errorRow_;
    QLabel* error_;
    QPushButton* cancel_;
    PrimaryButton* delete_;
};
