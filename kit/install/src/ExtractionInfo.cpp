/*
 * Finds where the packed files start inside a self-extracting file by reading the fixed-size
 * trailer at its end. TryReadTrailer turns a stream failure, a file shorter than the trailer, a
 * missing signature or positions that do not fit the file into an empty result. ReadExtractionInfo
 * raises on that empty result, and ReadSelfExtractOffset hands the trailer's FilesFirst to the
 * shared ArchiveCompressor when one exists.
 */
#include "kit/ExtractionInfo.h"

#include <array>
#include <cstdint>
#include <optional>

#include "kit/KitState.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"
#include "rtl/Streams.h"

namespace kit {

namespace {

std::optional<SelfExtractTrailer> TryReadTrailer(std::string_view FileName)
{
    try {
        rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
        const std::int64_t size = file.Size();
        if (size < static_cast<std::int64_t>(SelfExtractTrailer::Size))
            return std::nullopt;
        SelfExtractTrailer::Bytes bytes{};
        // Seeks to the last SelfExtractTrailer::Size bytes; the size check above keeps this
        // position at zero or more.
        file.SetPosition(size - static_cast<std::int64_t>(SelfExtractTrailer::Size));
        file.ReadBuffer(bytes.data(), bytes.size());
        SelfExtractTrailer trailer = SelfExtractTrailer::Decode(bytes);
        // A trailer without its signature, or with positions that PositionsFit rejects for this
        // file size, counts as absent.
        if (!trailer.Signature || !trailer.PositionsFit(size))
            return std::nullopt;
        return trailer;
    } catch (const rtl::Exception&) {
        return std::nullopt;
    }
}

}  // namespace

SelfExtractTrailer ReadExtractionInfo(std::string_view FileName)
{
    if (std::optional<SelfExtractTrailer> trailer = TryReadTrailer(FileName))
        return *trailer;
    throw IEInstall(fmt,
                    "Could not read the extraction info from the archive file %s when trying to find the correct "
                    "offset into the self extracting file",
                    {FileName});
}

void ReadSelfExtractOffset(std::string_view ArchivePath)
{
    const SelfExtractTrailer trailer = ReadExtractionInfo(ArchivePath);
    // The trailer is read even without a compressor, so a file without a valid trailer raises
    // either way.
    if (ArchiveCompressor)
        ArchiveCompressor->SetOffset(trailer.FilesFirst);
}

}  // namespace kit
