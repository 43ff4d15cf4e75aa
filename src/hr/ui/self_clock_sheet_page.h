#pragma once

#include "hr/self_clock_screen.h"
#include "hr/ui/hr_ui_sources.h"

#include <QWidget>

#include <functional>
#include <memory>

class Navigator;
class QTimer;
class QVBoxLayout;
class SelfClockState;

// The self clock-in sheet on the navigator's stack, risen from the bottom (at most 62 % of the
// window): the employee's avatar and post, the entry's times and the clock-in, the clock-out or
// the day's total; a failing load shows its error and a retry. Leaving answers whether a clock
// action was recorded.
class SelfClockSheetPage : public QWidget {
    Q_OBJECT
public:
    using Answer = std::function<void(bool clocked)>;
    SelfClockSheetPage(HrUiSources sources, const SelfClockScreen::Args& args, Navigator& nav, Answer answer,
                       QWidget* parent = nullptr);
    ~SelfClockSheetPage() override;

    SelfClockState& state() const { return *state_; }
    void clockIn();
    void clockOut();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void act(bool in);
    void place();

    HrUiSources sources_;
    std::unique_ptr<SelfClockState> state_;
    Navigator& nav_;
    Answer answer_;
    QWidget* panel_;
    QVBoxLayout* body_;
    QTimer* repaint_;
};

// Registers the sheet for nav.open<SelfClockScreen>; a user without pointerSelf gets no page.
void registerSelfClockScreen(HrUiSources sources);
