#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The numeric keypad sheet without widgets: the keypad text, the last validated amount and
// what validating or cancelling does to the sheet.
class KeyPadState : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString title;
        bool money = false;
        QString currencyCode;
        // With onPress the sheet stays open after each validation: the caller closes it.
        std::function<void(qint64)> onPress;
    };
    explicit KeyPadState(Options options, QObject* parent = nullptr);

    const Options& options() const { return options_; }
    const QString& text() const { return text_; }
    bool decimalsAllowed() const { return decimals_; }
    QString preview() const;
    qint64 result() const { return result_; }

    void pressKey(const QString& key);
    // The direct-entry field's text, normalised without the key rules.
    void setDirectText(const QString& fieldText);

    enum class Next { Stay, Close };
    Next validate();
    Next cancel();

signals:
    void textChanged(const QString& text);

private:
    void setText(const QString& t);
    Options options_;
    QString text_;
    qint64 result_ = 0;
    bool decimals_ = false;
};
