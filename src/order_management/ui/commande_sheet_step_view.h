#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

// The detail sheet's pager: one indicator per step (a bar green up to the current step, its
// label under it), the previous and next buttons around a "2/4" counter, and one scrolling page
// per step. The step itself is the sheet state's; the pager draws it and asks for changes.
class CommandeSheetStepView : public QWidget {
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget*(int step)>;
    CommandeSheetStepView(QStringList labels, PageBuilder pages, QWidget* parent = nullptr);

    void setStep(int step);
    int step() const { return step_; }
    // Each page built again (the order changed, the step stays).
    void rebuildPages();
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QWidget* page(int step) const;

signals:
    void stepRequested(int step);

private:
    void refresh();
    QStringList labels_;
    PageBuilder pages_;
    int step_ = 0;
    QList<QWidget*> bars_;
    QList<QLabel*> names_;
    QPushButton* previous_;
    QPushButton* next_;
    QLabel* counter_;
    QStackedWidget* stack_;
};
