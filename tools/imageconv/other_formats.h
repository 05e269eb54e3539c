#pragma once

#include "qt_codec.h"

namespace imageconv {

// The reader and writer of the other formats, and where they come from: asked for only when a
// picture in another format comes along. Throws ConvertError when they cannot be had.
struct OtherFormats {
    ImageconvDecode decode;
    ImageconvEncode encode;
};
using OtherFormatsSource = OtherFormats (*)();

// Loaded as a module that lies beside the running program (the converter program).
OtherFormats moduleFormats();
// Linked in (programs that use Qt anyway).
OtherFormats linkedFormats();

}  // namespace imageconv
