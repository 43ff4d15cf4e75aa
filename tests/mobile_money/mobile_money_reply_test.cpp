/*
 * Checks how the reply to a new payment becomes either an error text or a reference with a status,
 * each taken from the first source that is filled.
 */
#include "mobile_money/mobile_money_reply.h"

#include <gtest/gtest.h>

namespace {

TEST(MobileMoneyReply, ErrorPrecedenceAndReferenceFallback) {
    using R = MobileMoneyCreateReply;
    const struct {
        const char* name;
        // Filled by position: success, error message, message, transaction id, merchant reference,
        // status.
        R reply;
        QString clientRef;
        std::optional<QString> error;
        QString reference, status;
    } cases[] = {
        {"error message first", {false, "refused", "msg", {}, {}, {}}, "c", "refused", "", ""},
        {"then message", {false, {}, "msg", {}, {}, {}}, "c", "msg", "", ""},
        {"then the fixed key", {false, {}, {}, {}, {}, {}}, "c", "djomy_payment_failed", "", ""},
        {"transaction id first", {true, {}, {}, "t1", "m1", "SUCCESS"}, "c", {}, "t1", "SUCCESS"},
        {"merchant reference next", {true, {}, {}, "", "m1", {}}, "c", {}, "m1", "PENDING"},
        {"own reference last", {true, {}, {}, {}, {}, {}}, "c", {}, "c", "PENDING"},
        {"no reference at all", {true, {}, {}, {}, {}, {}}, "", "djomy_payment_failed", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty reference counts as missing, as "" gives way to m1. With none left, even a
        // successful reply becomes an error, and its status stays empty instead of PENDING.
        const auto out = MobileMoneyReply::interpret(c.reply, c.clientRef);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.reference, c.reference);
        EXPECT_EQ(out.status, c.status);
    }
}

}  // namespace
