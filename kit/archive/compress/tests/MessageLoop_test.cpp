// On Windows the compressor lets the application process its messages
// between blocks: a Cancel click that arrives while a file is packed or
// unpacked is handled at once and stops the operation.
#include "CompressTestSupport.h"

#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"

#include "rtl/FileUtils.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace kit::test {
namespace {

// WM_APP and above are reserved for private application messages, so this cannot clash with a
// system message.
constexpr UINT WM_CANCEL_CLICK = WM_APP + 1;
// The window procedure has no other way to reach the test's compressor; null outside an operation,
// so a click then only counts.
TTrvlCompress* gRunning = nullptr;
int gClicks = 0;

LRESULT CALLBACK CancelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CANCEL_CLICK) {
        ++gClicks;
        // Raising Abort from inside message processing is what makes the running operation throw
        // EtrcAborted.
        if (gRunning)
            gRunning->SetAbort(true);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window standing in for a progress window's Cancel button.
class TCancelWindow {
public:
    TCancelWindow()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = CancelWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"LumoraCompressCancel";
        RegisterClassW(&windowClass);
        // The HWND_MESSAGE parent makes a message-only window: it is never shown and only receives
        // messages.
        handle_ = CreateWindowW(L"LumoraCompressCancel", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    ~TCancelWindow() { DestroyWindow(handle_); }
    HWND Handle() const { return handle_; }

private:
    HWND handle_;
};

TEST(MessageLoopTest, ACancelClickStopsPackingAndUnpacking)
{
    TScratch scratch;
    TCancelWindow cancel;
    ASSERT_NE(cancel.Handle(), nullptr);
    // 2 << 20 is 2 MiB of random bytes, which hardly compress, so packing runs many blocks.
    WriteBytes(scratch.Path("big.bin"), RandomBytes(2 << 20, 1));
    WriteBytes(scratch.Path("more.bin"), RandomBytes(2 << 20, 2));
    const std::string archive = scratch.Path("files.1");
    {
        // The program's own host is used here, not TTestHost, whose ProcessMessages only counts
        // and would never deliver the posted click.
        TTrvlCompress compressor(nullptr);  // the program's own host
        compressor.SetCompressedFile(archive);
        compressor.FilesToProcess().Add(scratch.Path("big.bin"));
        compressor.AddFiles(lzcOverwrite, 0);
    }
    const Bytes before = ReadBytes(archive);

    TTrvlCompress compressor(nullptr);
    gRunning = &compressor;
    compressor.SetCompressedFile(archive);
    compressor.FilesToProcess().Add(scratch.Path("more.bin"));
    // Posted before the call, the message waits in the thread's queue until the compressor
    // processes messages.
    PostMessageW(cancel.Handle(), WM_CANCEL_CLICK, 0, 0);
    EXPECT_THROW(compressor.AddFiles(lzcOnlyAdd, 0), EtrcAborted);
    EXPECT_EQ(gClicks, 1);
    // The aborted append leaves the archive byte-identical.
    EXPECT_EQ(ReadBytes(archive), before);

    compressor.SetExtractDirectory(scratch.Path("out"));
    compressor.FilesToProcess().Add(scratch.Path("big.bin"));
    PostMessageW(cancel.Handle(), WM_CANCEL_CLICK, 0, 0);
    EXPECT_THROW(compressor.ExtractFiles(), EtrcAborted);
    EXPECT_EQ(gClicks, 2);
    EXPECT_TRUE(TScratch::FilesIn(scratch.Path("out")).empty());
    // Cleared so a later message cannot reach the compressor once it is destroyed.
    gRunning = nullptr;
}

}  // namespace
}  // namespace kit::test
