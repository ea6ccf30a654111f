// The setup build's last step: setup.1 and files.1 appended to the loader,
// and the trailer that says where they lie.
#include <cstdint>
#include <limits>

#include "kit/archive/SelfExtractTrailer.h"
#include "kit/cmp_TInstall.h"
#include "kit/exceptions_Tarvel.h"
#include "rtl/FileUtils.h"
#include "rtl/Streams.h"

namespace kit {

namespace {

// Appends the whole of Piece to Exe; its first and last byte positions.
std::pair<std::int32_t, std::int32_t> AppendPiece(rtl::TFileStream& Exe, const std::string& Piece,
                                                  const std::string& ExePath)
{
    const std::int64_t first = Exe.Position();
    std::int64_t copied = 0;
    std::int64_t size = -1;
    try {
        rtl::TFileStream source(Piece, rtl::fmOpenRead | rtl::fmShareDenyNone);
        size = source.Size();
        if (size > 0)
            copied = Exe.CopyFrom(source, 0);
    } catch (const rtl::Exception&) {
        copied = -1;
    }
    if (copied != size || size <= 0)
        throw IEInstall(fmt, "Cannot create the self-extracting exe because %s could not be loaded onto %s",
                        {Piece, ExePath});
    const std::int64_t last = Exe.Position() - 1;
    // The trailer holds 32-bit positions.
    if (last > std::numeric_limits<std::int32_t>::max() - static_cast<std::int64_t>(SelfExtractTrailer::Size))
        throw IEInstall(fmt, "Cannot create the self-extracting exe %s: it would be larger than 2147483647 bytes",
                        {ExePath});
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

}  // namespace

void TCustomInstall::CreateSelfExtractingExe(const std::string& SetupExe, const std::string& Setup1,
                                             const std::string& Files1)
{
    WriteSelfExtractingExe(SetupExe, Setup1, Files1, std::string());
}

void TCustomInstall::WriteSelfExtractingExe(const std::string& SetupExe, const std::string& Setup1,
                                            const std::string& Files1, const std::string& SaverTitle)
{
    SelfExtractTrailer trailer;
    trailer.SaverTitle = SaverTitle;
    // A title the trailer cannot hold fails before the file changes.
    (void)trailer.Encode();

    rtl::TFileStream exe(SetupExe, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
    const std::int64_t loaderSize = exe.Size();
    try {
        exe.Seek(0, rtl::TSeekOrigin::soEnd);
        std::tie(trailer.SetupFirst, trailer.SetupLast) = AppendPiece(exe, Setup1, SetupExe);
        if (rtl::FileExists(Files1))
            std::tie(trailer.FilesFirst, trailer.FilesLast) = AppendPiece(exe, Files1, SetupExe);
        WriteSelfExtractTrailer(exe, trailer);
        exe.Flush();
    } catch (...) {
        // The file goes back to what it was: a setup without its trailer
        // would fail on the user's machine.
        try {
            exe.SetSize(loaderSize);
            exe.Flush();
        } catch (...) {}
        throw;
    }
}

}  // namespace kit
