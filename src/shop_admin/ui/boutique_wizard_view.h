#pragma once

#include "session/boutique.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <optional>

class BottomSheet;
class BoutiqueAdminService;
class BoutiqueWizardState;
class FormState;
class PrimaryButton;
class ProduitImageLoader;
class QLabel;
class QPushButton;
class QToolButton;
class FilePicker;
class ToastCenter;

// The shop wizard's sheet: step 1 the logo, the general fields and the kinds of offer, step 2
// the address, position, order deadline and cash register; one form under both.
namespace BoutiqueWizardSheet {

struct Inputs {
    BoutiqueAdminService& admin;
    ToastCenter& toasts;
    std::optional<Boutique> edited;
    FilePicker& picker;  // where the logo is chosen
    // Fetches an edited shop's logo stored as an address; none shows the placeholder for it.
    ProduitImageLoader* pictures = nullptr;
};

// Not closed by a tap outside it; a failed save keeps it open with its values.
BottomSheet* open(Inputs inputs, QWidget* host);

}  // namespace BoutiqueWizardSheet

class BoutiqueWizardView : public QWidget {
    Q_OBJECT
public:
    BoutiqueWizardView(BoutiqueWizardSheet::Inputs inputs, QWidget* parent = nullptr);
    ~BoutiqueWizardView() override;

    BoutiqueWizardState& state() { return *state_; }
    FormState& form() { return *form_; }
    void next();
    void back();
    void save();

signals:
    void done(bool created);
    void cancelled();

private:
    QWidget* stepGeneral();
    QWidget* stepAddress();
    QWidget* text(const char* label, const QString& name, Qt::InputMethodHints hints = Qt::ImhNone);
    void refresh();
    void refreshLogo();
    void fetchLogo(const QString& url);

    BoutiqueWizardSheet::Inputs in_;
    BoutiqueWizardState* state_;
    FormState* form_;
    QLabel* counter_ = nullptr;
    QLabel* stepTitle_ = nullptr;
    QList<QWidget*> bars_;
    // Only the step shown takes room: a stack would keep the taller step's height for both.
    QList<QWidget*> steps_;
    QToolButton* logo_ = nullptr;
    bool logoAsked_ = false;
    QPushButton* left_ = nullptr;
    PrimaryButton* right_ = nullptr;
};
