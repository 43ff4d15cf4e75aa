/*
 * Checks that failures from the database, time-outs, record reading and sign-in can all be handled
 * as dorvik::Error, and what the helpers answer for anything else. Failures travel as
 * std::exception_ptr, so hasCode, whatOf and isFirestoreCacheMiss must cope with a null pointer or
 * a thrown value that is no exception wherever the tests pass one.
 */
#include "docdb/types.h"
#include "errors/what_of.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "platform/auth_service.h"

#include <gtest/gtest.h>

// Every area's failures are one family: callers ask for a code, whatever the type thrown.
TEST(ErrorFamily, EveryTypeAnswersItsCodeAndKeepsItsText) {
    // what is the full text, the code in brackets and then the message; for a record error the
    // message is its key, a colon and the field. key is the translation key: record and auth
    // errors have their own, the other two share the unknown-error key.
    struct Case {
        const char* name;
        std::exception_ptr error;
        const char* code;
        QString what;
        QString key;
    };
    const Case cases[] = {
        {"database", std::make_exception_ptr(docdb::Error(docdb::Code::PermissionDenied, "no")),
         docdb::Code::PermissionDenied, "[permission-denied] no", dorvik::kUnknownErrorKey},
        {"time-out", std::make_exception_ptr(TimeoutError("late")), docdb::Code::DeadlineExceeded,
         "[deadline-exceeded] late", dorvik::kUnknownErrorKey},
        {"record", std::make_exception_ptr(records::RecordError(records::ErrorKeys::invalidField, "nom")),
         docdb::Code::InvalidArgument, "[invalid-argument] record_invalid_field: nom", records::ErrorKeys::invalidField},
        {"auth", std::make_exception_ptr(platform::AuthError(platform::AuthCode::WrongPassword, "bad")),
         platform::AuthCode::WrongPassword, "[auth/wrong-password] bad", "error_wrong_password"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(dorvik::hasCode(c.error, c.code)) << c.name;
        // No case carries this code, so a hasCode that always agreed would fail here.
        EXPECT_FALSE(dorvik::hasCode(c.error, docdb::Code::Unavailable)) << c.name;
        EXPECT_EQ(dorvik::whatOf(c.error), c.what) << c.name << ": what a log says of it";
        try {
            // Rethrowing proves the common base class: a type outside the family would escape the
            // catch and fail the test.
            std::rethrow_exception(c.error);
        } catch (const dorvik::Error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.what) << c.name;
            EXPECT_EQ(e.translationKey(), c.key) << c.name;
        }
    }
    // A code is taken from the type, never from the text: a runtime_error that merely spells the
    // code does not match.
    EXPECT_FALSE(dorvik::hasCode(std::make_exception_ptr(std::runtime_error("permission-denied")),
                                 docdb::Code::PermissionDenied));
    EXPECT_FALSE(dorvik::hasCode(std::exception_ptr(), docdb::Code::PermissionDenied));
    EXPECT_FALSE(dorvik::hasCode(std::make_exception_ptr(42), docdb::Code::PermissionDenied));
}

// A log line of a failure caught whole says something of any of them, even one that is no exception.
TEST(ErrorFamily, WhatALogSaysOfAnyFailure) {
    EXPECT_EQ(dorvik::whatOf(std::make_exception_ptr(std::runtime_error("disk full"))), "disk full");
    EXPECT_EQ(dorvik::whatOf(std::make_exception_ptr(42)), "a failure that is no exception");
    EXPECT_EQ(dorvik::whatOf(std::exception_ptr()), "no failure");
}

// A time-out passes through its deadline code. A plain exception passes through the shared text,
// which is still found with ". (later)" after it, so the comparison is not for equality.
TEST(ErrorFamily, CacheMissIsKnownByCodeOrByTheSharedText) {
    EXPECT_TRUE(isFirestoreCacheMiss(std::make_exception_ptr(TimeoutError("late"))));
    EXPECT_TRUE(isFirestoreCacheMiss(std::make_exception_ptr(docdb::Error(docdb::Code::Unavailable, "x"))));
    EXPECT_TRUE(isFirestoreCacheMiss(
        std::make_exception_ptr(std::runtime_error(std::string(docdb::CacheMiss::documents) + ". (later)"))));
    EXPECT_FALSE(isFirestoreCacheMiss(std::make_exception_ptr(docdb::Error(docdb::Code::PermissionDenied, "x"))));
}
