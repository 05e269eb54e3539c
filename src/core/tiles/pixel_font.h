#pragma once

#include <QColor>
#include <QPainter>
#include <QString>

namespace ts {

// A 5 x 7 pixel font of digits, capital letters and a little punctuation, drawn with rectangles.
// Pictures made without a window (the command-line tool) have no font system to ask, and a text
// drawn this way looks the same on every platform.
class PixelFont {
public:
    static constexpr int glyphWidth = 5;
    static constexpr int glyphHeight = 7;
    static constexpr int advance = 6;  // a glyph and one column of space

    // The width of a text drawn with font pixels of `scale` x `scale`.
    static int width(const QString& text, int scale) { return static_cast<int>(text.size()) * advance * scale; }

    // Draws the text with its top left corner at `at`. Small letters are drawn as capitals;
    // characters the font lacks are left blank.
    static void draw(QPainter& painter, QPoint at, const QString& text, const QColor& color, int scale);
};

}  // namespace ts
