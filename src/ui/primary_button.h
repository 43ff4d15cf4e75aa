#pragma once

#include <QPushButton>
#include <QString>

#include <functional>

class QWidget;
class Spinner;

// The brand's primary button: green, white bold label, at least 48 high; while loading it
// ignores taps and shows a spinner in place of its label.
class PrimaryButton : public QPushButton {
    Q_OBJECT
public:
    explicit PrimaryButton(const QString& label, QWidget* parent = nullptr);
    // With its tap handler, which a loading button does not call; expanded fills the row.
    static PrimaryButton* make(const QString& label, std::function<void()> onPressed, bool expanded = true,
                               bool loading = false, QWidget* parent = nullptr);
    void setLoading(bool loading);
    // The label shown whenever it is not loading. QPushButton::setText would be undone by the
    // next setLoading(false).
    void setLabel(const QString& label);
    const QString& label() const { return label_; }
    bool isLoading() const { return loading_; }
    // Rules kept over the kit's own (a fill, corners), also while loading.
    void setExtraStyle(const QString& rules);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QString label_;
    QString extra_;
    bool loading_ = false;
    Spinner* spinner_;
};
