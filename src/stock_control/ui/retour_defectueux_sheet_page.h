#pragma once

#include "order_management/retour_defectueux_sheet.h"
#include "stock_control/retour_defectueux_sources.h"

#include <QWidget>

#include <functional>
#include <vector>

class Chip;
class Navigator;
class PrimaryButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RetourChoiceTile;
class RetourDefectueuxSheetState;
class Spinner;
class ToastCenter;

// The defective-return sheet on the navigator's stack: on a phone a sheet risen from the
// bottom, 92 % of the window's height; wider, a dialog in the middle. It draws its state: the
// products, the quantity, reason, compensation and comment, the value and the confirm button.
// A recorded return is answered, the sheet leaves the stack and the success toast shows.
class RetourDefectueuxSheetPage : public QWidget {
    Q_OBJECT
public:
    using Answer = std::function<void(RetourDefectueux)>;
    RetourDefectueuxSheetPage(RetourDefectueuxSources sources, ToastCenter& toasts, RetourDefectueuxSheet::Args args, Navigator& nav,
                              Answer answer, QWidget* parent = nullptr);
    ~RetourDefectueuxSheetPage() override;

    RetourDefectueuxSheetState& state() { return *state_; }
    QWidget* panel() const { return panel_; }
    bool phone() const { return phone_; }

    void confirm();
    // Leaves the stack without an answer.
    void dismiss();

    static constexpr int dialogMaxWidth = 720;
    static constexpr int dialogMargin = 40;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* header();
    void buildForm();
    QWidget* lineTile(size_t index);
    QWidget* quantityBlock();
    QWidget* motifBlock();
    QWidget* compensationBlock();
    QWidget* footer();
    void sync();
    void place();

    ToastCenter& toasts_;
    Navigator& nav_;
    Answer answer_;
    RetourDefectueuxSheetState* state_;
    QWidget* panel_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    Spinner* spinner_ = nullptr;
    QLabel* banner_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* footer_ = nullptr;
    std::vector<RetourChoiceTile*> tiles_;
    std::vector<QLabel*> tileMarks_;
    QPushButton* minus_ = nullptr;
    QPushButton* plus_ = nullptr;
    QLabel* qty_ = nullptr;
    std::vector<Chip*> motifs_;
    std::vector<RetourChoiceTile*> compensations_;
    std::vector<QLabel*> compensationMarks_;
    QPlainTextEdit* comment_ = nullptr;
    QLabel* amount_ = nullptr;
    PrimaryButton* confirm_ = nullptr;
    bool phone_ = false;
    bool closing_ = false;
};

// Registers the sheet for nav.open<RetourDefectueuxSheet>(args), which answers the recorded
// return. sources and toasts outlive the screens.
void registerRetourDefectueuxSheet(RetourDefectueuxSources sources, ToastCenter& toasts);
