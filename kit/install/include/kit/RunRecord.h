// What a setup run leaves behind when it never ends (the power button, Task
// Manager, a crash), recorded while it runs so that the next run, or the
// uninstaller, finds it and removes it.
//
//   TRunRecord      the record of the run under way, in the registry, every
//                   change written through to the disk
//   SweepKilledRun  removes what the run that a record still names left,
//                   then the record; and the loaders' folders no run owns
//
// Registry layout, under HKEY_LOCAL_MACHINE:
//   \SOFTWARE\Tarvel\Run        there while a run is under way
//       "Program"   string   the setup program that runs
//       "Instance"  string   its instance key
//       "1", "2"... string   one scratch entry each:
//                            "T<folder>"  the extraction's temporary files lie there
//                            "F<path>"    a copy the run writes under a waiting name
//                            "A<set-aside path>|<path>"  an old copy set aside
//                            "K<key>"     the product's uninstall key, whose
//                                         lists the run writes anew
//                            "L<kind><server><path>"  an item the earlier lists held
//                                         (kind F file, D folder, S server;
//                                         server 1 for a program server)
//
// Only the run that owns the machine's setup lock keeps a record or sweeps
// one: a record found then belongs to a run that was killed. Windows only.
#pragma once

#include <string>
#include <vector>

namespace kit {

struct TEarlierEntry;

inline constexpr const char* RunRecordKey = "\\SOFTWARE\\Tarvel\\Run";

class TRunRecord {
public:
    TRunRecord() = default;
    TRunRecord(const TRunRecord&) = delete;
    TRunRecord& operator=(const TRunRecord&) = delete;

    // Writes a new record for the program file Program (any earlier one is
    // replaced). Failures leave the record closed: the run goes on without.
    void Begin(const std::string& Program) noexcept;
    bool IsOpen() const noexcept { return open_; }
    void NoteInstance(const std::string& InstanceKey) noexcept;
    // The compressor writes its temporary files into Folder.
    void NoteTempFolder(const std::string& Folder) noexcept;
    // A file the run writes that is no part of an installation until the
    // run has moved it into place.
    void NoteScratchFile(const std::string& Path) noexcept;
    // The old copy of Path waits under SetAside.
    void NoteSetAside(const std::string& SetAside, const std::string& Path) noexcept;
    // The lists under the uninstall key Key hold Entries before the run
    // writes them anew: a killed run lists again those of them it had not
    // listed yet.
    void NoteEarlierLists(const std::string& Key, const std::vector<TEarlierEntry>& Entries) noexcept;
    // The run has ended, well or not: the record goes.
    void End() noexcept;

private:
    void NoteEntry(char Kind, const std::string& Text) noexcept;
    bool open_ = false;
    int entries_ = 0;
};

// Removes what a killed run left: its temporary files, its waiting copies,
// its set-aside copies (put back under their name where that is missing; a
// copy a running program still maps goes at the next start of Windows), its
// instance key, then the record. The earlier items of the product's lists
// that the run had not listed again yet and that are still there are listed
// again, so the uninstaller still finds them. Then the loaders' folders
// ("tvl" and sixteen hex digits) in Windows' temporary folder: the killed
// run's, and every other that no instance key still names (a run waiting
// for the restart, a failed run that a later run of the same file resumes),
// each only when it is shown closed to every account but SYSTEM and the
// Administrators (kit/ClosedFolderRemoval.h): the record's name of a folder
// is no proof that the run made what now stands there. With the lock owned,
// no loader is unpacking into one. Never the folder that holds OwnProgram.
// True when something waits for the next start of Windows. Call it only
// while owning the setup lock. Never raises.
bool SweepKilledRun(const std::string& OwnProgram) noexcept;

}  // namespace kit
