// JPEG bytes the decoder tests share: a test picture's bytes, and the damaged
// forms that every decoder must refuse.
#pragma once

#include "testsupport/TestData.h"

#include <rtl/Streams.h>

#include <cstdint>
#include <string>
#include <vector>

namespace jpegtest {

inline std::vector<std::uint8_t> FileBytes(const std::string& name)
{
    rtl::TMemoryStream s;
    s.LoadFromFile(testsupport::DataPath(name));
    return s.Vector();
}

// img_quad.jpg with a frame height of 0.
inline std::vector<std::uint8_t> QuadWithZeroHeight()
{
    std::vector<std::uint8_t> bytes = FileBytes("img_quad.jpg");
    bytes[0xA3] = 0;  // the frame header's height
    bytes[0xA4] = 0;
    return bytes;
}

// A start marker, then bytes that form no segment.
inline std::vector<std::uint8_t> GarbageAfterTheStartMarker()
{
    std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF};
    for (int i = 0; i < 200; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return bytes;
}

}  // namespace jpegtest
