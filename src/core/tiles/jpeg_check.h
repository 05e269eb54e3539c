#pragma once

#include <QByteArray>
#include <QSize>

namespace ts {

// What an answer's picture is as a tile.
struct PictureCheck {
    enum class Kind {
        tile,       // 256 x 256 pixels, decoded whole without a fault
        wrongSize,  // a picture of another size (`size`): no tile of this program, whatever it shows
        broken,     // cut off, or it does not decode cleanly: a failed transfer
        none,       // no picture of any format the program reads: a page, say
    };
    Kind kind = Kind::broken;
    QSize size;  // the size its header declares, where it reads
};

// The edge of every tile in pixels.
inline constexpr int tilePixels = 256;

// A JPEG answer checked as a tile: its header must declare 256 x 256 (read before anything is
// allocated for its pixels), it must end with the end-of-image marker (after padding: else it was
// cut off), and it must decode whole without one warning of the decoder (a scan cut short and
// patched with an end marker decodes with grey rows and a warning).
PictureCheck jpegTile(const QByteArray& content);

// True when the JPEG ends with the end-of-image marker, after trailing padding (zero bytes, blanks
// and line breaks).
bool endsWithEndMarker(const QByteArray& content);

}  // namespace ts
