#include "pdf/ui/desktop_print_service.h"

#include "errors/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A PDF written through the save dialog is announced with its path; a failed write is not.
TEST(DesktopPrintService, SavedPdfIsAnnouncedWithItsPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes("%PDF-1.4 test");
    QStringList told;
    const auto onSaved = [&told](const QString& path) { told << path; };

    const QString path = QDir(dir.path()).filePath("Facture 0042.pdf");
    pdf::DesktopPrintService::saveShared(bytes, path, onSaved);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
    EXPECT_EQ(told, QStringList{path});

    const QString nowhere = QDir(dir.path()).filePath("missing/folder/x.pdf");
    EXPECT_THROW(pdf::DesktopPrintService::saveShared(bytes, nowhere, onSaved), dorvik::Error);
    EXPECT_EQ(told, QStringList{path});
}

}  // namespace

TEST(DesktopPrintService, TheSaveDialogOffersTheFilesOwnKind) {
    EXPECT_EQ(pdf::DesktopPrintService::saveFilter("bulletin_03_2026.pdf"), "PDF (*.pdf)");
    EXPECT_EQ(pdf::DesktopPrintService::saveFilter("indicateurs_rh_20261221.csv"), "CSV (*.csv)");
    EXPECT_EQ(pdf::DesktopPrintService::saveFilter("Facture_42.PDF"), "PDF (*.pdf)");
    EXPECT_EQ(pdf::DesktopPrintService::saveFilter("document"), "* (*)");
}
