// The self-extracting loader: finds setup.1 behind its own program bytes (or
// beside its file), unpacks every entry into a fresh folder in the temporary
// directory and starts the first one, the setup program, without waiting.
// The setup file the setup program installs from (the loader's own file, or
// the files.1 beside a plain loader) is copied into that folder first, and
// the setup program reads only the copy: the download stays where every
// program of the user's may change it.
//
// The stub is kept small and plain: no C++ run-time library, no exceptions,
// no start-up code of the C library (the process starts at LoaderEntry).
// Every step returns false with its message in `error_`; Run removes what
// the run wrote, shows that message in one place and ends with exit code 1.
//
// The loader holds the machine's setup lock from its start to its end and
// hands it to the setup program it starts: a second setup started
// meanwhile says so before it writes anything.
#include "LoaderArchive.h"
#include "LoaderText.h"
#include "LoaderWindow.h"
#include "StartFailure.h"
#include "kit/AdministratorRightsText.h"
#include "kit/SetupRunningText.h"
#include "vcl/DllSearch.h"
#include "vcl/KernelHandle.h"
#include "vcl/ProtectedFolder.h"
#include "vcl/SetupLock.h"
#include "vcl/StartProgram.h"

#ifndef MAKER_BUILD
#define MAKER_BUILD 0
#endif

namespace loader {

namespace {

// The maker's build writes files.inf and will not run without its trailer.
constexpr bool MakerBuild = MAKER_BUILD != 0;
// The most entries of setup.1 accepted: the setup program and 49 presetup files.
constexpr int MaxFiles = 50;
constexpr unsigned MinimumFreeSpace = 8000000;
// The largest setup file the archive format can address (its positions are
// 32-bit numbers), with its trailer: anything larger is broken, and never
// copied.
constexpr long long MaxSetupFileSize = 0x7FFFFFFFll + kit::selfextract::TrailerSize;

const wchar_t ErrorCaption[] = L"There was an error when trying to load the installation program";
const char BrokenText[] = "The file was broken, please download again";
const char CrashedText[] = "LOADER: The selfextracting file is crashed !!!";
const wchar_t FilesName[] = L"files.1";

// Blocks of the copy of the setup file.
constexpr DWORD CopyBlockSize = 65536;

// The first parameter of the loader's command line, split the way the
// programs' run-time library splits it: blanks and control characters
// separate parameters, double quotes group and are removed wherever they are.
void FirstParameter(const wchar_t* commandLine, WideText& parameter)
{
    const wchar_t* p = commandLine;
    for (int index = 0; index < 2; ++index) {
        parameter.Clear();
        for (;;) {
            while (*p && *p <= L' ')
                ++p;
            if (p[0] == L'"' && p[1] == L'"')
                p += 2;
            else
                break;
        }
        while (*p > L' ') {
            if (*p == L'"') {
                ++p;
                while (*p && *p != L'"')
                    parameter.Append(*p++);
                if (*p)
                    ++p;
            } else {
                parameter.Append(*p++);
            }
        }
    }
}

bool FileExists(const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// True when an entry's output name is the name of the folder that holds the
// copy of the setup file (without regard to case, as Windows compares
// names). The same name with dots or blanks at its end, which Windows drops,
// cannot be made either: the folder is there.
bool NamesSourceFolder(const WideText& name)
{
    return AsciiEqualNoCase(name.Data(), name.Size(), kit::selfextract::SourceFolderName);
}

int RoundedPercent(long long part, long long whole)
{
    if (whole <= 0)
        return 0;
    double percent = static_cast<double>(part) / static_cast<double>(whole) * 100.0;
    int low = static_cast<int>(percent);
    double rest = percent - low;
    // Halves go to the even neighbour.
    return rest > 0.5 || (rest == 0.5 && low % 2 == 1) ? low + 1 : low;
}

class Loader {
public:
    Loader(HINSTANCE instance, int showMode) : instance_(instance), showMode_(showMode) {}
    ~Loader() { HeapPut(rows_); }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    int Run();

private:
    bool Fail(const char* text)
    {
        error_.Clear();
        error_.Append(text);
        return false;
    }
    bool CannotOpen(const WideText& path)
    {
        error_.Append("The file ").Append(path).Append(" could not be opened for reading");
        return false;
    }
    bool CheckRights();
    bool HoldSetupLock();
    void RemoveWhatWasWritten();
    bool ReadSelfExtractTrailer();
    bool TrailerUsable() const;
    bool WriteFilesInf();
    bool ExecuteLoader();
    bool OpenArchive();
    bool OpenBeside(const wchar_t* name, vcl::TKernelHandle& file, long long& size);
    bool MakeFreshFolder();
    bool CheckFreeSpace();
    bool ReadArchiveDirectory();
    bool CopySetupSource();
    bool ExtractAllFiles();
    bool ReportUnpackFailure(InflateResult result, const WideText& path);
    bool StartSetupProgram();
    static void UpdateLoaderProgress(void* self, DWORD bytes);

    HINSTANCE instance_;
    int showMode_;
    bool quiet_ = false;
    bool toDisk_ = false;
    bool administrator_ = false;  // the process holds administrator rights
    // The machine's setup lock, held for the whole run (not opened for a
    // *TODISK of the standard build).
    vcl::TSetupLock setupLock_;
    LoaderWindow window_;
    WideText error_;
    WideText ownPath_;    // the program's own file
    WideText ownFolder_;  // D: its folder, no trailing backslash
    WideText ownName_;    // E: its name without the folder
    // The program's own file, every read of which goes through this handle.
    // It is also the setup file the setup program reads, of which it gets a
    // copy; a plain loader (no trailer) puts the files.1 beside it here in
    // its place once the trailer has been read, or nothing when there is
    // none. sourceSize_ is its size, sourceName_ the name of the copy.
    vcl::TKernelHandle sourceFile_;
    long long sourceSize_ = 0;
    const wchar_t* sourceName_ = FilesName;
    Trailer trailer_{};
    bool trailerValid_ = false;
    vcl::TKernelHandle archiveFile_;  // a plain loader's setup.1 beside it
    ArchiveSource archive_;
    WideText tempFolder_;    // F: the fresh folder, no trailing backslash
    WideText sourceFolder_;  // F\source: the copy's folder, the setup program's -s
    EntryRow* rows_ = static_cast<EntryRow*>(HeapGet(sizeof(EntryRow) * MaxFiles));
    int rowCount_ = 0;
    long long written_ = 0;
    long long total_ = 0;
    // What this run wrote, which a failed run removes again: files.inf (its
    // path, empty when none was made), the fresh folder and the copy's
    // folder inside it, the copy, and the first filesMade_ entries.
    WideText filesInfPath_;
    bool folderMade_ = false;
    bool sourceFolderMade_ = false;
    bool copyMade_ = false;
    int filesMade_ = 0;
};

int Loader::Run()
{
    WideText parameter;
    FirstParameter(GetCommandLineW(), parameter);
    if (parameter.Size() > 1 && parameter.Data()[0] == L'*') {
        quiet_ = AsciiEqualNoCase(parameter.Data() + 1, parameter.Size() - 1, "quiet");
        toDisk_ = AsciiEqualNoCase(parameter.Data() + 1, parameter.Size() - 1, "todisk");
    }
    bool ok = CheckRights() && HoldSetupLock();
    if (ok && !quiet_) {
        // Only the window needs the common controls (its progress bar).
        // comctl32 is loaded from the system folder by its full path: never
        // a copy planted beside the downloaded setup. (The loader's manifest
        // binds no Common-Controls assembly either: the system would look
        // for it first in "<setup>.exe.local" beside the download.)
        if (HMODULE module = vcl::LoadSystemLibrary(L"comctl32.dll")) {
            using InitFn = void(WINAPI*)();
            if (auto init =
                    reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(module, "InitCommonControls"))))
                init();
        }
        window_.Create(instance_);
    }

    if (ok)
        ok = ReadSelfExtractTrailer();
    // files.inf goes into the system folder, so it is written only for a file
    // whose trailer has proved sound; otherwise ExecuteLoader reports it.
    if (ok && MakerBuild && TrailerUsable())
        ok = WriteFilesInf();
    if (ok) {
        window_.Show(showMode_);
        ok = ExecuteLoader();
    }
    if (ok)
        return 0;
    // Nothing of a run that started no setup program stays behind, also when
    // the user leaves the message open or ends the loader instead.
    RemoveWhatWasWritten();
    MessageBoxW(window_.Handle(), error_.Data(), ErrorCaption, MB_OK | MB_ICONERROR);
    return 1;
}

// A setup installs, and the maker's loader first writes files.inf into the
// system folder: without administrator rights (User Account Control off for
// a standard user) either would fail at its first write, after the user had
// waited, with the system's bare "Access is denied.". The loader says what
// is missing at once instead, before it writes anything. Only the standard
// build's *TODISK, which copies the setup to floppy disks and installs
// nothing, goes on with the user's own rights (in the user's temporary
// folder).
bool Loader::CheckRights()
{
    administrator_ = vcl::HoldsAdministratorRights();
    if (administrator_ || (!MakerBuild && toDisk_))
        return true;
    return Fail(kit::AdministratorRightsText);
}

// One setup at a time on the machine: a second one would install over the
// first one's files and registry entries while it runs. The lock is made by
// this run or the run stops here, before anything is written: when another
// setup holds it, and as well when it cannot be had at all (a program of
// another account took its name), for a setup without the lock would sweep
// away what a running setup left. A *TODISK of the standard build installs
// nothing and takes no lock.
bool Loader::HoldSetupLock()
{
    if (!MakerBuild && toDisk_)
        return true;
    switch (setupLock_.Open()) {
    case vcl::TSetupLockOpen::Made:
        return true;
    case vcl::TSetupLockOpen::Existed:
        return Fail(kit::SetupRunningText);
    default:
        return Fail(kit::SetupLockBlockedText);
    }
}

// Deletes exactly the files this run wrote, then the folders it made: a
// half-written files.inf would mislead the setup engine, a half-filled
// folder would only take room.
void Loader::RemoveWhatWasWritten()
{
    if (!filesInfPath_.Empty())
        DeleteFileW(filesInfPath_.Data());
    WideText path;
    if (copyMade_) {
        path.Append(sourceFolder_).Append(L'\\').Append(sourceName_);
        DeleteFileW(path.Data());
    }
    WideText name;
    for (int i = 0; i < filesMade_; ++i) {
        BareFileName(rows_[i], name);
        path.Clear();
        path.Append(tempFolder_).Append(L'\\').Append(name);
        DeleteFileW(path.Data());
    }
    if (sourceFolderMade_)
        RemoveDirectoryW(sourceFolder_.Data());
    if (folderMade_)
        RemoveDirectoryW(tempFolder_.Data());
}

bool Loader::ReadSelfExtractTrailer()
{
    for (DWORD size = MAX_PATH;; size *= 2) {
        ownPath_.Clear();
        for (DWORD i = 0; i < size; ++i)
            ownPath_.Append(L' ');
        DWORD got = GetModuleFileNameW(nullptr, ownPath_.MutableData(), size);
        if (got == 0)
            return Fail("LOADER: Could not find the executable, ");
        if (got < size) {
            ownPath_.Truncate(got);
            break;
        }
    }
    const wchar_t* path = ownPath_.Data();
    std::size_t slash = 0;
    for (std::size_t i = 0; i < ownPath_.Size(); ++i)
        if (path[i] == L'\\' || path[i] == L'/')
            slash = i;
    ownFolder_.Append(path, slash);
    ownName_.Append(path + slash + 1, ownPath_.Size() - slash - 1);

    if (!FileExists(path)) {
        error_.Append("LOADER: Could not find the executable, ").Append(ownPath_);
        return false;
    }
    // Opened once, for the whole run: no other program may change the file
    // between the reads of its trailer, of setup.1 and of its copy.
    sourceFile_.Reset(OpenForReading(path));
    if (!sourceFile_)
        return CannotOpen(ownPath_);
    ReadTrailer(sourceFile_.Get(), trailer_, sourceSize_);
    trailerValid_ = trailer_.SignatureValid();
    return true;
}

// A valid signature whose setup.1 lies between the loader's bytes and the
// trailer, in a file no larger than the format can address (and, in the
// maker's build, a title fit for a file name).
bool Loader::TrailerUsable() const
{
    if (!trailerValid_)
        return false;
    if (!kit::selfextract::SetupFits(trailer_.SetupFirst(), trailer_.SetupLast(), sourceSize_) ||
        sourceSize_ > MaxSetupFileSize)
        return false;
    if (MakerBuild) {
        std::size_t length = 0;
        const char* title = trailer_.Title(length);
        return TitleUsable(title, length);
    }
    return true;
}

bool Loader::WriteFilesInf()
{
    wchar_t system[MAX_PATH + 1];
    UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return Fail("Could not retrieve the system directroy from windows");
    WideText path;
    path.Append(system, length).Append("\\files.inf");

    std::size_t titleLength = 0;
    const char* title = trailer_.Title(titleLength);
    static const char folder[] = "C:\\Lumora\\Work\\";
    static const char uninstaller[] = "C:\\Lumora\\Work\\\\uninstall.exe\r\n";
    const std::size_t folderLength = sizeof folder - 1;
    std::size_t size = 2 * (folderLength + titleLength + 6) + sizeof uninstaller - 1;
    auto* text = static_cast<char*>(HeapGet(size));
    char* p = text;
    static const char* const endings[] = {".scr\r\n", ".smf\r\n"};
    for (const char* ending : endings) {
        __builtin_memcpy(p, folder, folderLength);
        p += folderLength;
        __builtin_memcpy(p, title, titleLength);
        p += titleLength;
        __builtin_memcpy(p, ending, 6);
        p += 6;
    }
    __builtin_memcpy(p, uninstaller, sizeof uninstaller - 1);

    vcl::TKernelHandle file(CreateForWriting(path.Data()));
    if (file)
        filesInfPath_.Append(path);
    // On the disk before the setup program reads it: a list cut short by a
    // failure of the system would mislead it.
    bool ok = file && WriteAll(file.Get(), text, static_cast<DWORD>(size)) && FlushFileBuffers(file.Get());
    HeapPut(text);
    if (ok)
        return true;
    // The system's own wording of the input/output error.
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   GetLastError(), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    error_.Clear();
    if (message)
        error_.Append(message);
    else
        error_.Append("I/O error");
    LocalFree(message);
    return false;
}

bool Loader::ExecuteLoader()
{
    return OpenArchive() && MakeFreshFolder() && CheckFreeSpace() && ReadArchiveDirectory() && CopySetupSource() &&
           ExtractAllFiles() && StartSetupProgram();
}

bool Loader::OpenArchive()
{
    if (trailerValid_) {
        // Positions in the trailer come from the downloaded file: setup.1
        // must lie between the loader's bytes and the trailer.
        if (!TrailerUsable())
            return Fail(MakerBuild ? CrashedText : BrokenText);
        archive_.file = sourceFile_.Get();
        archive_.start = trailer_.SetupFirst();
        archive_.end = static_cast<long long>(trailer_.SetupLast()) + 1;
        // The setup program finds files.1 inside this file (-e).
        sourceName_ = ownName_.Data();
        return true;
    }
    if (MakerBuild)
        return Fail(CrashedText);
    long long size = 0;
    if (!OpenBeside(L"setup.1", archiveFile_, size))
        return error_.Empty() ? Fail(BrokenText) : false;
    archive_.file = archiveFile_.Get();
    archive_.start = 0;
    archive_.end = size;
    // The setup program finds files.1 beside the loader, when there is one.
    sourceSize_ = 0;
    OpenBeside(FilesName, sourceFile_, sourceSize_);
    if (sourceSize_ > MaxSetupFileSize)
        return Fail(BrokenText);
    return error_.Empty();
}

// Opens the file `name` beside the loader as the loader opens its own, and
// gives its size. False when there is no such file (error_ stays empty) or
// it cannot be read (error_ says so).
bool Loader::OpenBeside(const wchar_t* name, vcl::TKernelHandle& file, long long& size)
{
    WideText path;
    path.Append(ownFolder_).Append(L'\\').Append(name);
    file.Reset(OpenForReading(path.Data()));
    LARGE_INTEGER bytes;
    if (file && GetFileSizeEx(file.Get(), &bytes)) {
        size = bytes.QuadPart;
        return true;
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND)
        CannotOpen(path);
    return false;
}

bool Loader::MakeFreshFolder()
{
    // With administrator rights the setup program runs with them, and so
    // does everything it runs from this folder: the folder is one only
    // SYSTEM and Administrators can change, in Windows' own temporary
    // folder. In the user's temporary folder the user could rename even a
    // protected folder away and put one of their own in its place before
    // the setup program starts, or before it starts again after a restart.
    // Without those rights (a *TODISK, which installs nothing) the user's
    // own temporary folder serves.
    const bool protect = administrator_;
    wchar_t temp[MAX_PATH + 1];
    DWORD length = protect ? vcl::AdminTempFolder(temp, MAX_PATH + 1) : GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH)
        return Fail("LOADER: Could not find the temporary directory on this computer");
    // A new folder with an unpredictable name, made by this very run: nothing
    // of another program's (or planted there in advance) is ever replaced or
    // run, and a folder that is not what was asked for is not used.
    for (int attempt = 0; attempt < 16; ++attempt) {
        wchar_t random[17];
        if (!vcl::RandomNamePart(random))
            break;
        tempFolder_.Clear();
        tempFolder_.Append(temp, length);
        if (tempFolder_.Data()[length - 1] != L'\\')
            tempFolder_.Append(L'\\');
        tempFolder_.Append("tvl").Append(random);
        const char* access = protect ? vcl::AdminOnlyAccess : nullptr;
        const vcl::TMade made = vcl::MakeCheckedFolder(tempFolder_.Data(), access);
        if (made == vcl::TMade::Made) {
            folderMade_ = true;
            // Inside it, with the same rights, the folder for the copy of
            // the setup file.
            sourceFolder_.Append(tempFolder_).Append(L'\\').Append(kit::selfextract::SourceFolderName);
            sourceFolderMade_ = vcl::MakeCheckedFolder(sourceFolder_.Data(), access) == vcl::TMade::Made;
            if (sourceFolderMade_)
                return true;
            break;
        }
        if (made != vcl::TMade::NameTaken)
            break;
    }
    error_.Append("LOADER: Could not create a new folder in the temporary directory, ").Append(temp, length);
    return false;
}

bool Loader::CheckFreeSpace()
{
    // Room for the unpacked programs and for the copy of the setup file.
    const unsigned needed = MinimumFreeSpace + static_cast<unsigned>(sourceSize_);
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(tempFolder_.Data(), &available, nullptr, nullptr))
        return true;  // unknown: the test is skipped
    if (available.QuadPart >= needed)
        return true;
    error_.Append("You should have at least ")
        .AppendNumber(needed)
        .Append(" bytes free on the disk where your temporary directory, ")
        .Append(tempFolder_)
        .Append(", is located. Please clear off some space and then run the install again");
    return false;
}

bool Loader::ReadArchiveDirectory()
{
    unsigned char head[4];
    DWORD got = 0;
    if (!archive_.Read(0, head, 4, got) || got < 4)
        return Fail("LOADER: Could not read the number of files in the archive from SETUP.1");
    std::int32_t count = GetInt32(head);
    if (count > MaxFiles)
        return Fail("LOADER: Sorry... You can only have 49 files in the PresetupFiles property of the TInstall. "
                    "If you want to have more you can modify the MaxFiles constant in the TarvelLoadProgram "
                    "project in the Tarvel directory");
    if (!archive_.Read(4, head, 1, got) || got < 1)
        return Fail("LOADER: Could not read the multi-partition flag in the archive file from SETUP.1");

    unsigned char header[EntryRow::ReadSize];
    long long position = 5;
    for (rowCount_ = 0; rowCount_ < count; ++rowCount_) {
        if (!archive_.Read(position, header, EntryRow::ReadSize, got) || got < EntryRow::ReadSize)
            return Fail("LOADER: Cannot read a file header in the archive file from SETUP.1");
        EntryRow& row = rows_[rowCount_];
        DecodeEntryRow(header, row);
        position = row.NextHeader;
    }
    if (rowCount_ == 0)
        return Fail("There are no files in the archive in SETUP.1. There should at least be your installation "
                    "project executable");

    // Every entry is checked before the first file is written. No entry may
    // take the name of the folder that holds the copy of the setup file.
    WideText name;
    written_ = 0;
    total_ = sourceSize_;
    for (int i = 0; i < rowCount_; ++i) {
        if (!archive_.EntryInside(rows_[i]))
            return Fail(BrokenText);
        if (!BareFileName(rows_[i], name) || NamesSourceFolder(name)) {
            Fail("LOADER: A file name in the archive in SETUP.1 cannot be used. ");
            error_.Append(BrokenText);
            return false;
        }
        total_ += rows_[i].OriginalSize;
    }
    return true;
}

void Loader::UpdateLoaderProgress(void* self, DWORD bytes)
{
    auto* loader = static_cast<Loader*>(self);
    loader->written_ += bytes;
    loader->window_.SetProgress(RoundedPercent(loader->written_, loader->total_));
}

// The setup file the setup program reads, copied through the handle the
// loader reads it by into the folder the setup program gets as its source
// folder (-s): the program reads this copy only, which lies where no other
// account can change it (with administrator rights: only administrators),
// never the download, which every program of the user's may rewrite once
// the loader has ended.
bool Loader::CopySetupSource()
{
    if (!sourceFile_)
        return true;
    WideText path;
    path.Append(sourceFolder_).Append(L'\\').Append(sourceName_);
    vcl::TKernelHandle out(CreateForWriting(path.Data()));
    if (!out)
        return ReportUnpackFailure(InflateResult::CreateFailed, path);
    copyMade_ = true;
    auto* block = static_cast<unsigned char*>(HeapGet(CopyBlockSize));
    InflateResult result = InflateResult::Ok;
    DWORD got = 0;
    for (long long position = 0; position < sourceSize_; position += got) {
        const long long left = sourceSize_ - position;
        const DWORD want = left < CopyBlockSize ? static_cast<DWORD>(left) : CopyBlockSize;
        if (!ReadAt(sourceFile_.Get(), position, block, want, got) || got != want) {
            result = InflateResult::ReadFailed;
            break;
        }
        if (!WriteAll(out.Get(), block, got)) {
            result = InflateResult::WriteFailed;
            break;
        }
        UpdateLoaderProgress(this, got);
    }
    HeapPut(block);
    return ReportUnpackFailure(result, path);
}

bool Loader::ExtractAllFiles()
{
    WideText name;
    WideText path;
    for (int i = 0; i < rowCount_; ++i) {
        const EntryRow& row = rows_[i];
        BareFileName(row, name);
        path.Clear();
        path.Append(tempFolder_).Append(L'\\').Append(name);
        vcl::TKernelHandle out(CreateForWriting(path.Data()));
        if (out)
            filesMade_ = i + 1;
        const InflateResult result =
            out ? InflateEntry(archive_, row, out.Get(), UpdateLoaderProgress, this) : InflateResult::CreateFailed;
        if (!ReportUnpackFailure(result, path))
            return false;
        SetFileDateFrom(out.Get(), row.FileDate);
    }
    return true;
}

// True for Ok; otherwise the message for the file at `path` and false.
bool Loader::ReportUnpackFailure(InflateResult result, const WideText& path)
{
    if (result == InflateResult::Ok)
        return true;
    if (result == InflateResult::CreateFailed) {
        error_.Append("LOADER: Could not create the following file, ").Append(path);
    } else if (result == InflateResult::ReadFailed) {
        Fail("LOADER: Could not read from this disk. The disk is probably defective. Please use another disk when "
             "you build the distributable files");
    } else if (result == InflateResult::WriteFailed) {
        error_.Append("LOADER: Could not write to the file ")
            .Append(path)
            .Append(". This probably means that your disk is full");
    } else if (result == InflateResult::ZlibFailed) {
        Fail("error");
    } else {
        error_.Append("LOADER: The file ")
            .Append(path)
            .Append(" could not be unpacked completely. ")
            .Append(BrokenText);
    }
    return false;
}

bool Loader::StartSetupProgram()
{
    WideText program;
    WideText name;
    BareFileName(rows_[0], name);
    program.Append(tempFolder_).Append(L'\\').Append(name);
    if (!FileExists(program.Data())) {
        error_.Append("LOADER: Cannot find the installation executable file in the temporary directory: ")
            .Append(program);
        return false;
    }
    // No path here can hold a double quote, so quoting each token is enough;
    // the line has no length limit of its own.
    WideText commandLine;
    commandLine.Append(L'"').Append(program).Append("\" -c");
    // Its source folder is the one with the copy of the setup file.
    if (toDisk_)
        commandLine.Append(" -f \"-e").Append(ownName_).Append("\" -s\"").Append(sourceFolder_).Append(L'"');
    else if (trailerValid_)
        commandLine.Append(" \"-e").Append(ownName_).Append("\" \"-s").Append(sourceFolder_).Append(L'"');
    else
        commandLine.Append(" \"-s").Append(sourceFolder_).Append(L'"');

    vcl::TProgramStart start;
    start.Program = program.Data();
    start.CommandLine = commandLine.MutableData();
    // Its current folder is the system folder, which nobody else can write:
    // never the loader's (a Downloads folder, where anything may lie), and
    // not its own either, which the programs it starts in turn (the Display
    // settings, Explorer) would inherit and so keep from being removed when
    // the setup cleans up.
    wchar_t system[MAX_PATH + 1];
    const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH + 1);
    start.Folder = systemLength > 0 && systemLength <= MAX_PATH ? system : tempFolder_.Data();
    // The setup program holds the lock from its first instruction on, and
    // so keeps it once this loader has ended.
    start.HandOver = setupLock_.Mutex();
    if (vcl::StartProgram(start))
        return true;
    // Reported with the codes and texts of the classic program start, and
    // the system's code for a program that asks for administrator rights
    // this process does not have.
    unsigned value = 0;
    const char* reason = StartFailureText(GetLastError(), value);
    error_.Append("LOADER: Could not run the installation executable file ")
        .Append(commandLine)
        .Append(". The WinExec return was ")
        .AppendNumber(value)
        .Append(" - ")
        .Append(reason);
    return false;
}

}  // namespace

}  // namespace loader

// The process starts here (no C library start-up code).
extern "C" void LoaderEntry()
{
    // Before any other module is loaded: DLLs come from the system folder
    // only, never from the folder of a downloaded setup file.
    vcl::LimitDllSearchToSystemFolder();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    int showMode = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    int code;
    {
        loader::Loader program(GetModuleHandleW(nullptr), showMode);
        code = program.Run();
    }
    ExitProcess(static_cast<UINT>(code));
}
