/*
 * Checks how scanned or typed barcodes are cleaned, accepted, compared and chosen, and how
 * repeated reads confirm one. Most checks are tables of raw text and expected result, built around
 * four valid codes. The rules build on each other: a code refused for its check digit has no keys,
 * equals nothing and can't be chosen. The stabilizer tests run on a fake clock, so their time
 * limits are exact.
 */
#include "catalogue/barcode_integrity.h"

#include <gtest/gtest.h>

namespace BI = BarcodeIntegrity;

namespace {
// Weights 1 and 3 in turn over the first twelve digits give 20 + 3 x 23 = 89, and 1 more reaches
// 90: hence the final 1.
const QString kEan13 = QStringLiteral("4006381333931");
const QString kUpcA = QStringLiteral("036000291452");
const QString kIsbn13 = QStringLiteral("9780306406157");
// The same book as kIsbn13: the 978 is dropped and the last digit computed anew, 2 instead of 7.
const QString kIsbn10 = QStringLiteral("0306406152");
}  // namespace

// Asterisks go when they enclose a code, but a lone one is kept. Text made only of spaces becomes
// empty.
TEST(BarcodeClean, ReaderNoiseIsRemoved) {
    struct Case {
        QString raw;
        QString cleaned;
    } cases[] = {
        {QStringLiteral("]E04006381333931"), kEan13},
        {QStringLiteral("*AB-123*"), QStringLiteral("AB123")},
        {QStringLiteral(" 4006 381\t333-931\r\n"), kEan13},
        {QStringLiteral("*"), QStringLiteral("*")},
        {QStringLiteral("\u200B4006381333931\uFEFF"), kEan13},
        {QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(BI::clean(c.raw), c.cleaned) << c.raw.toStdString();
}

// A check digit is required on 8, 12, 13 and 14 digits. Other lengths pass unchecked: 1234567890
// is accepted although as an ISBN-10 it would have to end in X. A 14-digit code is accepted only
// when it reduces to 13 by losing a leading zero.
TEST(BarcodeAccept, ChecksOnlyTheGtinLengths) {
    struct Case {
        QString raw;
        std::optional<QString> accepted;
    } cases[] = {
        {kEan13, kEan13},
        {QStringLiteral("4006381333932"), std::nullopt},       // last digit changed
        {kUpcA, kUpcA},                                         // kept on 12 digits
        {QStringLiteral("036000291453"), std::nullopt},
        {QStringLiteral("96385074"), QStringLiteral("96385074")},  // EAN-8
        {QStringLiteral("96385075"), std::nullopt},
        {QStringLiteral("04006381333931"), kEan13},             // EAN-13 written on 14 digits
        {QStringLiteral("10012345678902"), std::nullopt},       // a valid GTIN-14, not a 13
        {QStringLiteral("12345"), QStringLiteral("12345")},
        {QStringLiteral("1234567890"), QStringLiteral("1234567890")},
        {QStringLiteral("12345678901234567890"), QStringLiteral("12345678901234567890")},
        {QStringLiteral("INT-0042"), QStringLiteral("INT0042")},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(BI::accept(c.raw), c.accepted) << c.raw.toStdString();
}

// The code's own form comes first, and the order matters because the lists are compared in order.
// The X form shows an asymmetry: 9780804429573 leads to 080442957X, but 080442957X leads only to
// itself.
TEST(BarcodeKeys, OtherWrittenFormsOfTheSameCode) {
    struct Case {
        QString raw;
        QStringList keys;
    } cases[] = {
        {kUpcA, {kUpcA, QStringLiteral("0") + kUpcA}},
        {QStringLiteral("0") + kUpcA, {QStringLiteral("0") + kUpcA, kUpcA}},
        {kIsbn13, {kIsbn13, kIsbn10}},
        {kIsbn10, {kIsbn10, kIsbn13}},
        {QStringLiteral("9791234567896"), {QStringLiteral("9791234567896")}},  // no ISBN-10 form
        {QStringLiteral("080442957X"), {QStringLiteral("080442957X")}},        // alphanumeric
        {QStringLiteral("9780804429573"), {QStringLiteral("9780804429573"), QStringLiteral("080442957X")}},
        {QStringLiteral("4006381333932"), {}},  // wrong check: no keys at all
    };
    for (const Case& c : cases) EXPECT_EQ(BI::keys(c.raw), c.keys) << c.raw.toStdString();
}

// Both directions are tried because keys aren't symmetric: the X form and its 13 digits meet only
// through the keys of the 13. Letter case counts, and a code with a wrong check digit isn't even
// equivalent to itself.
TEST(BarcodeEquivalent, BothWaysForEachPair) {
    struct Case {
        QString a, b;
        bool equal;
    } cases[] = {
        {kUpcA, QStringLiteral("0") + kUpcA, true},
        {kIsbn13, kIsbn10, true},
        {QStringLiteral("978-0-306-40615-7"), kIsbn13, true},
        {QStringLiteral(" 4006 3813-3393 1 "), kEan13, true},
        {QStringLiteral("080442957X"), QStringLiteral("9780804429573"), true},
        {QStringLiteral("080442957x"), QStringLiteral("9780804429573"), false},
        {QStringLiteral("080442957x"), QStringLiteral("080442957x"), true},
        {QStringLiteral("4006381333932"), QStringLiteral("4006381333932"), false},
        {QString(), kEan13, false},
        {kEan13, QStringLiteral("9791234567896"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BI::equivalent(c.a, c.b), c.equal) << c.a.toStdString() << " ~ " << c.b.toStdString();
        EXPECT_EQ(BI::equivalent(c.b, c.a), c.equal) << c.b.toStdString() << " ~ " << c.a.toStdString();
    }
}

TEST(BarcodeChoose, ProductCodesBeatLargerOthers) {
    // The flagged QR code loses despite an area of 1e9 against 10.
    EXPECT_EQ(BI::choose({{QStringLiteral("https://qr"), 1e9, true}, {kEan13, 10, false}}), kEan13);
    EXPECT_EQ(BI::choose({{kEan13, 5000, false}, {QStringLiteral("96385074"), 90000, false}}), kEan13);
    // At equal class and area the first in the list stays; one unit more, as in the next line, is
    // enough to win.
    EXPECT_EQ(BI::choose({{kEan13, 100, false}, {kIsbn13, 100, false}}), kEan13);
    EXPECT_EQ(BI::choose({{kEan13, 100, false}, {kIsbn13, 101, false}}), kIsbn13);
    // A lower class wins only with more than a million of area per class.
    EXPECT_EQ(BI::choose({{kEan13, 0, false}, {QStringLiteral("96385074"), 1000000, false}}), kEan13);
    EXPECT_EQ(BI::choose({{kEan13, 0, false}, {QStringLiteral("96385074"), 1000001, false}}),
              QStringLiteral("96385074"));
    // Neither candidate is an acceptable code, so there is no choice at all.
    EXPECT_EQ(BI::choose({{QStringLiteral("4006381333932"), 9, false}, {QString(), 9, false}}), std::nullopt);
}

TEST(BarcodeReadStabilizer, SecondReadWithin900msConfirms) {
    platform::FakeClock clock;
    BarcodeReadStabilizer s(clock);
    EXPECT_EQ(s.push(kEan13), std::nullopt);
    clock.advance(899);
    EXPECT_EQ(s.push(kEan13), kEan13);
    // The pair is spent: the third read starts a new one.
    EXPECT_EQ(s.push(kEan13), std::nullopt);

    BarcodeReadStabilizer late(clock);
    EXPECT_EQ(late.push(kEan13), std::nullopt);
    // The limit is strict: 899 ms confirms, 900 ms doesn't.
    clock.advance(900);
    EXPECT_EQ(late.push(kEan13), std::nullopt);
    clock.advance(100);
    EXPECT_EQ(late.push(kEan13), kEan13);  // the late read was a new first read

    BarcodeReadStabilizer mixed(clock);
    EXPECT_EQ(mixed.push(kEan13), std::nullopt);
    // A different code replaces the pending one, so the EAN-13 that follows counts as a first read
    // again.
    EXPECT_EQ(mixed.push(kUpcA), std::nullopt);
    EXPECT_EQ(mixed.push(kEan13), std::nullopt);
    EXPECT_EQ(mixed.push(std::nullopt), std::nullopt);
    EXPECT_EQ(mixed.push(QString()), std::nullopt);
    EXPECT_EQ(mixed.push(kEan13), kEan13);  // empty pushes left the state alone
}
