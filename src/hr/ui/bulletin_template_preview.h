#pragma once

#include "hr/bulletin_template_definition.h"

#include <QWidget>

class QPainter;

// A payslip layout's miniature: the PDF's structure in that layout drawn with placeholder bars
// (never text, but the small employee caption), on a white card at a fixed design size, scaled
// as a whole to the space it is given, top centre.
class BulletinTemplatePreview : public QWidget {
    Q_OBJECT
public:
    // compact: the grid's tile size (108 × 142), else the panel's (176 × 228).
    BulletinTemplatePreview(BulletinTemplateDefinition layout, bool compact, QWidget* parent = nullptr);

    void setLayoutDefinition(const BulletinTemplateDefinition& layout);
    const BulletinTemplateDefinition& layoutDefinition() const { return layout_; }
    QSize designSize() const;
    // The factor the design is drawn at in the widget's size.
    double scale() const;
    QSize sizeHint() const override { return designSize(); }
    QSize minimumSizeHint() const override { return QSize(24, 32); }

    // The miniature at design size, at the painter's origin.
    static void paintDesign(QPainter& p, const BulletinTemplateDefinition& layout, bool compact);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BulletinTemplateDefinition layout_;
    bool compact_;
};
