// The copy of a self-extracting setup onto floppy disks (-f): the loader as
// setup.exe and setup.1 on the first disk, then files.1 split across as many
// disks as it needs.
#include <array>
#include <memory>

#include "kit/KitState.h"
#include "kit/TranslateText.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/cmp_TInstall.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/ScopeExit.h"
#include "rtl/Streams.h"
#include "vcl/Application.h"
#include "vcl/MessageDialog.h"
#include "vcl/Screen.h"

namespace kit {

namespace {

// Bytes moved per read and write, with a repaint after each; a 20000-byte range goes as 8192, 8192
// and 3616.
constexpr std::size_t FloppyBlockSize = 8192;

// Copies the bytes First..Last (inclusive) of Source into a new file Target
// in blocks, letting the window repaint between them. A file that cannot be
// made or filled whole raises Failure.
void CopyRange(rtl::TStream& Source, std::int64_t First, std::int64_t Last, const std::string& Target,
               const char* Failure)
{
    // Owned by a unique_ptr so the target stream is released on every exit, the throwing ones
    // included.
    std::unique_ptr<rtl::TFileStream> out;
    try {
        out = std::make_unique<rtl::TFileStream>(Target, rtl::fmCreate);
    } catch (const rtl::Exception&) {
        throw IEInstall(Failure);
    }
    std::array<std::uint8_t, FloppyBlockSize> block;
    Source.SetPosition(First);
    // The range is inclusive: First 0, Last 99 gives 100 bytes; Last = First - 1 gives 0, leaving
    // an empty Target.
    for (std::int64_t left = Last - First + 1; left > 0;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, block.size()));
        Source.ReadBuffer(block.data(), want);
        // A short write, such as on a full disk, is reported with the caller's Failure text.
        if (out->Write(block.data(), want) != want)
            throw IEInstall(Failure);
        left -= static_cast<std::int64_t>(want);
        vcl::Application->ProcessMessages();
    }
    try {
        // Errors at flush time, when buffered bytes reach the disk, are also turned into Failure.
        out->Flush();
    } catch (const rtl::Exception&) {
        throw IEInstall(Failure);
    }
}

}  // namespace

// Copies the running self-extracting setup onto disks in DiskPath. Every outcome ends the
// application; a failure also ends the command with code 1 once the message has been shown.
void TCustomInstall::TransferToFloppies(const std::string& DiskPath)
{
    // Only set inside the cursor scope and acted on after it, so the hourglass is already gone
    // before Terminate and EndFailedCommand run.
    bool failed = false;
    {
        // Held until the closing brace, so the busy cursor stays up through the error message as
        // well.
        vcl::TCursorGuard hourglass;
        vcl::Application->ProcessMessages();
        try {
            // Only the self-extracting file carries the trailer that locates setup.1 and files.1
            // inside it, so no other start can be split.
            if (!HasSwitch(swSelfExtract))
                throw IEInstall("Sorry... You can only transfer this installation to floppies through the "
                                "self-extracting file. Usage example: setup.exe *TODISK");
            const std::string source = GetArchivePath();
            const SelfExtractTrailer trailer = ReadExtractionInfo(source);
            // The status stays up until the last disk is written.
            ShowStatus("Transferring this installation to floppies. Please wait...");
            // Hides the status on every way out of the try block; errors from HideStatus are
            // swallowed so cleanup never throws.
            rtl::ScopeExit hideStatus([this]() noexcept {
                try {
                    HideStatus();
                } catch (...) {}
            });
            const std::string folder = AppendBackslash(DiskPath);
            {
                // Scoped so this stream is released before the compressor opens the same file by
                // name for files.1.
                rtl::TFileStream in(source, rtl::fmOpenRead | rtl::fmShareDenyNone);
                // The loader is every byte before setup.1: with SetupFirst 40000 this copies bytes
                // 0..39999, 40000 bytes, into setup.exe.
                CopyRange(in, 0, trailer.SetupFirst - 1, folder + "setup.exe",
                          "Cannot create setup.exe on the A drive. Probably not enough room");
                CopyRange(in, trailer.SetupFirst, trailer.SetupLast, folder + "setup.1",
                          "Cannot create setup.1 on the A drive. Probably not enough room");
            }
            // A setup without files.1 is whole on the first disk.
            if (trailer.HasFiles()) {
                // Filled only when the program has no kit-wide compressor; declared before
                // dropHandlers, so the handlers are cleared while the compressor still exists.
                std::unique_ptr<TTrvlCompress> own;
                TTrvlCompress* compressor = ArchiveCompressor;
                if (!compressor)
                    compressor = (own = std::make_unique<TTrvlCompress>(nullptr)).get();
                // Removes the handlers that capture this and resets the offset, so a shared
                // compressor carries no state from this transfer into later work.
                rtl::ScopeExit dropHandlers([compressor]() noexcept {
                    compressor->OnNewDisk.Clear();
                    compressor->OnStatus.Clear();
                    compressor->SetOffset(0);
                });
                // A Cancel in FloppyNewDisk throws out of SplitToDisks and lands in the catch
                // below as a failure.
                compressor->OnNewDisk = [this](TTrvlCompress&, int DiskNumber, std::string& Path) {
                    FloppyNewDisk(DiskNumber, Path);
                };
                compressor->OnStatus = [this](TTrvlCompress&, const TlzhFileStats&) { FloppyStatus(); };
                compressor->SetCompressedFile(source);
                // Makes the compressor read files.1 starting at FilesFirst inside the exe rather
                // than at byte 0.
                compressor->SetOffset(trailer.FilesFirst);
                compressor->SplitToDisks(StripBackslash(DiskPath), "files.1");
            }
        } catch (const std::exception& E) {
            failed = true;
            vcl::ShowMessage(E.what());
        }
    }
    vcl::Application->ProcessMessages();
    // Reached after success and after failure alike, so a transfer always ends the program.
    vcl::Application->Terminate();
    if (failed)
        EndFailedCommand(1);
}

// The path argument is not used; the prompt only asks for the numbered disk and stops the split on
// anything but OK.
void TCustomInstall::FloppyNewDisk(int DiskNumber, std::string&)
{
    const vcl::TCursorGuard arrow(vcl::crDefault);
    if (vcl::MessageDlg(FormatTranslated("Please insert disk %d", {DiskNumber}), vcl::mtConfirmation,
                        vcl::mbOKCancel) != vcl::mrOk)
        throw IEInstall("Aborted by user");
}

// Called on each compressor status so the window keeps repainting during a long split.
void TCustomInstall::FloppyStatus() { vcl::Application->ProcessMessages(); }

}  // namespace kit
