#pragma once

#include "catalogue/produit_digital_section_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class FormState;
class QVBoxLayout;
class ToastCenter;

// The digital part of the product form, drawn over its state. The editor reaches the state
// through state() for the patch, the flush after creation and the reset.
class ProduitDigitalSection : public QWidget {
    Q_OBJECT
public:
    ProduitDigitalSection(CatalogueSources sources, Boutique shop, std::optional<Produit> produit, std::optional<QString> entrepriseId,
                          ProduitDigitalSectionState::TypeCallback onType, Navigator& nav, ToastCenter& toasts,
                          FilePicker& picker, QWidget* parent = nullptr);
    ~ProduitDigitalSection() override;

    ProduitDigitalSectionState& state() { return *state_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* typeField(FormState& form);
    QWidget* fileSettings(FormState& form);
    QWidget* courseSettings(FormState& form);
    QWidget* keySettings(FormState& form);
    QWidget* fileRow(const QString& icon, const QColor& color, const QString& name, const QString& size,
                     std::function<void()> onRemove);

    ProduitDigitalSectionState* state_;
    ToastCenter& toasts_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    bool rebuildQueued_ = false;
    bool firstShown_ = false;
};
