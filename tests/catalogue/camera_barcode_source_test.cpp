/*
 * Feeds camera reports to the scan handler and checks which code it hands to its callback, and
 * when. Each report lists detected codes with format and size; the handler takes the best one and
 * waits for a second read of it before calling back. The callback writes into local variables, and
 * a fake clock sets the gap between reports.
 */
#include "catalogue/camera_barcode_source.h"

#include <gtest/gtest.h>

namespace {
const QString kCameraEan13 = QStringLiteral("4006381333931");
const QString kOtherEan13 = QStringLiteral("9780306406157");
const QString kCameraUpcA = QStringLiteral("036000291452");

// Width times height gives the area that ranks the codes: 50 by 20 counts as 1000.
DetectedBarcode code(const QString& text, const QString& format, double w, double h) {
    return {text, format, QSizeF(w, h)};
}

// Feeds one report twice, 100 ms apart, and gives what the handler handed back.
std::optional<QString> confirmedOf(const std::vector<DetectedBarcode>& report) {
    platform::FakeClock clock;
    std::optional<QString> got;
    CameraScanHandler handler([&](const QString& c) { got = c; }, clock);
    handler.handle(report);
    clock.advance(100);
    handler.handle(report);
    return got;
}
}  // namespace

// Kind comes before size: a QR code of 160000 loses to an EAN-13 of 1000. Size decides within a
// kind, 4800 against 1000, and a QR code alone gives nothing.
TEST(CameraScanHandler, PicksTheLikeliestProductCode) {
    struct Case {
        const char* name;
        std::vector<DetectedBarcode> report;
        std::optional<QString> code;
    } cases[] = {
        {"QR code far larger than the EAN-13",
         {code("https://x.example/p", "QRCode", 400, 400), code(kCameraEan13, "EAN-13", 50, 20)}, kCameraEan13},
        {"EAN-13 before a larger QR code",
         {code(kCameraEan13, "EAN-13", 50, 20), code("4006381333931", "QRCode", 400, 400)}, kCameraEan13},
        {"12 digits against letters of the same size",
         {code("AB12CD", "Code128", 100, 30), code(kCameraUpcA, "UPC-A", 100, 30)}, kCameraUpcA},
        {"the larger of two EAN-13",
         {code(kCameraEan13, "EAN-13", 50, 20), code(kOtherEan13, "EAN-13", 120, 40)}, kOtherEan13},
        {"only a QR code", {code(kCameraEan13, "QRCode", 100, 100)}, std::nullopt},
        {"a broken check digit", {code("4006381333932", "EAN-13", 100, 30)}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(confirmedOf(c.report), c.code) << c.name;
}

TEST(CameraScanHandler, ConfirmsOnASecondReadWithin900Ms) {
    for (const auto& [gap, confirms] : {std::pair{899, true}, std::pair{900, false}}) {
        // A new clock and handler for each gap, so no pending read carries over.
        platform::FakeClock clock;
        int calls = 0;
        CameraScanHandler handler([&](const QString&) { ++calls; }, clock);
        handler.handle({code(kCameraEan13, "EAN-13", 50, 20)});
        clock.advance(gap);
        handler.handle({code(kCameraEan13, "EAN-13", 50, 20)});
        EXPECT_EQ(calls, confirms ? 1 : 0) << gap;
        EXPECT_EQ(handler.handled(), confirms) << gap;
    }
}

// Each code comes back after 100 ms, well within the limit, but the other one has replaced it in
// between.
TEST(CameraScanHandler, AlternatingCodesNeverConfirm) {
    platform::FakeClock clock;
    int calls = 0;
    CameraScanHandler handler([&](const QString&) { ++calls; }, clock);
    for (int i = 0; i < 10; ++i) {
        handler.handle({code(i % 2 ? kCameraEan13 : kOtherEan13, "EAN-13", 50, 20)});
        clock.advance(50);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(handler.message());
}

TEST(CameraScanHandler, CallsBackOnceAndIgnoresLaterReports) {
    platform::FakeClock clock;
    QStringList got;
    CameraScanHandler handler([&](const QString& c) { got << c; }, clock);
    // The two reads of the other code would confirm it if the handler were still listening; the
    // first result stays as its message.
    for (const QString& text : {kCameraEan13, kCameraEan13, kOtherEan13, kOtherEan13, kCameraEan13, kCameraEan13}) {
        handler.handle({code(text, "EAN-13", 50, 20)});
        clock.advance(100);
    }
    EXPECT_EQ(got, QStringList{kCameraEan13});
    EXPECT_EQ(handler.message(), kCameraEan13);
}
