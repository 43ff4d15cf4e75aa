/*
 * Checks that the index dialog stays away when there is nothing for it to show: no errors, or only
 * a permission error. The task must then be finished on return, even with no parent widget.
 */
#include "ui/firestore_index_dialog.h"

#include "docdb/types.h"
#include "support/test_util.h"

#include <QDialog>

#include <gtest/gtest.h>

TEST(IndexErrorsDialog, NothingToShow_CompletesAtOnce) {
    QWidget page;
    const std::vector<std::exception_ptr> notIndex = {
        std::make_exception_ptr(docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("no")))};
    auto t1 = showIndexErrorsDialog(&page, {});
    auto t2 = showIndexErrorsDialog(&page, notIndex);
    auto t3 = showIndexErrorsDialog(nullptr, notIndex);
    EXPECT_TRUE(t1.isReady());
    EXPECT_TRUE(t2.isReady());
    EXPECT_TRUE(t3.isReady());
    EXPECT_TRUE(page.findChildren<QDialog*>().isEmpty());
}
