#pragma once

#include <QStringList>
#include <QWidget>

class PrimaryButton;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The frame both warehouse wizards share: the progress bar over the steps, the current
// step's page and the footer with "back" and the primary button.
class EntrepotWizardFrame : public QWidget {
    Q_OBJECT
public:
    EntrepotWizardFrame(const QStringList& stepLabels, QWidget* parent = nullptr);

    // The page of a step; its content is the caller's.
    QVBoxLayout* page(int step) const;
    void setStep(int step);
    int step() const { return step_; }
    void setFooter(bool backVisible, bool backEnabled, const QString& primaryText, bool primaryEnabled, bool loading);
    QPushButton* backButton() const { return back_; }
    PrimaryButton* primaryButton() const { return primary_; }
    QList<QLabel*> stepLabels() const { return labels_; }

signals:
    void backPressed();
    void primaryPressed();

private:
    void paintProgress();
    QList<QWidget*> segments_;
    QList<QLabel*> labels_;
    QList<QVBoxLayout*> pages_;
    QStackedLayout* stack_;
    QPushButton* back_;
    PrimaryButton* primary_;
    int step_ = 0;
};
