/*
 * Computes the SHA-256 digest and byte length of a file through the Windows bcrypt API, reading
 * the file in 64 KiB blocks. AlgorithmHandle opens the SHA-256 provider, and HashHandle creates a
 * hash object on it together with the working memory that object needs. DigestOfFile feeds each
 * block to the hash, then finishes it. Each failing bcrypt call raises an rtl::Exception naming
 * the step and its status, and both handles release their resources in their destructors.
 */
#include "kit/FileDigest.h"

#include "rtl/Unicode.h"
#include "vcl/KernelHandle.h"

#include <windows.h>

#include <bcrypt.h>

#include <vector>

namespace kit {

namespace {

constexpr DWORD BlockSize = 64 * 1024;

// NTSTATUS values below zero are failures; zero and positive values count as success.
bool Succeeded(NTSTATUS Status) noexcept { return Status >= 0; }

[[noreturn]] void RaiseHashFailure(const char* Step, NTSTATUS Status)
{
    throw rtl::Exception("The system could not compute a SHA-256 digest (%s failed with status %x)",
                         {Step, static_cast<std::uint32_t>(Status)});
}

class AlgorithmHandle {
public:
    AlgorithmHandle()
    {
        const NTSTATUS status = BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
        if (!Succeeded(status))
            RaiseHashFailure("BCryptOpenAlgorithmProvider", status);
    }
    ~AlgorithmHandle() { BCryptCloseAlgorithmProvider(handle_, 0); }
    AlgorithmHandle(const AlgorithmHandle&) = delete;
    AlgorithmHandle& operator=(const AlgorithmHandle&) = delete;

    BCRYPT_ALG_HANDLE Get() const noexcept { return handle_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// A hash object with the working memory the provider asks for; the memory
// must outlive the handle, so both live here.
class HashHandle {
public:
    explicit HashHandle(const AlgorithmHandle& Algorithm)
    {
        DWORD objectSize = 0;
        ULONG written = 0;
        // Asks the provider how many bytes one hash object needs; object_ is sized from that
        // answer.
        NTSTATUS status = BCryptGetProperty(Algorithm.Get(), BCRYPT_OBJECT_LENGTH,
                                            reinterpret_cast<PUCHAR>(&objectSize), sizeof objectSize, &written, 0);
        if (!Succeeded(status))
            RaiseHashFailure("BCryptGetProperty", status);
        object_.resize(objectSize);
        status = BCryptCreateHash(Algorithm.Get(), &handle_, object_.data(), objectSize, nullptr, 0, 0);
        if (!Succeeded(status))
            RaiseHashFailure("BCryptCreateHash", status);
    }
    // The destructor body runs before object_ is freed, so the hash is destroyed while its memory
    // is still valid.
    ~HashHandle() { BCryptDestroyHash(handle_); }
    HashHandle(const HashHandle&) = delete;
    HashHandle& operator=(const HashHandle&) = delete;

    void Add(const std::uint8_t* Bytes, DWORD Count)
    {
        // The const_cast is there only because the API takes a non-const pointer; the input bytes
        // are read, not written.
        const NTSTATUS status = BCryptHashData(handle_, const_cast<PUCHAR>(Bytes), Count, 0);
        if (!Succeeded(status))
            RaiseHashFailure("BCryptHashData", status);
    }

    Sha256Digest Finish()
    {
        Sha256Digest digest{};
        const NTSTATUS status = BCryptFinishHash(handle_, digest.data(), static_cast<ULONG>(digest.size()), 0);
        if (!Succeeded(status))
            RaiseHashFailure("BCryptFinishHash", status);
        return digest;
    }

private:
    BCRYPT_HASH_HANDLE handle_ = nullptr;
    std::vector<UCHAR> object_;
};

}  // namespace

FileDigest DigestOfFile(const std::string& Path)
{
    const vcl::TKernelHandle file(CreateFileW(rtl::Utf8ToWide(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        throw rtl::EFOpenError("Cannot open file \"%s\" (error %u)", {Path, GetLastError()});
    // Declared before the hash, so the hash is destroyed before its provider is closed.
    const AlgorithmHandle algorithm;
    HashHandle hash(algorithm);
    FileDigest result;
    std::vector<std::uint8_t> block(BlockSize);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), block.data(), BlockSize, &read, nullptr))
            throw rtl::EReadError("Cannot read file \"%s\" (error %u)", {Path, GetLastError()});
        // A read of zero bytes marks the end of the file, so an empty file gives the digest of no
        // data and a Size of 0.
        if (read == 0)
            break;
        hash.Add(block.data(), read);
        // Size counts the bytes actually read, so it matches exactly what was hashed.
        result.Size += read;
    }
    result.Sha256 = hash.Finish();
    return result;
}

}  // namespace kit
