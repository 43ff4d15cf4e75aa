#pragma once

#include "hr/bulletin_template_picker_screen.h"
#include "hr/ui/hr_ui_sources.h"
#include "ui/module_sheet_page.h"

#include <QList>

#include <functional>
#include <memory>

class BulletinTemplatePickerState;
class BulletinTemplatePreview;
class BottomSheet;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

// The payslip layout picker on the navigator's stack: the chosen layout's larger miniature with
// its description and the sample PDF, the ten miniatures in two or three columns, and the save.
// A save answers the layout's id and leaves; closing leaves without storing anything.
class BulletinTemplatePickerPage : public ModuleSheetPage {
    Q_OBJECT
public:
    using Answer = std::function<void(QString layoutId)>;
    BulletinTemplatePickerPage(HrUiSources sources, const BulletinTemplatePickerScreen::Args& args, Navigator& nav, Answer answer,
                               QWidget* parent = nullptr);
    ~BulletinTemplatePickerPage() override;

    BulletinTemplatePickerState& state() const { return *state_; }
    int columns() const { return columns_; }
    void save();
    // The sample payslip in the chosen layout, in the PDF preview.
    void previewPdf();
    BottomSheet* previewSheet() const { return previewSheet_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void refresh();
    void layTiles();

    HrUiSources sources_;
    std::unique_ptr<BulletinTemplatePickerState> state_;
    Answer answer_;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    BulletinTemplatePreview* panelMiniature_ = nullptr;
    QLabel* panelLabel_ = nullptr;
    QLabel* panelDescription_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QList<QWidget*> tiles_;
    int columns_ = 0;
    bool builtLoading_ = false;
    BottomSheet* previewSheet_ = nullptr;
};

// Registers the picker for nav.open<BulletinTemplatePickerScreen>; what the sources name outlives it.
void registerBulletinTemplatePickerScreen(HrUiSources sources);
