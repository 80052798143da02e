/*
 * Repairs the text in place instead of rejecting it: "a\nb" becomes "a", and a cursor beyond the
 * cut moves back to it.
 */
#include "settings/SingleLineValidator.h"

#include <QRegularExpression>

#include <algorithm>

QValidator::State SingleLineValidator::validate(QString& input, int& position) const {
    static const QRegularExpression kLineBreak("[\r\n]");
    const qsizetype cut = input.indexOf(kLineBreak);
    if (cut >= 0) {
        input.truncate(cut);
        position = std::min(position, static_cast<int>(cut));
    }
    return Acceptable;
}
