// The unique ids of install files: every install file of a program carries an
// id from 0 to 1999 by which archives find its entry, so no two files may
// carry the same one.
//
//   MaxUniqueIDs        2000
//   UsedUniqueIDs       the table of taken ids
//   UniqueIDsRebuilt    the table has been rebuilt from files read from a form
//   TakeUniqueID, ReleaseUniqueID, MarkLoadedUniqueID
//   TUniqueIDHolder     an install file's id, taken before the file is anything else
#pragma once

#include <array>

namespace kit {

inline constexpr int MaxUniqueIDs = 2000;

extern std::array<bool, MaxUniqueIDs> UsedUniqueIDs;
extern bool UniqueIDsRebuilt;

// The lowest free id, now marked taken. When all are taken it raises
// IECustomInstallFile and marks nothing: an id that another file carries
// would make an archive give that file's data to the new one.
int TakeUniqueID();

// Frees ID; an id outside 0 to 1999 changes nothing.
void ReleaseUniqueID(int ID);

// For a file read from its form: the first such file clears the whole table
// (the ids constructors gave before the reading are forgotten) and sets
// UniqueIDsRebuilt; then ID is marked. An id outside 0 to 1999 is not marked.
void MarkLoadedUniqueID(int ID);

// An install file derives from this before its other bases, so its id is
// taken before the file joins any kit-wide list and a file that cannot get
// one never exists; the id is freed when the file goes.
class TUniqueIDHolder {
public:
    TUniqueIDHolder() : uniqueID_(TakeUniqueID()), markedID_(uniqueID_) {}
    ~TUniqueIDHolder() { ReleaseUniqueID(markedID_); }
    TUniqueIDHolder(const TUniqueIDHolder&) = delete;
    TUniqueIDHolder& operator=(const TUniqueIDHolder&) = delete;

    int UniqueID() const noexcept { return uniqueID_; }
    // The id stored with the file in its form, carried from the moment it is
    // read (what other components do while the form is still being read
    // meets the file's own id); the table learns it with SetLoadedUniqueID.
    void SetReadUniqueID(int ID) noexcept { uniqueID_ = ID; }
    // The file has been read from its form: its id goes into the table
    // (MarkLoadedUniqueID).
    void SetLoadedUniqueID(int ID)
    {
        uniqueID_ = ID;
        MarkLoadedUniqueID(ID);
        markedID_ = ID;
    }

private:
    int uniqueID_;
    int markedID_;  // the id this file holds in the table, freed when it goes
};

}  // namespace kit
