#pragma once

#include <QValidator>

// Forces the ASCII letters of a text to upper case as they are typed or pasted (call signs,
// table names); the caret stays where it was because the length does not change.
class CUpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override {
        for (QChar& ch : input) {
            if (ch >= u'a' && ch <= u'z') ch = QChar(ch.unicode() - u'a' + u'A');
        }
        return Acceptable;
    }
};
