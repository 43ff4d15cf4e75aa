#pragma once

#include <QString>
#include <QWidget>

#include <functional>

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
// The empty and error panels and the button to read on are built when first shown: most lists
// open on their rows and never show them.
class ModelStatusView : public QWidget {
    Q_OBJECT
public:
    enum class Shown { content, loading, empty, error };
    using MakePanel = std::function<QWidget*()>;

    // empty: the screen's own panel; none makes one from the texts.
    ModelStatusView(QueryListModel* model, QWidget* content, ListStateTexts texts = {}, QWidget* empty = nullptr,
                    QWidget* parent = nullptr);
    // makeEmpty: the screen's own panel, made when the list is first empty.
    ModelStatusView(QueryListModel* model, QWidget* content, MakePanel makeEmpty, ListStateTexts texts = {},
                    QWidget* parent = nullptr);

    Shown shown() const { return shown_; }
    QWidget* content() const { return content_; }
    // None until their panel was first shown.
    QPushButton* retryButton() const { return retry_; }
    QPushButton* indexButton() const { return index_; }
    QPushButton* moreButton() const { return more_; }

signals:
    // What shows has changed (a screen may hide what the panel shown already offers).
    void shownChanged(ModelStatusView::Shown shown);

private:
    void build(QWidget* empty);
    void follow();
    QWidget* emptyPanel();
    QWidget* errorPanel();

    QueryListModel* model_;
    ListStateTexts texts_;
    MakePanel makeEmpty_;
    QStackedLayout* stack_;
    QWidget* content_;
    QWidget* loading_;
    QWidget* empty_ = nullptr;
    QWidget* error_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* index_ = nullptr;
    QPushButton* more_ = nullptr;
    Shown shown_ = Shown::loading;
};
