// JPEG pictures decoded with the Windows imaging component (WIC), which is
// part of Windows: a program that decodes with it carries no decoder itself.
//
// WIC tells only that it failed, never why. The faults a user meets most (not
// a JPEG file, a file cut short, a picture without size) are found first by a
// walk over the file's markers and named as libjpeg names them; the rest get
// a reason of our own. Only the picture's own faults are EJPEG: when COM or
// the imaging component cannot be had, the picture may decode another time.
#include "JpegDecode.h"
#include "JpegMarkers.h"

#include <vcl/ComRef.h>

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace vcl::jpeg {

namespace {

constexpr const char* kDamaged = "the data is damaged";

// COM on the calling thread: a single-threaded apartment. A thread already
// in one gets S_FALSE, which counts all the same; one in the multithreaded
// apartment (RPC_E_CHANGED_MODE) keeps it: WIC works there too, and there is
// nothing of ours to undo.
class ComApartment {
public:
    ComApartment()
    {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        joined_ = SUCCEEDED(result);
        if (!joined_ && result != RPC_E_CHANGED_MODE)
            FailUnavailable("COM is not available");
    }
    ~ComApartment()
    {
        if (joined_)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool joined_ = false;
};

void Check(HRESULT result, const char* reason = kDamaged)
{
    if (result == E_OUTOFMEMORY)
        FailForMemory();
    if (FAILED(result))
        Fail(reason);
}

// A step that makes the imaging component ready: its failure is no fault of
// the picture, which may be decoded once the component can be had.
void CheckReady(HRESULT result)
{
    if (result == E_OUTOFMEMORY)
        FailForMemory();
    if (FAILED(result))
        FailUnavailable("the Windows imaging component is not available");
}

// What the pictures decoded on one thread share: the thread's COM apartment,
// entered once, and the imaging factory, made at the first picture. The
// innermost one of the calling thread is Current(); a decode on a thread
// without one makes its own for the one picture.
class WicThread final : public ThreadState {
public:
    WicThread() : outer_(current_) { current_ = this; }
    ~WicThread() override { current_ = outer_; }  // then the factory goes, then the apartment
    WicThread(const WicThread&) = delete;
    WicThread& operator=(const WicThread&) = delete;

    static WicThread* Current() noexcept { return current_; }

    IWICImagingFactory& Factory()
    {
        if (!factory_.Get())
            CheckReady(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory, reinterpret_cast<void**>(factory_.Out())));
        return *factory_.Get();
    }

private:
    ComApartment apartment_;
    TComRef<IWICImagingFactory> factory_;
    WicThread* outer_;
    // A plain pointer: nothing runs for it when a thread ends (the owner
    // ends its WicThread itself, on its own thread, before).
    static thread_local WicThread* current_;
};

thread_local WicThread* WicThread::current_ = nullptr;

// CMYK pixels in bands of rows, so that a large picture needs no second
// copy of itself.
void CopyInks(IWICBitmapSource& source, TBitmap& bitmap, UINT width, UINT height)
{
    constexpr UINT kBand = 64;
    const UINT inkStride = width * 4;
    std::vector<std::uint8_t> inks(static_cast<std::size_t>(inkStride) * std::min(kBand, height));
    for (UINT top = 0; top < height; top += kBand) {
        const UINT rows = std::min(kBand, height - top);
        const WICRect band{0, static_cast<INT>(top), static_cast<INT>(width), static_cast<INT>(rows)};
        Check(source.CopyPixels(&band, inkStride, inkStride * rows, inks.data()));
        for (UINT y = 0; y < rows; ++y)
            InksToBgr(inks.data() + static_cast<std::size_t>(y) * inkStride,
                      bitmap.ScanLine(static_cast<int>(top + y)), width, false);
    }
}

}  // namespace

std::unique_ptr<ThreadState> BeginThreadWithWic() { return std::make_unique<WicThread>(); }

DecodedPicture DecodeWithWic(std::span<const std::uint8_t> bytes)
{
    const MarkerFacts facts = ReadMarkers(bytes);
    if (!facts.fault.empty())
        Fail(facts.fault.c_str());
    const std::uint64_t size = bytes.size();
    if (size > 0xFFFFFFFFu)  // a memory stream's size is a DWORD
        Fail("the file is too large");

    std::optional<WicThread> ownThread;
    WicThread& thread = WicThread::Current() ? *WicThread::Current() : ownThread.emplace();
    IWICImagingFactory* const factory = &thread.Factory();
    TComRef<IWICStream> stream;
    Check(factory->CreateStream(stream.Out()));
    // WIC only reads the bytes, whatever the declaration says.
    Check(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(size)));
    TComRef<IWICBitmapDecoder> decoder;
    CheckReady(factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, decoder.Out()));
    Check(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand));
    TComRef<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(0, frame.Out()));

    UINT width = 0, height = 0;
    Check(frame->GetSize(&width, &height));
    if (width == 0 || height == 0 || static_cast<std::int64_t>(width) * height > kMaxPixels)
        Fail("the picture is too large");
    WICPixelFormatGUID format{};
    Check(frame->GetPixelFormat(&format));

    auto bitmap = std::make_unique<TBitmap>(static_cast<int>(width), static_cast<int>(height), pf24bit);
    const UINT stride = static_cast<UINT>(bitmap->BytesPerRow());
    std::uint8_t* const pixels = bitmap->ScanLine(0);
    if (format == GUID_WICPixelFormat24bppBGR) {
        Check(frame->CopyPixels(nullptr, stride, stride * height, pixels));
    } else if (format == GUID_WICPixelFormat8bppGray) {
        // Each row's gray bytes at its start, then spread over B,G,R from
        // the right, where no gray byte is yet to be read.
        Check(frame->CopyPixels(nullptr, stride, stride * height, pixels));
        for (UINT y = 0; y < height; ++y) {
            std::uint8_t* row = pixels + static_cast<std::size_t>(y) * stride;
            for (UINT x = width; x-- > 0;)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = row[x];
        }
    } else if (format == GUID_WICPixelFormat32bppCMYK) {
        CopyInks(*frame.Get(), *bitmap, width, height);
    } else {
        TComRef<IWICFormatConverter> converter;
        Check(factory->CreateFormatConverter(converter.Out()));
        Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom));
        Check(converter->CopyPixels(nullptr, stride, stride * height, pixels));
    }

    DecodedPicture picture;
    picture.bitmap = std::move(bitmap);
    picture.grayscale = facts.components == 1;
    picture.progressive = facts.progressive;
    return picture;
}

}  // namespace vcl::jpeg
