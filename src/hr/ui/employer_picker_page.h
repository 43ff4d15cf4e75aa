#pragma once

#include "hr/employer_picker_screen.h"
#include "hr/hr_sources.h"

#include <QWidget>

#include <functional>
#include <memory>

class EmployerPickerState;
class Navigator;
class QLineEdit;

// The employee picker on the navigator's stack, risen from the bottom (at most 88 % of the
// window): its heading, the search and the company's employees as cards. A tap answers that
// employee and leaves the stack.
class EmployerPickerPage : public QWidget {
    Q_OBJECT
public:
    using Answer = std::function<void(Employer)>;
    EmployerPickerPage(HrSources sources, const EmployerPickerScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent = nullptr);
    ~EmployerPickerPage() override;

    EmployerPickerState& state() const { return *state_; }
    QLineEdit* search() const { return search_; }
    void choose(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<EmployerPickerState> state_;
    Navigator& nav_;
    Answer answer_;
    QWidget* panel_;
    QLineEdit* search_;
};

// Registers the picker for nav.open<EmployerPickerScreen>; a user without the caller's right
// gets no page.
void registerEmployerPickerScreen(HrSources sources);
