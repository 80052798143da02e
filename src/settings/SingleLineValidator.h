#pragma once

#include <QValidator>

// Keeps a text box to one line: text typed, pasted or set is cut at its first line break, as the
// settings file stores it. A line edit takes no line break from the keyboard, but it does from
// the clipboard and from setText.
class SingleLineValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};
