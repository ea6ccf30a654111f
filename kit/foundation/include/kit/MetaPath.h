// The %-meta expansion of paths, free of any file system: the folders come
// from a TMetaFolders, the destinations from install objects through
// TMetaPathObject. routines_ExpandPaths gives the Windows folders.
//
//   TMetaPathObject            an object whose destination %a and %c name
//   CurrentInstallForMetaPath  hook: the program's install driver, for %i
//   TMetaFolders               the folders behind %b %d %f %m %p %s %w
//   ExpandMetaPathWith         the expansion itself
#pragma once

#include <string>
#include <string_view>

namespace kit {

// An install object as the expansion sees it: its destination path and its
// container (nullptr when it has none).
class TMetaPathObject {
public:
    virtual std::string GetDestPath() const = 0;
    virtual const TMetaPathObject* MetaPathContainer() const = 0;

protected:
    ~TMetaPathObject() = default;
};

// The program's current install driver as a TMetaPathObject, nullptr when the
// program holds none. The install driver points this at a lookup of its own;
// until then no driver exists and %i cannot be expanded.
using TCurrentInstallLookup = const TMetaPathObject* (*)();
extern TCurrentInstallLookup CurrentInstallForMetaPath;

// The folders of the letters b (Programs), d (Desktop), f (Common Files),
// m (Start Menu), p (Program Files), s (system), w (Windows). Asked only for
// a letter that the text holds.
class TMetaFolders {
public:
    virtual std::string Folder(char Letter) = 0;

protected:
    ~TMetaFolders() = default;
};

// Text with its meta variables expanded: "%%" is one "%", "%" and a letter of
// the table (either case) is its folder without a trailing backslash, "%" and
// any other character are dropped, and so is a "%" at the end. %a needs
// Object, %c Object's container, %i the current install driver; when one is
// missing the expansion raises EAICannotExpandContainerDirMV or
// EAICannotExpandInstallDirMV with a translated message.
std::string ExpandMetaPathWith(std::string_view Text, const TMetaPathObject* Object, TMetaFolders& Folders);

}  // namespace kit
