#include "backend/sms_gateway.h"
#include "backend_fixture.h"
#include "foundation/sms_phone.h"

#include "sms_stand_in.h"

#include <QTcpServer>

#include <cstring>

using docdb::Map;

// Spaces, dots and dashes are dropped, then the prefix decides. A leading 00 turns into +, so 0033
// 6 12 34 56 78 gives +33612345678. Nine digits starting with 6 are taken as local and get +224,
// with or without a single 0 in front, which is why 6 12 34 56 78 becomes +224612345678. Anything
// else, such as 712345678, just gets a +. Brackets and letters are kept, and a blank or absent
// number gives no value.
TEST(SmsPhone, NormalisesToInternationalForm) {
    struct Case {
        std::optional<QString> in;
        std::optional<QString> out;
    };
    const std::vector<Case> cases = {
        {"+224 620 00 00 00", "+224620000000"}, {"00 224 620 00 00 00", "+224620000000"},
        {"224 620 00 00 00", "+224620000000"},  {"620 00 00 00", "+224620000000"},
        {"0 620 00 00 00", "+224620000000"},    {"0033 6 12 34 56 78", "+33612345678"},
        {"6 12 34 56 78", "+224612345678"},     {"620.00-00.00", "+224620000000"},
        {"   ", std::nullopt},                  {std::nullopt, std::nullopt},
        {"(33) 1abc", "+(33)1abc"},             {"712345678", "+712345678"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalizeSmsPhoneNumber(c.in), c.out) << c.in.value_or("<absent>").toStdString();
}

TEST(NimbaSMS, SendsBasicCredentialsAndOrderedBody) {
    SmsStandIn api;
    // The token comes first in the constructor, but the header puts the id before the colon.
    backend::NimbaSMS client("tok-en", "0123abcd", api.base());
    const Map reply = await(client.send("Bonjour", QStringList{"+224620000000"}, "Dorvik POS"));
    EXPECT_EQ(reply.value("messageid").toString(), "m1");
    EXPECT_EQ(api.auth, "Basic " + QByteArray("0123abcd:tok-en").toBase64());
    // Compared as raw text, so the order of the keys counts too, not only their values.
    EXPECT_EQ(api.body, R"({"sender_name":"Dorvik POS","to":["+224620000000"],"message":"Bonjour"})");
}

TEST(NimbaSMS, AnyStatusButCreatedFails) {
    SmsStandIn api;
    // 200 is a success in HTTP terms, yet only 201 means that the message was created. The reply's
    // body becomes the end of the exception's text.
    api.status = 200;
    api.reply = "quota";
    backend::NimbaSMS client("t", "s", api.base());
    try {
        await(client.send("x", QStringList{"+1"}, "S"));
        ADD_FAILURE() << "200 accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to send SMS: quota");
    }
    backend::AccountSmsSender sender(api.base(), "s", "t", "");
    // The same 200 through the account sender: no exception gets out, just false.
    EXPECT_FALSE(await(sender.send("+224620000000", "x")));

    // No reply at all says what went wrong, not an empty body.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port is read before the close, as serverPort() gives 0 once the server no longer
    // listens. After the close nothing answers there, so the connection itself fails.
    const QString gone = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    backend::NimbaSMS unreachable("t", "s", gone);
    try {
        await(unreachable.send("x", QStringList{"+1"}, "S"));
        ADD_FAILURE() << "no reply accepted";
    } catch (const std::runtime_error& e) {
        // Longer than the bare prefix means that some reason follows it; the wording is left open
        // since it depends on the network layer.
        EXPECT_GT(std::strlen(e.what()), std::strlen("Failed to send SMS: ")) << e.what();
    }
}

TEST(AccountSmsSender, NoRecipientOrNoTextSendsNothing) {
    SmsStandIn api;
    backend::AccountSmsSender sender(api.base(), "s", "t", "");
    EXPECT_FALSE(await(sender.send("  ", "Bonjour")));
    EXPECT_FALSE(await(sender.send("+224620000000", "  ")));
    EXPECT_EQ(api.calls, 0);
    // The same sender then works with a real number, so the two refusals above came from their
    // blank input. The number is normalised on the way, and the empty sender name gives way to the
    // default one.
    EXPECT_TRUE(await(sender.send("620 00 00 00", "Bonjour")));
    EXPECT_TRUE(api.body.contains(R"("sender_name":"Dorvik POS","to":["+224620000000"])"));
}

TEST_F(BackendTest, SendCode_ThroughConfiguredSmsAccount) {
    SmsStandIn api;
    world.setSetting(platform::Setting::smsApiBaseUrl, api.base());
    world.setSetting(platform::Setting::smsServiceId, "sid");
    world.setSetting(platform::Setting::smsSecretToken, "secret-token");
    world.setSetting(platform::Setting::smsSenderName, "Ma Boutique");
    startServer(nullptr);  // picks the system account from the settings

    Map body;
    body.insert("phone_number", "+224620000000");
    const ApiReply sent = post("send-code", body);
    ASSERT_EQ(sent.status, 200);
    EXPECT_EQ(field(sent, "delivery"), "sms");
    // A code that goes out by SMS must not be printed to the console as well.
    EXPECT_TRUE(console.isEmpty());
    EXPECT_TRUE(api.body.contains(R"("sender_name":"Ma Boutique")"));
    EXPECT_FALSE(docdb::json::write(sent.body).contains("secret-token"));

    // The gateway now fails, and the caller has to learn that no code is on its way rather than
    // get a 200.
    api.status = 500;
    body.insert("phone_number", "+224620000001");  // the first number waits before its next code
    const ApiReply failed = post("send-code", body);
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(field(failed, "error"), "sms_not_sent");
}

// The console takes codes only where that is how a developer signs up: a server not set so,
// with no SMS account, sends no code at all rather than log one; with an account it sends.
TEST_F(BackendTest, SendCode_WithoutSmsAndWithoutConsoleCodesRefusesAndLogsNothing) {
    server.reset();
    codesToConsole = false;
    startServer(nullptr, true);
    // Both kinds of code request must refuse alike, or one of them would remain a way to get a
    // code logged.
    for (bool forgot : {false, true}) {
        const ApiReply r = sendCode("+224620000000", forgot);
        EXPECT_EQ(r.status, 503) << forgot;
        EXPECT_EQ(field(r, "error"), "sms_not_configured") << forgot;
    }
    EXPECT_TRUE(console.isEmpty());

    // The flag stays off for this half: an SMS account alone is enough to send codes, and the
    // console still stays empty.
    SmsStandIn api;
    world.setSetting(platform::Setting::smsApiBaseUrl, api.base());
    world.setSetting(platform::Setting::smsServiceId, "sid");
    world.setSetting(platform::Setting::smsSecretToken, "secret-token");
    server.reset();
    startServer(nullptr, true);
    const ApiReply sent = sendCode("+224620000000");
    EXPECT_EQ(sent.status, 200);
    EXPECT_EQ(field(sent, "delivery"), "sms");
    EXPECT_TRUE(api.body.contains("+224620000000"));
    EXPECT_TRUE(console.isEmpty());
}
