#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

// A storefront picture: its preview when an address is set, the upload button (its label
// while uploading) and the delete button beside it, both idle while an upload runs.
class SiteWebImageField : public QWidget {
    Q_OBJECT
public:
    SiteWebImageField(QString uploadLabel, QString uploadingLabel, std::optional<double> aspectRatio, std::function<void()> onPick,
                      std::function<void()> onClear, QWidget* parent = nullptr);
    void setUrl(const QString& url);
    void setUploading(bool uploading);
    // Without the storefront right the buttons are not offered.
    void setEditable(bool editable);
    bool previewShown() const;
    QPushButton* uploadButton() const { return upload_; }
    QToolButton* deleteButton() const { return delete_; }

private:
    void refresh();
    QString uploadLabel_, uploadingLabel_;
    std::optional<double> ratio_;
    QString url_;
    bool uploading_ = false;
    bool editable_ = true;
    QLabel* preview_;
    QPushButton* upload_;
    QToolButton* delete_;
};
