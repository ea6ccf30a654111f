/*
 * Builds setup bytes for the engine's tests. The three saver files are packed into an archive
 * whose entry headers are then patched with install-file ids. The whole setup is the loader,
 * setup.1, files.1 and a trailer that records where the two archives start and end.
 */
#include "SaverSetup.h"

#include <cstdint>
#include <cstring>

namespace enginetest {

namespace {

constexpr std::size_t HeaderSize = 172;
constexpr std::size_t NextHeaderAt = 124;
constexpr std::size_t UniqueIDAt = 144;

// Reads little-endian; Data.at throws std::out_of_range past the end.
std::int32_t Int32At(const Bytes& Data, std::size_t At)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | Data.at(At + static_cast<std::size_t>(i));
    return static_cast<std::int32_t>(value);
}

void PutInt32(Bytes& Data, std::size_t At, std::int32_t Value)
{
    const auto bits = static_cast<std::uint32_t>(Value);
    for (std::size_t i = 0; i < 4; ++i)
        Data.at(At + i) = static_cast<unsigned char>(bits >> (8 * i));
}

// Gives the archive's entries, in order, these install-file ids.
void SetUniqueIDs(Bytes& Archive, const std::vector<std::int32_t>& IDs)
{
    // The first entry header starts at byte 5. Each header's field at 124 holds the offset of the
    // next header, which is used here as an absolute position in the archive.
    std::size_t header = 5;
    for (const std::int32_t id : IDs) {
        PutInt32(Archive, header + UniqueIDAt, id);
        header = static_cast<std::size_t>(Int32At(Archive, header + NextHeaderAt));
    }
}

loadertest::PackedEntry Entry(std::string SourcePath, const Bytes& Content)
{
    loadertest::PackedEntry entry;
    entry.sourcePath = std::move(SourcePath);
    entry.content = Content;
    // A fixed date keeps the packed entries the same from run to run.
    entry.fileDate = loadertest::DateTimeValue(2024, 5, 17, 10, 30, 0);
    return entry;
}

}  // namespace

Bytes BuildSaverFiles(const std::string& Title, const TSaverFiles& Files)
{
    const std::string work = MakerWorkFolder;
    Bytes archive = loadertest::BuildArchive({
        Entry(work + Title + ".scr", Files.Saver),
        Entry(work + Title + ".smf", Files.Media),
        Entry(work + "\\uninstall.exe", Files.Uninstaller),
    });
    // These are the ids the engine's form gives InstallFile, InstallFile2 and UninstallEXE, in the
    // entries' order: saver, media, uninstaller.
    SetUniqueIDs(archive, {1, 0, 5});
    return archive;
}

Bytes BuildSaverSetup(const Bytes& Loader, const Bytes& Engine, const std::string& Title, const TSaverFiles& Files)
{
    const Bytes setup1 = loadertest::BuildArchive({Entry(std::string(MakerWorkFolder) + "Instavo.exe", Engine)});
    const Bytes files1 = BuildSaverFiles(Title, Files);
    const auto setupFirst = static_cast<std::int32_t>(Loader.size());
    // Bounds are inclusive. A 1000-byte loader and a 200-byte setup.1 put setup.1 at bytes 1000 to
    // 1199 and start files.1 at 1200.
    const auto setupLast = static_cast<std::int32_t>(setupFirst + setup1.size() - 1);
    const auto filesFirst = setupLast + 1;
    const auto filesLast = static_cast<std::int32_t>(filesFirst + files1.size() - 1);
    Bytes setup = Loader;
    setup.insert(setup.end(), setup1.begin(), setup1.end());
    setup.insert(setup.end(), files1.begin(), files1.end());
    const Bytes trailer = loadertest::BuildTrailer(setupFirst, setupLast, filesFirst, filesLast, Title);
    setup.insert(setup.end(), trailer.begin(), trailer.end());
    return setup;
}

}  // namespace enginetest
