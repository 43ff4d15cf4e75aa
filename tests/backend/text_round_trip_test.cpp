#include "backend_fixture.h"

using docdb::Map;

namespace {
Map passwordBody(const QString& phone, const QString& password, const QString& token) {
    Map m;
    m.insert("phone_number", phone);
    m.insert("password", password);
    m.insert("password_confirmation", password);
    m.insert("verification_token", token);
    return m;
}
}  // namespace

// A password is sent in a JSON body and hashed from what the back end reads: text outside
// the basic plane must reach it as typed, not as "??".
TEST_F(BackendTest, PasswordWithAnEmojiRegistersAndSignsIn) {
    const QString phone = QStringLiteral("+224620000077");
    const QString email = QStringLiteral("224620000077@dorvik.test");
    const QString password = QString::fromUtf8("fleur\xF0\x9F\x8C\xB8" "2024");
    const ApiReply made = post("user/register", passwordBody(phone, password, verifiedToken(phone)));
    ASSERT_EQ(made.status, 200) << docdb::json::write(made.body).toStdString();
    EXPECT_TRUE(signsIn(email, password));
    EXPECT_FALSE(signsIn(email, QStringLiteral("fleur??2024")));

    const QString other = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81-nouveau");
    const ApiReply reset = post("user/reset-password", [&] {
        Map m = passwordBody(phone, other, verifiedToken(phone, true));
        m.insert("email", email);
        m.insert("email_2", QStringLiteral("620000077@dorvik.test"));
        return m;
    }());
    ASSERT_EQ(reset.status, 200) << docdb::json::write(reset.body).toStdString();
    EXPECT_TRUE(signsIn(email, other));
    EXPECT_FALSE(signsIn(email, QString(4, QLatin1Char('?')) + QStringLiteral("-nouveau")));
}
