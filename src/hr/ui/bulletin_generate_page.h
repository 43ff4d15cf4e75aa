#pragma once

#include "hr/bulletin_generate_screen.h"
#include "hr/ui/hr_ui_sources.h"
#include "ui/module_sheet_page.h"

#include <functional>
#include <memory>

class BulletinGenerateState;
class QComboBox;
class QPlainTextEdit;

// One employee's payslip form on the navigator's stack: the year and month, the optional
// comment, cancel and save. A payslip made and printed answers its id and leaves; a refusal or
// failure is told in a toast and the form stays as typed.
class QBoxLayout;

class BulletinGeneratePage : public ModuleSheetPage {
    Q_OBJECT
public:
    using Answer = std::function<void(QString bulletinId)>;
    BulletinGeneratePage(HrUiSources sources, const BulletinGenerateScreen::Args& args, Navigator& nav, Answer answer,
                         QWidget* parent = nullptr);
    ~BulletinGeneratePage() override;

    BulletinGenerateState& state() const { return *state_; }
    // Runs the generation as the footer's save does.
    void generate();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    HrUiSources sources_;
    std::unique_ptr<BulletinGenerateState> state_;
    Answer answer_;
    QWidget* footer_ = nullptr;
    QComboBox* year_ = nullptr;
    QComboBox* month_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QBoxLayout* periods_ = nullptr;
};

// Registers the form for nav.open<BulletinGenerateScreen>; what the sources name outlives it.
void registerBulletinGenerateScreen(HrUiSources sources);
