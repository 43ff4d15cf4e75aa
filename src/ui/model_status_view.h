#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QStackedLayout;
class QueryListModel;

// A live list's wording for its states; an empty text takes the shared one.
struct ListStateTexts {
    QString emptyIcon = QStringLiteral("inbox");
    QString emptyTitle;     // "no_data"
    QString emptySubtitle;
    QString errorTitle;     // "error"
    QString errorSubtitle;  // "error_unknown"
};

// Where a live list stands on its page: its content while rows show; a spinner until the first
// result, and while nothing shows but further pages may hold a match (with a button to read on
// once the model stopped asking by itself); the empty panel once the query is exhausted with
// nothing shown; the error with a retry once it failed, and for a missing index the dialog with
// the link that creates it. Follows the model's status; the model must outlive the view.
class ModelStatusView : public QWidget {
    Q_OBJECT
public:
    enum class Shown { content, loading, empty, error };

    // empty: the screen's own panel; none makes one from the texts.
    ModelStatusView(QueryListModel* model, QWidget* content, ListStateTexts texts = {}, QWidget* empty = nullptr,
                    QWidget* parent = nullptr);

    Shown shown() const { return shown_; }
    QWidget* content() const { return content_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* indexButton() const { return index_; }
    QPushButton* moreButton() const { return more_; }

private:
    void follow();

    QueryListModel* model_;
    QStackedLayout* stack_;
    QWidget* content_;
    QWidget* loading_;
    QWidget* empty_;
    QWidget* error_;
    QPushButton* retry_;
    QPushButton* index_;
    QPushButton* more_;
    Shown shown_ = Shown::loading;
};
