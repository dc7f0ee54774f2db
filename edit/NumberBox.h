#pragma once

#include <QValidator>

namespace edit {

// How the text of a number box reads.
struct NumberReading {
    enum class State { Empty, Number, Partial, Ambiguous, NotANumber, OutOfRange };
    State state = State::Empty;
    double value = 0;
    QString text; // a Number in the user's notation
};

// Reads a box of a column with `scale` digits after the point and the largest value `max`:
// digits, for a scaled column one decimal mark and an exponent (the display form of large
// values). The mark is the user's decimal separator, or the other of "." and "," where it cannot
// be a group separator: "1,5" and "0,750" are decimals under a point locale, "1,500" is ambiguous.
// A sign, or a mark in a whole-number box, reads as Partial: none of the boxes holds a negative
// or broken value, and the text must not be read as another number.
NumberReading ReadNumberBox(const QString &text, int scale, double max);

// Lets a number box take only what ReadNumberBox can read within the column, so letters and
// values the column cannot hold never get in; an ambiguous mark stays Intermediate.
class NumberValidator final : public QValidator {
public:
    NumberValidator(int scale, double max, QObject *parent);
    State validate(QString &input, int &pos) const override;
    int scale() const { return m_scale; }
    double max() const { return m_max; }

private:
    int m_scale;
    double m_max;
};

} // namespace edit
