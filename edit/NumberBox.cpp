#include "NumberBox.h"

#include "UserLocale.h"

#include <QRegularExpression>
#include <cmath>

namespace edit {

namespace {

using Reading = NumberReading::State;

QChar otherMark(QChar user) { return user == u',' ? QChar(u'.') : QChar(u','); }

} // namespace

NumberReading ReadNumberBox(const QString &text, int scale, double max)
{
    NumberReading r;
    if (text.isEmpty())
        return r;
    // Digits with an optional sign, decimal mark and exponent; what does not fit is no number.
    static const QRegularExpression shape(
        QStringLiteral("^([+-]?)(\\d*)(?:([.,])(\\d*))?(?:[eE]([+-]?)(\\d*))?$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch()) {
        r.state = Reading::NotANumber;
        return r;
    }
    const QString digits = m.captured(2), mark = m.captured(3), fraction = m.captured(4);
    const bool exponent = m.capturedStart(5) >= 0 || m.capturedStart(6) >= 0;
    if (scale <= 0 && exponent) {
        r.state = Reading::NotANumber;
        return r;
    }
    // Shown as typed but refused on OK with a word, rather than read as another number: a sign
    // (no box holds a negative value), a decimal mark in a whole-number box, a half-typed number.
    if (!m.captured(1).isEmpty() || (scale <= 0 && !mark.isEmpty()) ||
        (digits.isEmpty() && fraction.isEmpty()) || (exponent && m.captured(6).isEmpty())) {
        r.state = Reading::Partial;
        return r;
    }
    const QChar user = db::decimalSeparator();
    if (!mark.isEmpty() && mark[0] == otherMark(user) && !exponent && fraction.size() == 3 &&
        digits.size() <= 3 && !digits.startsWith(u'0')) {
        r.state = Reading::Ambiguous;
        return r;
    }
    if (scale > 0 && !exponent && fraction.size() > scale) {
        r.state = Reading::NotANumber;
        return r;
    }
    QString plain = text;
    if (!mark.isEmpty())
        plain.replace(mark[0], u'.');
    bool ok = false;
    r.value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(r.value) || r.value > max * (1 + 1e-12)) {
        r.state = Reading::OutOfRange;
        return r;
    }
    r.state = Reading::Number;
    r.text = text;
    r.text.replace(otherMark(user), user);
    return r;
}

NumberValidator::NumberValidator(int scale, double max, QObject *parent)
    : QValidator(parent), m_scale(scale), m_max(max)
{
}

QValidator::State NumberValidator::validate(QString &input, int &pos) const
{
    // Blanks pasted around a number are not part of it.
    const qsizetype before = input.size();
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    input.remove(blanks);
    pos = int(qMax<qsizetype>(0, pos - (before - input.size())));
    switch (ReadNumberBox(input, m_scale, m_max).state) {
    case Reading::Empty:
    case Reading::Number: return Acceptable;
    case Reading::Partial:
    case Reading::Ambiguous: return Intermediate;
    case Reading::NotANumber:
    case Reading::OutOfRange: return Invalid;
    }
    return Invalid;
}

} // namespace edit
