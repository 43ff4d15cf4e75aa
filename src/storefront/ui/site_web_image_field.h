#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class ProduitImageBox;
class ProduitImageLoader;
class QLabel;
class QPushButton;
class QToolButton;

// A storefront picture: its preview when an address is set (the picture itself through the
// loader, the picture glyph without one), the upload button (its label while uploading) and the
// delete button beside it, both idle while an upload runs.
class SiteWebImageField : public QWidget {
    Q_OBJECT
public:
    SiteWebImageField(QString uploadLabel, QString uploadingLabel, std::optional<double> aspectRatio, std::function<void()> onPick,
                      std::function<void()> onClear, ProduitImageLoader* images = nullptr, QWidget* parent = nullptr);
    void setUrl(const QString& url);
    void setUploading(bool uploading);
    // Without the storefront right the buttons are not offered.
    void setEditable(bool editable);
    bool previewShown() const;
    // The picture's box, none without a loader or an address.
    ProduitImageBox* picture() const { return picture_; }
    QPushButton* uploadButton() const { return upload_; }
    QToolButton* deleteButton() const { return delete_; }

private:
    void refresh();
    QString uploadLabel_, uploadingLabel_;
    std::optional<double> ratio_;
    QString url_;
    bool uploading_ = false;
    bool editable_ = true;
    ProduitImageLoader* images_;
    QWidget* preview_;
    QLabel* glyph_ = nullptr;
    ProduitImageBox* picture_ = nullptr;
    QString shownUrl_;
    QPushButton* upload_;
    QToolButton* delete_;
};
