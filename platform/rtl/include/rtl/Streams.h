// Byte streams.
//   TSeekOrigin          - soBeginning, soCurrent, soEnd
//   TStream              - abstract stream with exact-length reads/writes,
//                          CopyFrom and little-endian integer/float64 fields
//   TFileStream          - a file on disk (UTF-8 names, 64-bit positions)
//   TMemoryStream        - a growable block of memory
// File mode constants: fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite,
// and the share flags fmShare* (accepted and ignored: files are opened shared).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // --- overridables -----------------------------------------------------
    // Reads up to `count` bytes; returns how many were read (0 at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes up to `count` bytes; returns how many were written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Moves the position and returns the new one. Seeking before the start
    // throws EStreamError; seeking past the end is allowed.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t newSize) = 0;

    // --- operations -------------------------------------------------------
    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }

    // Exactly `count` bytes or EReadError / EWriteError.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    void ReadBuffer(std::span<std::uint8_t> bytes) { ReadBuffer(bytes.data(), bytes.size()); }
    void WriteBuffer(std::span<const std::uint8_t> bytes) { WriteBuffer(bytes.data(), bytes.size()); }
    std::vector<std::uint8_t> ReadBytes(std::size_t count);

    // Copies `count` bytes from the source's current position; a count of 0
    // copies the whole source from its start (as the classic CopyFrom).
    // Returns the number of bytes copied; a short source throws EReadError.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);

    // Little-endian fields, assembled by shifting (same bytes on every
    // platform); each reads exactly its width or throws EReadError.
    std::uint8_t ReadUInt8();
    std::int8_t ReadInt8();
    std::uint16_t ReadUInt16();
    std::int16_t ReadInt16();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32();
    std::uint64_t ReadUInt64();
    std::int64_t ReadInt64();
    double ReadFloat64();

    void WriteUInt8(std::uint8_t v);
    void WriteInt8(std::int8_t v);
    void WriteUInt16(std::uint16_t v);
    void WriteInt16(std::int16_t v);
    void WriteUInt32(std::uint32_t v);
    void WriteInt32(std::int32_t v);
    void WriteUInt64(std::uint64_t v);
    void WriteInt64(std::int64_t v);
    void WriteFloat64(double v);
};

// File open modes (combine one access mode with share flags using |).
inline constexpr std::uint32_t fmCreate = 0xFF00;  // create or truncate; read and write
inline constexpr std::uint32_t fmOpenRead = 0x0000;
inline constexpr std::uint32_t fmOpenWrite = 0x0001;  // existing file, no truncation
inline constexpr std::uint32_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint32_t fmShareCompat = 0x0000;
inline constexpr std::uint32_t fmShareExclusive = 0x0010;
inline constexpr std::uint32_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint32_t fmShareDenyRead = 0x0030;
inline constexpr std::uint32_t fmShareDenyNone = 0x0040;

// Owns one C runtime FILE*; closes it when destroyed.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(std::FILE* f) : file_(f) {}
    ~FileHandle() { Reset(); }
    FileHandle(FileHandle&& o) noexcept : file_(o.file_) { o.file_ = nullptr; }
    FileHandle& operator=(FileHandle&& o) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    std::FILE* get() const noexcept { return file_; }
    explicit operator bool() const noexcept { return file_ != nullptr; }
    // Closes the file; returns false when closing reported an error.
    bool Reset() noexcept;

private:
    std::FILE* file_ = nullptr;
};

// Opens a file by UTF-8 name; nullptr on failure (errno is set). `mode` is a
// C runtime mode such as "rb". On Windows the wide-character runtime is used,
// so names with any characters work.
std::FILE* OpenFileUtf8(std::string_view fileName, const char* mode);

class TFileStream : public TStream {
public:
    // Throws EFCreateError (fmCreate) or EFOpenError with the file name and
    // the system's reason.
    TFileStream(std::string_view fileName, std::uint32_t mode);
    ~TFileStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;
    void SetSize(std::int64_t newSize) override;

    const std::string& FileName() const noexcept { return fileName_; }
    // Writes buffered data to the file; throws EWriteError on failure.
    void Flush();

private:
    enum class LastOp { None, Read, Write };
    void Switch(LastOp next);

    std::string fileName_;
    FileHandle file_;
    LastOp lastOp_ = LastOp::None;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t newSize) override;

    // The bytes (valid until the next write or size change).
    std::uint8_t* Memory() noexcept { return data_.data(); }
    const std::uint8_t* Memory() const noexcept { return data_.data(); }
    std::span<const std::uint8_t> Bytes() const noexcept { return data_; }
    const std::vector<std::uint8_t>& Vector() const noexcept { return data_; }
    void Clear();

    void LoadFromStream(TStream& source);  // whole source, position 0 afterwards
    void LoadFromFile(std::string_view fileName);
    void SaveToStream(TStream& dest) const;  // all bytes, whatever the position
    void SaveToFile(std::string_view fileName) const;

private:
    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
};

}  // namespace rtl
