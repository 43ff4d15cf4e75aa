#pragma once

#include "catalogue/editor/produit_ai_assist_state.h"
#include "catalogue/editor/produit_editor_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class BarcodeWedgeFilter;
class FieldBox;
class FilePicker;
class ProduitDigitalSection;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class SwitchButton;
class ToastCenter;

// The product editor page: the form column and the picture panel over ProduitEditorState. It
// answers the state's dialogs with the view kit's sheets and takes reader scans while shown.
class ProduitEditorPage : public QWidget, public ProduitEditorPorts, public AiAssistPorts {
    Q_OBJECT
public:
    // scanner: the application's wedge filter; none takes no reader scans.
    // picker: the gallery and the digital files are chosen through it.
    ProduitEditorPage(ProduitEditorArgs args, Navigator& nav, CatalogueSources sources, ProduitImageLoader& images, ToastCenter& toasts,
                      FilePicker& picker, BarcodeWedgeFilter* scanner = nullptr, QWidget* parent = nullptr);
    ~ProduitEditorPage() override;

    ProduitEditorState& state() { return *state_; }
    ProduitAiAssistState& assistant() { return *assistant_; }
    // For tests: whether the last layout put the picture panel above the form.
    bool stackedLayout() const { return stacked_; }
    // Under the picture: where the product assistant puts its buttons (hidden while empty).
    QWidget* assistantSlot() const { return assistantSlot_; }

    // ---- ProduitEditorPorts
    QCoro::Task<bool> confirm(QString title, QString message) override;
    QCoro::Task<std::optional<ProduitDuplicateAction>> askDuplicate(Produit existing, docdb::Map incoming) override;
    QCoro::Task<std::optional<Categorie>> createCategory() override;
    QCoro::Task<std::optional<QString>> takePhoto() override;
    bool hasCamera() const override;
    // ---- AiAssistPorts
    QCoro::Task<std::optional<AiAssistOptions>> askAiOptions(bool hasPicture) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* titleBar(Navigator& nav);
    QWidget* sectionCard(const QString& icon, const QString& titleKey, QWidget* body, const char* name);
    QWidget* header();
    QWidget* generalSection();
    QWidget* priceSection();
    QWidget* barcodeSection();
    QWidget* stockSection();
    QWidget* optionsSection();
    // The sale units (a carton of 12, a pack), set on the product's sheet once it is saved, and
    // the word that the last save went through.
    QWidget* saleUnitsSection();
    void refreshSaleUnits();
    QWidget* sidePanel();
    QLineEdit* lineField(const QString& field, const QString& labelKey, QWidget* parent);
    SwitchButton* switchField(const QString& labelKey, bool (ProduitEditorState::*get)() const,
                              void (ProduitEditorState::*set)(bool), QWidget* parent, const char* name);
    void relayout();
    void refresh();
    void refreshChips();
    void refreshPicture();
    void refreshCategories();
    // A refused save: the field in error comes into view and takes the focus.
    void showFieldInError(const QString& field);

    ProduitImageLoader& images_;
    ToastCenter& toasts_;
    std::unique_ptr<ProduitEditorState> state_;
    std::unique_ptr<ProduitAiAssistState> assistant_;  // after the state: it goes first
    ProduitDigitalSection* digital_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* formColumn_ = nullptr;
    QWidget* side_ = nullptr;
    QWidget* formHeader_ = nullptr;
    QWidget* sideHeader_ = nullptr;
    bool stacked_ = false;
    bool laidOut_ = false;

    std::map<QString, QLineEdit*> edits_;
    std::map<QString, FieldBox*> boxes_;
    std::vector<QBoxLayout*> pairedRows_;  // side by side when wide, stacked on a phone
    std::map<QString, QWidget*> shown_;  // rows shown or hidden with the state
    std::vector<std::pair<SwitchButton*, bool (ProduitEditorState::*)() const>> switches_;
    QPlainTextEdit* description_ = nullptr;
    QComboBox* chooser_ = nullptr;
    QComboBox* role_ = nullptr;
    FieldBox* chooserBox_ = nullptr;
    QStringList chooserValues_;
    QWidget* chips_ = nullptr;
    QLineEdit* barcodeEntry_ = nullptr;
    QStringList chipsShown_;
    QWidget* pictureHost_ = nullptr;
    QString pictureShown_;
    QWidget* veil_ = nullptr;
    QWidget* assistantSlot_ = nullptr;
    QWidget* pill_ = nullptr;
    QLabel* savedNote_ = nullptr;
    QLabel* saleUnitsText_ = nullptr;
    QPushButton* saleUnitsButton_ = nullptr;
};

// Registers the editor's route; productAiOn tells whether a shop's enterprise has the assistant,
// scanner gives the pages their reader scans.
void registerProductEditorRoutes(CatalogueSources sources, ProduitImageLoader& images, ToastCenter& toasts, FilePicker& picker,
                                 std::function<bool(const Boutique&)> productAiOn = {}, BarcodeWedgeFilter* scanner = nullptr);
