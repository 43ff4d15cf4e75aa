#pragma once

#include <QByteArray>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <vector>

class QBuffer;
class QPdfDocument;
class QPdfView;

// A finished PDF shown as it is, page after page, with the owner's print action and the share
// action (the print path's save dialog) under the given file name.
class PdfPreviewView : public QWidget {
    Q_OBJECT
public:
    // A tool button above the pages.
    struct Tool {
        QString name;
        QIcon icon;
        QString tip;
        std::function<void()> run;
        bool enabled = true;
    };
    // The owner's print action and the two tool buttons' look; tools, when given, stand in
    // their place.
    struct Actions {
        std::function<void()> onPrint;
        QIcon printIcon, shareIcon;
        QString printTip, shareTip;
        std::vector<Tool> tools;
    };
    PdfPreviewView(QByteArray bytes, QString fileName, Actions actions, QWidget* parent = nullptr);
    ~PdfPreviewView() override;
    int pageCount() const;
    QPdfView* view() const { return view_; }
    void print();
    void share();

private:
    QByteArray bytes_;
    QString fileName_;
    Actions actions_;
    QBuffer* buffer_;
    QPdfDocument* document_;
    QPdfView* view_;
};
