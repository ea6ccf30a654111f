/*
 * Expands the %-meta variables of a path. ExpandMetaPathWith walks the text byte by byte: "%%"
 * gives one "%", and "%x" gives the expansion of letter x. Expansion takes that from Object's
 * destination (%a), from its container's destination (%c), from the install that
 * CurrentInstallForMetaPath finds (%i), or from Folders for the fixed folder letters. Each
 * expansion loses one trailing backslash before it is appended.
 */
#include "kit/MetaPath.h"

#include "kit/TranslateText.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"

namespace kit {
namespace {

// The default lookup finds no install, so %i raises until another lookup is assigned to
// CurrentInstallForMetaPath.
const TMetaPathObject* NoInstall() { return nullptr; }

// The messages hold a literal "%a", "%c" or "%i": they are translated and
// raised as they stand, never used as a format template.
[[noreturn]] void RaiseContainer(const char* message) { throw EAICannotExpandContainerDirMV(TranslateText(message)); }

std::string Expansion(char letter, const TMetaPathObject* object, TMetaFolders& folders)
{
    switch (letter) {
    case 'a':
        if (!object)
            RaiseContainer("Cannot expand the %a meta variable because the component is Nil");
        return object->GetDestPath();
    case 'c': {
        if (!object)
            RaiseContainer("Cannot expand the %c meta variable because the component is Nil");
        const TMetaPathObject* container = object->MetaPathContainer();
        if (!container)
            RaiseContainer("Cannot expand the %c meta variable because the Container property is Nil");
        return container->GetDestPath();
    }
    case 'i': {
        // A null lookup pointer is treated the same as a lookup that finds nothing.
        const TMetaPathObject* install = CurrentInstallForMetaPath ? CurrentInstallForMetaPath() : nullptr;
        if (!install)
            throw EAICannotExpandInstallDirMV(
                TranslateText("Cannot expand the %i meta variable because there is no TInstall component"));
        return install->GetDestPath();
    }
    case 'b':
    case 'd':
    case 'f':
    case 'm':
    case 'p':
    case 's':
    case 'w':
        return folders.Folder(letter);
    // An unknown letter expands to nothing, so "%x" simply vanishes from the result.
    default:
        return {};
    }
}

}  // namespace

TCurrentInstallLookup CurrentInstallForMetaPath = &NoInstall;

std::string ExpandMetaPathWith(std::string_view Text, const TMetaPathObject* Object, TMetaFolders& Folders)
{
    std::string result;
    // pending is true after an odd "%". Example "%%%d": the first "%" sets pending; the second
    // appends "%" and clears it; the third sets it again; "d" then appends the folder. A lone "%"
    // at the end is dropped.
    bool pending = false;
    for (char c : Text) {
        if (c == '%') {
            if (pending)
                result += '%';
            pending = !pending;
        } else if (!pending) {
            result += c;
        } else {
            // Letters are case-insensitive, so "%A" expands exactly like "%a".
            const char letter = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            result += StripBackslash(Expansion(letter, Object, Folders));
            pending = false;
        }
    }
    return result;
}

}  // namespace kit
