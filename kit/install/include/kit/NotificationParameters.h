// The objects that travel with a notification. The sender creates one, it
// lives only while the notification call runs, and the sender frees it; a
// receiver reads it (a new-disk handler may change TDiskParameter::Path) and
// copies what it needs later, never keeping the object.
//
//   TMessageParameter          nmPushStatus
//   TFileStatusParameter       nmFileStatus, icInstallStatus, icCompressStatus, icCopyStatus
//   TDownloadStatusParameter   nmDownloadStatus, icDownloadStatus
//   TDiskParameter             nmChangeDisk, icChangeDisk
//   TParameterList             the two-item parameter of the status and disk
//                              codes: the install file, then its parameter
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/archive/FileHeaders.h"
#include "rtl/Object.h"

namespace kit {

class TMessageParameter : public rtl::TObject {
public:
    std::string StatusText;
};

// Progress of one file and of the whole pass. Each container the status
// passes through rewrites the totals for its own pass.
class TFileStatusParameter : public rtl::TObject {
public:
    std::int32_t FileBytes = 0;  // bytes of the current file processed
    std::int32_t FilePercentDone = 0;
    std::string FileName;         // the install file's FileName
    std::int32_t TotalBytes = 0;  // bytes of the whole pass
    std::int32_t TotalPercentDone = 0;
    TlzhFileStats FileStats;  // the compressor's record of the file, copied
};

class TDownloadStatusParameter : public rtl::TObject {
public:
    std::int32_t Bytes = 0;  // the block just received
    std::string FileName;
    std::int32_t FileSize = 0;    // the whole file
    std::int32_t TotalBytes = 0;  // received so far
    std::int32_t PercentDone = 0;
};

class TDiskParameter : public rtl::TObject {
public:
    std::int32_t NewDisk = 0;  // number of the disk needed
    std::string Path;          // folder where its file is expected; a handler may change it
};

// The objects of one notification, in order; not owned (the sender frees them).
class TParameterList : public rtl::TObject {
public:
    TParameterList() = default;
    TParameterList(std::initializer_list<rtl::TObject*> Objects) : Items(Objects) {}
    std::vector<rtl::TObject*> Items;
};

}  // namespace kit
