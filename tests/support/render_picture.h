#pragma once

#include "render_finding.h"

#include <QList>

class QWidget;

// What the tree's texts do not tell: a field that does not stand out from what it sits on (a
// borderless white field on a white sheet), a button showing neither text nor icon, contents
// cut by a scroll area that may not scroll sideways. Apart from renders::check, which screens
// take up one by one.
namespace renders {

QList<Finding> pictureCheck(QWidget* root);
inline std::string pictureFindingsIn(QWidget* root) { return report(pictureCheck(root)); }

}  // namespace renders
