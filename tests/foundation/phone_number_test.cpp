#include "foundation/phone_number.h"
#include "foundation/sms_phone.h"

#include <gtest/gtest.h>

namespace {

// The forms records held a number in (a shop's typed number, a user's digits, the owner's
// international form) all come to one stored form, which the SMS sender reads as the old ones.
TEST(PhoneNumbers, EveryFormIsStoredInternational) {
    struct Case { QString typed; QString region; QString stored; };
    const std::vector<Case> cases = {
        {"620000102", "GN", "+224620000102"},        // a shop's number typed without its code
        {"620 00 01 02", "GN", "+224620000102"},
        {"0620000102", "GN", "+224620000102"},
        {"224620000201", "GN", "+224620000201"},     // a user's record: digits without "+"
        {"+224620000101", "GN", "+224620000101"},    // the owner's, from registration
        {"+224 620 00 01 01", "GN", "+224620000101"},
        {"00224620000101", "GN", "+224620000101"},
        {"+33 6 12 34 56 78", "GN", "+33612345678"},  // another country's number keeps its code
        {"0612345678", "FR", "+33612345678"},          // national, read in the form's region
        {"  ", "GN", ""},                              // nothing typed stays nothing
        {"abc", "GN", "abc"},                          // no number: kept as typed, not lost
        {"12", "GN", "12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhoneNumbers::stored(c.typed, c.region), c.stored) << c.typed.toStdString();
        // Stored twice is stored once.
        EXPECT_EQ(PhoneNumbers::stored(c.stored, c.region), c.stored) << c.typed.toStdString();
    }
}

TEST(PhoneNumbers, ReadersTakeTheOldForms) {
    // A look-up by phone tries the three forms earlier records hold.
    const QStringList forms = PhoneNumbers::storedForms("+224 620 00 01 01");
    EXPECT_EQ(forms.value(0), "+224620000101");
    for (const QString f : {"+224620000101", "224620000101", "620000101"}) EXPECT_TRUE(forms.contains(f)) << f.toStdString();
    EXPECT_EQ(PhoneNumbers::storedForms("620000101").value(0), "+224620000101");
    EXPECT_EQ(PhoneNumbers::storedForms("224620000101").value(0), "+224620000101");
    EXPECT_EQ(PhoneNumbers::storedForms("abc"), QStringList{"abc"});
    // An SMS to a stored number goes to the same recipient whatever form it was stored in.
    for (const QString f : {"+224620000101", "224620000101", "620000101"})
        EXPECT_EQ(normalizeSmsPhoneNumber(f), QStringLiteral("+224620000101")) << f.toStdString();
    EXPECT_EQ(PhoneNumbers::regionOf("+33612345678"), "FR");
    EXPECT_EQ(PhoneNumbers::regionOf("garbage"), "GN");
}

}  // namespace
