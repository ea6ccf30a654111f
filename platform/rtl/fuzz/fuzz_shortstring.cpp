// Fuzz target for the readers of outside bytes in the run-time layer: the
// string[N] field reader (span and stream forms), the little-endian stream
// readers, the code-page conversions, the line splitter and the formatter.
// Input: byte 0 picks the capacity, the rest is the record data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "rtl/AnsiText.h"
#include "rtl/Exception.h"
#include "rtl/ShortString.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void FuzzShortString(std::span<const std::uint8_t> field, std::size_t capacity)
{
    const std::string raw = rtl::ReadShortStringAnsi(field, capacity);
    Check(raw.size() <= capacity);
    Check(field.empty() ? raw.empty() : raw.size() <= field.size() - 1);

    // What was read writes back to a field that reads the same.
    std::vector<std::uint8_t> again(rtl::ShortStringSize(capacity), 0xCC);
    rtl::WriteShortStringAnsi(again, capacity, raw);
    Check(again[0] == raw.size());
    for (std::size_t i = 1 + raw.size(); i < again.size(); ++i)
        Check(again[i] == 0);
    Check(rtl::ReadShortStringAnsi(again, capacity) == raw);

    // Every code-page byte converts, and converts back unchanged.
    const std::string utf8 = rtl::ReadShortString(field, capacity);
    Check(rtl::Utf8ToAnsi(utf8) == raw);
}

void FuzzStream(std::span<const std::uint8_t> data, std::size_t capacity)
{
    rtl::TMemoryStream s(std::vector<std::uint8_t>(data.begin(), data.end()));
    try {
        for (int round = 0; round < 64; ++round) {
            std::int64_t before = s.Position();
            switch (s.ReadUInt8() % 8) {
            case 0:
                (void)rtl::ReadShortStringAnsi(s, capacity);
                Check(s.Position() == before + 1 + static_cast<std::int64_t>(rtl::ShortStringSize(capacity)));
                break;
            case 1:
                (void)s.ReadInt16();
                break;
            case 2:
                (void)s.ReadInt32();
                break;
            case 3:
                (void)s.ReadInt64();
                break;
            case 4:
                (void)s.ReadFloat64();
                break;
            case 5:
                (void)s.ReadBytes(s.ReadUInt32());
                break;
            case 6:
                s.Seek(s.ReadInt8(), rtl::TSeekOrigin::soCurrent);
                break;
            default:
                (void)rtl::ReadShortString(s, capacity);
                break;
            }
        }
    } catch (const rtl::EStreamError&) {
        // Short data and bad seeks are reported, never read past.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t capacity = data[0] == 0 ? 255 : data[0];
    const std::span<const std::uint8_t> rest(data + 1, size - 1);

    FuzzShortString(rest, capacity);
    FuzzStream(rest, capacity);

    const std::string text(reinterpret_cast<const char*>(rest.data()), rest.size());
    try {
        const std::string ansi = rtl::Utf8ToAnsi(text);
        Check(rtl::AnsiToUtf8(ansi) == text);
    } catch (const rtl::EConvertError&) {}

    rtl::TStringList lines;
    lines.SetText(text);
    std::size_t total = 0;
    for (const auto& l : lines)
        total += l.size();
    Check(total <= text.size());

    try {
        (void)rtl::Format(text, {"s", -1, 2u, 3.5});
    } catch (const rtl::EConvertError&) {}
    return 0;
}
