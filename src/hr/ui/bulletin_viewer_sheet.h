#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class BottomSheet;
class PdfPreviewView;
class QWidget;

// One payslip on screen: a sheet of 0.92 of the window titled "payslip" with the month and year
// under it, the download button above the preview of the built document, with its print and
// share actions under the file name given.
namespace BulletinViewerSheet {

inline constexpr double kHeight = 0.92;

BottomSheet* open(QWidget* context, const QByteArray& bytes, const QString& fileName, const QString& subtitle,
                  std::function<void()> onDownload);

}  // namespace BulletinViewerSheet
