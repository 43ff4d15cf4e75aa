#pragma once

#include "catalogue/produit_digital_section_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class FormState;
class QVBoxLayout;
class ToastCenter;

// Picks one file with the desktop's file dialog: its path, name and size, never its bytes.
// filter: the dialog's name filter ("Excel (*.xlsx)"), empty for any file; titleKey: the
// translation key of its title.
class FileDialogPicker : public DigitalFilePicker {
public:
    explicit FileDialogPicker(QWidget* parent, QString filter = {}, QString titleKey = QStringLiteral("digital_upload_file"))
        : parent_(parent), filter_(std::move(filter)), titleKey_(std::move(titleKey)) {}
    QCoro::Task<std::optional<PickedFile>> pickOne() override;

private:
    QPointer<QWidget> parent_;
    QString filter_;
    QString titleKey_;
};

// The digital part of the product form, drawn over its state. The editor reaches the state
// through state() for the patch, the flush after creation and the reset.
class ProduitDigitalSection : public QWidget {
    Q_OBJECT
public:
    // picker: null for the desktop's file dialog.
    ProduitDigitalSection(CatalogueSources sources, Boutique shop, std::optional<Produit> produit, std::optional<QString> entrepriseId,
                          ProduitDigitalSectionState::TypeCallback onType, Navigator& nav, ToastCenter& toasts,
                          std::shared_ptr<DigitalFilePicker> picker = nullptr, QWidget* parent = nullptr);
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

    std::shared_ptr<DigitalFilePicker> picker_;
    ProduitDigitalSectionState* state_;
    ToastCenter& toasts_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    bool rebuildQueued_ = false;
    bool firstShown_ = false;
};
