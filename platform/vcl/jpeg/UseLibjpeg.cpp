// The program decodes JPEG pictures with libjpeg.
#include "JpegDecode.h"

namespace vcl::jpeg {

DecodedPicture Decode(std::span<const std::uint8_t> bytes) { return DecodeWithLibjpeg(bytes); }

}  // namespace vcl::jpeg
