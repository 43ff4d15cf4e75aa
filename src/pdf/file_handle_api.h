#pragma once

#include "pdf/pdf_layout.h"

#include <QCoro/QCoroTask>
#include <QString>

// The last step of every document: shared as a file, or printed.
namespace FileHandleApi {

// download: render and share under the name with ".pdf" added unless it ends so; otherwise
// print through the print path under its default name and format, the document keeping its
// own pages whatever format the printer proposes.
QCoro::Task<void> printDocument(QString name, pdf::Document document, bool download = false);
// The name a shared document gets.
QString sharedFileName(const QString& name);

}  // namespace FileHandleApi
