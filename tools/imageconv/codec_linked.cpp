/*
 * Returns the decode and encode functions linked into the program itself.
 */
#include "other_formats.h"

namespace imageconv {

OtherFormats linkedFormats() { return {&imageconv_decode, &imageconv_encode}; }

}  // namespace imageconv
