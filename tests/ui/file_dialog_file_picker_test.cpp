/*
 * Checks how a file request becomes the filter text of the file dialog, with no dialog opened.
 */
#include "ui/file_dialog_file_picker.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FileDialogFilePicker, TheDialogTakesTheRequestsFiltersAndPicturesTheImageTypes) {
    struct Case {
        const char* name;
        FilePick request;
        QString filter;
    };
    // Several types are joined with ";;", the separator Qt's file dialog expects. A picture
    // request falls back to the picture filter only when it names no type.
    const std::vector<Case> cases = {
        {"any file", FilePick{FilePick::Kind::files, {}, {}, false}, QString()},
        {"two types", FilePick{FilePick::Kind::files, {"Excel (*.xlsx)", "CSV (*.csv)"}, {}, true}, "Excel (*.xlsx);;CSV (*.csv)"},
        {"a picture", FilePick{FilePick::Kind::picture, {}, {}, false}, FileDialogFilePicker::pictureFilter()},
        {"a picture of one type", FilePick{FilePick::Kind::picture, {"PNG (*.png)"}, {}, false}, "PNG (*.png)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileDialogFilePicker::dialogFilter(c.request), c.filter) << c.name;
    EXPECT_TRUE(FileDialogFilePicker::pictureFilter().contains("*.jpg"));
}
