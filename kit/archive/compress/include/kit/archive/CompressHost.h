// What the archive compressor asks of the system, behind one small interface
// so that the compressor itself stays free of Windows and its tests can stand
// in a disk that fills up or a user interface that never repaints.
//   TFileAccess          how a file is opened (shared with others)
//   TCompressHost        files, dates, versions, decisions, message processing
//   DefaultCompressHost  the host of this build: Win32 calls and the
//                        application's message loop on Windows, the C++ file
//                        system elsewhere
#pragma once

#include "kit/types_Tarvel.h"

#include "rtl/DateTime.h"
#include "rtl/Streams.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

enum class TFileAccess {
    Read,       // an existing file, for reading only
    ReadWrite,  // an existing file, for reading and writing
    Create,     // a new or emptied file, for reading and writing
    CreateNew,  // a file made by this call, for reading and writing; an
                // existing one is refused (others may read it, not write it)
};

// The portable behaviour lives in this base class; the Windows host overrides
// what Windows does better (exact short writes on a full disk, version
// resources, the message loop). Tests derive from it to script the system.
class TCompressHost {
public:
    virtual ~TCompressHost() = default;

    // Opens a file; throws rtl::EFileStreamError when it cannot. A write that
    // does not fit on the disk returns the bytes that were written.
    virtual std::unique_ptr<rtl::TStream> OpenFile(const std::string& path, TFileAccess access);
    virtual bool FileExists(const std::string& path);
    // The file's last-write stamp as local date-time in two-second steps, or
    // nothing when the file cannot be read.
    virtual std::optional<rtl::TDateTime> FileDate(const std::string& path);
    // Sets the file's last-write stamp from a local date-time; false on failure.
    virtual bool SetFileDate(const std::string& path, rtl::TDateTime date);
    // The file version text of the file's version resource; empty without one.
    virtual std::string FileVersion(const std::string& path);
    // Puts `from` in the place of `to`, replacing a file already there.
    virtual bool PutInPlace(const std::string& from, const std::string& to);
    // The overwrite decisions: replacing `destFile` by an archive entry known
    // by its version and date, and replacing `fileB` by `fileA`.
    virtual TOverwriteDecision CompareForOverwrite(std::string_view version, const std::string& destFile,
                                                   TOverwriteType mode, rtl::TDateTime date);
    virtual TOverwriteDecision IsFileNewerByName(const std::string& fileA, const std::string& fileB,
                                                 TOverwriteType mode);
    // Lets the application handle its pending messages (repaint, Cancel).
    virtual void ProcessMessages();
};

TCompressHost& DefaultCompressHost();

}  // namespace kit
