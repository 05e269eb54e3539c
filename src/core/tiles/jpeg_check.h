#pragma once

#include <QByteArray>

namespace ts {

// Whether a JPEG answer is whole and loads as a picture, as a full decoding would tell, without
// decoding it whole where that can be avoided: it must end with the end-of-image marker (after
// padding), else it was cut off (a decoder would pad it with grey); a file whose header reads and whose one scan runs
// cleanly to its end marker loads; any other file is decoded at an eighth of its size to find out, which reads and
// checks the same data. Used where no preview shows the tile.
bool jpegLoads(const QByteArray& content);

// True when the JPEG ends with the end-of-image marker, after trailing padding (zero bytes, blanks
// and line breaks).
bool endsWithEndMarker(const QByteArray& content);

// True when the JPEG holds exactly one scan whose coded data contains no marker but restart
// markers and ends with the end-of-image marker.
bool cleanSingleScan(const QByteArray& content);

}  // namespace ts
