#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ProduitImageLoader;
class QPainter;

// An employee's round picture: the photo through the picture loader, cropped to the circle;
// without one, while it loads and when it fails, the name's initial on the brand green.
class EmployerAvatar : public QWidget {
    Q_OBJECT
public:
    EmployerAvatar(const QString& name, const std::optional<QString>& photoUrl, int size, ProduitImageLoader* images,
                   QWidget* parent = nullptr);

    // The first character of the trimmed name in upper case, "?" for a blank name.
    static QString initialOf(const QString& name);
    QString initial() const { return initialOf(name_); }
    bool showsPhoto() const { return !photo_.isNull(); }
    // A picture held in memory (one just picked) in place of the address's.
    void setPicture(const QImage& picture);
    // Without photo, this glyph in grey instead of the initial (a sheet for a new employee).
    void setPlaceholderIcon(const QString& glyph);
    QSize sizeHint() const override { return QSize(size_, size_); }
    // The look without photo: the initial on the brand green, in the circle of that square.
    static void paintInitial(QPainter& p, const QRectF& circle, const QString& name, const QFont& base);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void load(QString url);

    QString name_;
    int size_;
    ProduitImageLoader* images_;
    QImage photo_;
    QString placeholder_;
};
