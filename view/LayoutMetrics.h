#pragma once

#include <QFont>

// Measures of the row drawing, fixed once at start. Fonts are sized in pixels the way the desktop
// maps points at 96 dots per inch, so the layout's pixel positions hold on every screen.
struct LayoutMetrics {
    int TitleLineHeight = 0; // height of "W" in Calibri 22 pt, plus 2
    int TextLineHeight = 0;  // height of "W" in Calibri 11 pt, plus 4
    int HorzGap = 6;
    int VertGap = 7;
    int TitleBlockHeight = 0; // TitleLineHeight + VertGap + 10
    int CursorHalfWidth = 0;
    int CursorHalfHeight = 0;

    QFont TitleFont; // Calibri 22 pt: the name (italic) and the header boxes
    QFont TextFont;  // Calibri 11 pt: detail lines
    QFont GroupFont; // Calibri 18 pt bold: group rows
};

// Calibri at `points`, or its metric twin Carlito where Calibri is not installed.
QFont CalibriFont(int points);

LayoutMetrics InitLayoutMetrics();
