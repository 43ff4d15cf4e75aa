#pragma once

#include <QByteArray>
#include <QIcon>
#include <QWidget>

#include <functional>

class QBuffer;
class QPdfDocument;
class QPdfView;

// A finished PDF shown as it is, page after page, with the owner's print action and the share
// action (the print path's save dialog) under the given file name.
class PdfPreviewView : public QWidget {
    Q_OBJECT
public:
    // The owner's print action and the two tool buttons' look.
    struct Actions {
        std::function<void()> onPrint;
        QIcon printIcon, shareIcon;
        QString printTip, shareTip;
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
