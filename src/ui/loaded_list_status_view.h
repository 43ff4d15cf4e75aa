#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;

// Where a list read once (not live) stands on its page: a spinner while it is read, the
// failure's text with a retry, the screen's empty panel when it holds nothing, else its content.
class LoadedListStatusView : public QWidget {
    Q_OBJECT
public:
    enum class Shown { loading, error, empty, content };

    LoadedListStatusView(QWidget* content, QWidget* empty, std::function<void()> retry, QWidget* parent = nullptr);

    void showLoading();
    void showError(const QString& text);
    void showLoaded(bool empty);

    Shown shown() const { return shown_; }
    QWidget* content() const { return content_; }
    QWidget* errorView() const { return error_; }
    QLabel* errorText() const { return errorText_; }
    QPushButton* retryButton() const { return retry_; }

private:
    QStackedLayout* stack_;
    QWidget* loading_;
    QWidget* error_;
    QLabel* errorText_;
    QPushButton* retry_;
    QWidget* empty_;
    QWidget* content_;
    Shown shown_ = Shown::loading;
};
