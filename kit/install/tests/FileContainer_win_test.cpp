// File containers: the children's reports climbing the tree, the totals
// behind the percentages, the sizes, where the compress pass sends each
// child, and that every child gets its own settings back.
#include <gtest/gtest.h>

#include <memory>

#include "FileTestObjects.h"
#include "RegistryScratch.h"
#include "kit/KitState.h"
#include "kit/routines_Registry.h"
#include "kit/NotificationParameters.h"
#include "kit/cmp_TPathSpecifier.h"
#include "kit/exceptions_Tarvel.h"
#include "rtl/DataModule.h"

namespace {

using namespace kittest;

// A module with a driver D and a group G inside it, each with a dialog.
struct TTree {
    // Both status dialogs and the logging files write to this one log, so a test can check the
    // order of events across the whole tree.
    TFileLog log;
    rtl::TDataModule module;
    // d and g are built after module, in declaration order. The constructor then hangs g under d
    // and gives each one a dialog: DD for the driver, GD for the group.
    TFileDriver* d = new TFileDriver(&module, "D");
    TOpenGroup* g = new TOpenGroup(&module);
    TTree()
    {
        g->SetName("G");
        g->SetContainer(d);
        (new TStatusDialog(&module, "DD", &log))->SetContainer(d);
        (new TStatusDialog(&module, "GD", &log))->SetContainer(g);
    }
    // Adds a logging file named Name with file name Name.txt, include folder C:\Src and the given
    // size, placed under Container, and returns it for further setup.
    TLoggingFile* File(const char* Name, kit::TInstallContainer* Container, std::int32_t Size = 0)
    {
        auto* file = new TLoggingFile(&module, Name, &log);
        file->SetIncludeFromDir("C:\\Src");
        file->SetFileName(std::string(Name) + ".txt");
        file->SetContainer(Container);
        file->SetFileSize(Size);
        return file;
    }
};

// A status of a file in a group inside the driver: the group rewrites the
// totals for its own pass and raises its own event and broadcast; then the
// driver does the same with its totals, and its dialog hears those.
TEST(KitFileContainer, StatusClimbsToTheDriverWithEachContainersTotals)
{
    TTree tree;
    TLoggingFile* f = tree.File("F", tree.g);
    std::vector<std::string> events;
    // Each handler records which container raised it, together with the file and both percentages
    // it was given, so the order of the climb is visible.
    tree.g->OnStatus = [&](kit::TCustomInstallFile* file, int filePercent, int totalPercent) {
        events.push_back("G " + file->Name() + " " + std::to_string(filePercent) + " " + std::to_string(totalPercent));
    };
    tree.d->OnStatus = [&](kit::TCustomInstallFile* file, int filePercent, int totalPercent) {
        events.push_back("D " + file->Name() + " " + std::to_string(filePercent) + " " + std::to_string(totalPercent));
    };
    // The group runs a pass over 1000 bytes with none done yet. The driver runs one over 4000
    // bytes with 1000 already done.
    tree.g->SetOperation(kit::ifsInstall);
    tree.g->SetTotalSize(1000);
    tree.d->SetOperation(kit::ifsInstall);
    tree.d->SetTotalSize(4000);
    tree.d->SetDoneBytes(1000);

    kit::TFileStatusParameter status;
    status.FileBytes = 500;
    status.FilePercentDone = 50;
    status.FileStats.Finished = true;
    status.FileStats.OriginalSize = 1000;
    // The status parameter list must hold the file first and the status second;
    // MalformedReportsAreRefused checks the other orders.
    kit::TParameterList list{f, &status};
    tree.g->DoInformationEventControl(f, kit::icInstallStatus, &list);

    // Worked through: the group has done 0 of 1000, so 500 file bytes give 50 %. The driver adds
    // its own 1000 done bytes, making 1500 of 4000 = 37.5, which is reported as 38. The file
    // percentage stays 50 at both levels.
    EXPECT_EQ(events, (std::vector<std::string>{"G F 50 50", "D F 50 38"}));
    EXPECT_EQ(tree.log, (TFileLog{"GD <- nmFileStatus from G 50%", "DD <- nmFileStatus from D 38%"}));
    // status is left holding the driver's rewrite of TotalBytes. Because the file is finished,
    // each container then adds OriginalSize 1000 to its done bytes, giving 1000 for the group and
    // 2000 for the driver.
    EXPECT_EQ(status.TotalBytes, 1500);
    EXPECT_EQ(tree.g->DoneBytes(), 1000);
    EXPECT_EQ(tree.d->DoneBytes(), 2000);
}

// A container that runs no pass neither handles a report nor passes it on,
// even when its own container runs one.
TEST(KitFileContainer, ReportToAContainerWithoutAPassGoesNowhere)
{
    TTree tree;
    TLoggingFile* f = tree.File("F", tree.g);
    tree.d->SetOperation(kit::ifsInstall);
    tree.d->SetTotalSize(100);
    int statuses = 0;
    tree.g->OnStatus = [&](kit::TCustomInstallFile*, int, int) { ++statuses; };
    tree.d->OnStatus = [&](kit::TCustomInstallFile*, int, int) { ++statuses; };

    // The group's operation stays at its default, so the skip stops there: no event, no dialog
    // line and no done bytes, even though the driver has a 100-byte pass running.
    tree.g->DoInformationEventControl(f, kit::icInstallSkipped, f);

    EXPECT_EQ(statuses, 0);
    EXPECT_TRUE(tree.log.empty());
    EXPECT_EQ(tree.g->DoneBytes(), 0);
    EXPECT_EQ(tree.d->DoneBytes(), 0);
}

// Inputs are the group's total and done bytes and the skipped file's size. Expected results are
// the reported total percentage and the group's done bytes afterwards.
struct SkippedCase {
    std::int32_t totalSize, doneBytes, fileSize;
    std::int32_t totalBytes, totalPercent, doneAfter;
};

// A skipped (or aborted) file counts as done at once: 100 % of the file,
// and its size joins the bytes done.
TEST(KitFileContainer, SkippedFileArithmetic)
{
    // Done bytes grow by the file's size before the percentage is taken. {3,1,1} gives 2 of 3 =
    // 66.7, shown as 67, and {3,0,1} gives 33.3, shown as 33, so values round to nearest. A zero
    // total yields 0, and 1200 of 1000 reports 120.
    const SkippedCase cases[] = {
        {4000, 1000, 1000, 2000, 50, 2000},  // the worked example
        {0, 0, 1000, 1000, 0, 1000},         // no total: every percentage is 0
        {3, 0, 1, 1, 33, 1},                 // rounded down
        {3, 1, 1, 2, 67, 2},                 // rounded up
        {1000, 900, 300, 1200, 120, 1200},   // a total that was too small is not capped
    };
    // Both codes go through the same arithmetic. Each case builds a fresh tree, so done bytes
    // never carry over from one case to the next.
    for (kit::TNotificationCode code : {kit::icInstallSkipped, kit::icInstallAborted})
        for (const SkippedCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.totalSize) + "/" + std::to_string(c.doneBytes) + "/" +
                         std::to_string(c.fileSize));
            TTree tree;
            TLoggingFile* f = tree.File("F", tree.g, c.fileSize);
            tree.g->SetOperation(kit::ifsInstall);
            tree.g->SetTotalSize(c.totalSize);
            tree.g->SetDoneBytes(c.doneBytes);
            std::vector<int> seen;
            tree.g->OnStatus = [&](kit::TCustomInstallFile*, int filePercent, int totalPercent) {
                seen = {filePercent, totalPercent};
            };
            tree.g->DoInformationEventControl(f, code, f);
            // A skipped or aborted file always reports 100 % for itself.
            EXPECT_EQ(seen, (std::vector<int>{100, c.totalPercent}));
            EXPECT_EQ(tree.g->DoneBytes(), c.doneAfter);
        }
}

// Reports whose parameter is not what the code carries are refused with
// the container's message.
TEST(KitFileContainer, MalformedReportsAreRefused)
{
    TTree tree;
    TLoggingFile* f = tree.File("F", tree.g);
    tree.g->SetOperation(kit::ifsInstall);
    kit::TFileStatusParameter status;
    kit::TDiskParameter disk;
    kit::TDownloadStatusParameter download;
    kit::TParameterList one{f};
    kit::TParameterList noFile{&status, &status};
    kit::TParameterList noStatus{f, &disk};
    kit::TParameterList diskNoFile{&disk, &disk};
    kit::TParameterList diskNoDisk{f, &status};
    // Each code checks the shape of its parameter. Status codes want a list holding the file and
    // then a TFileStatusParameter. A disk change wants the file and then a TDiskParameter. A skip
    // wants the file itself, a replace wants a TInstallFile, and a download status wants a
    // TDownloadStatusParameter. Messages are compared verbatim, and a null parameter's message
    // names the container.
    struct Case {
        kit::TNotificationCode code;
        rtl::TObject* param;
        const char* message;
    } cases[] = {
        {kit::icInstallStatus, nullptr, "G got a nil PO parameter"},
        {kit::icCopyStatus, &status, "DoInformationEventControl--PO is not a TList object"},
        {kit::icCompressStatus, &one, "DoInformationEventControl--Not engouh parameters for status event"},
        {kit::icInstallStatus, &noFile, "DoInformationEventControl says bad first parameter"},
        {kit::icInstallStatus, &noStatus, "DoInformationEventControl says bad second parameter"},
        {kit::icChangeDisk, &diskNoFile, "DoInformationEventControl says bad 1 parameter"},
        {kit::icChangeDisk, &diskNoDisk, "DoInformationEventControl says bad 2 parameter"},
        {kit::icInstallSkipped, &status, "DoInformationEventControl says bad first parameter"},
        {kit::icReplacing, &status, "DoInformationEventControl parameter is not TInstallFile"},
        {kit::icDownloadStatus, &status, "The PO object passed to G is not a TDownloadStatusParameter object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kit::NotificationCodeName(c.code));
        try {
            tree.g->DoInformationEventControl(f, c.code, c.param);
            ADD_FAILURE() << "accepted";
        } catch (const kit::IEFileContainer& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // The codes without a parameter object pass through.
    EXPECT_NO_THROW(tree.g->DoInformationEventControl(f, kit::icAfterInstall, nullptr));
    // A download parameter of the right type is accepted.
    EXPECT_NO_THROW(tree.g->DoInformationEventControl(f, kit::icDownloadStatus, &download));
}

// A disk request answered by the container's handler marks the file as
// answered and carries the handler's folder back.
TEST(KitFileContainer, NewDiskHandledByTheContainer)
{
    TTree tree;
    TLoggingFile* f = tree.File("F", tree.g);
    tree.g->SetOperation(kit::ifsInstall);
    // The handler gets the requested disk number and may rewrite Path in place; the rewritten path
    // reaches the caller's TDiskParameter.
    tree.g->OnNewDisk = [](kit::TCustomInstallFile*, int Disk, std::string& Path) {
        Path = "A:\\disk" + std::to_string(Disk);
    };
    kit::TDiskParameter disk;
    disk.NewDisk = 2;
    disk.Path = "A:";
    kit::TParameterList list{f, &disk};
    tree.g->DoInformationEventControl(f, kit::icChangeDisk, &list);
    EXPECT_EQ(disk.Path, "A:\\disk2");
    EXPECT_TRUE(f->DiskRequestAnswered());
    // Only the group's dialog hears the change-disk broadcast; the driver runs no pass here, so
    // the report goes no further.
    EXPECT_EQ(tree.log, (TFileLog{"GD <- nmChangeDisk from G"}));
}

TEST(KitFileContainer, SizesCountIncludedChildrenOrAll)
{
    TTree tree;
    // Tree under G: F1 100/10 included, F2 200/20 excluded, subgroup S holding F3 300/30, and
    // excluded subgroup X holding F4 400/40.
    tree.File("F1", tree.g, 100)->SetCompressedSize(10);
    TLoggingFile* f2 = tree.File("F2", tree.g, 200);
    f2->SetCompressedSize(20);
    f2->SetInclude(false);
    auto* sub = new TOpenGroup(&tree.module);
    sub->SetName("S");
    sub->SetContainer(tree.g);
    tree.File("F3", sub, 300)->SetCompressedSize(30);
    auto* excluded = new TOpenGroup(&tree.module);
    excluded->SetName("X");
    excluded->SetContainer(tree.g);
    excluded->SetInclude(false);
    tree.File("F4", excluded, 400)->SetCompressedSize(40);

    // Own size counts direct files only: F1's 100 when only included files count, F1 + F2 = 300
    // when all count. Total size also descends into subgroups: 100 + 300 = 400 included, 100 + 200
    // + 300 + 400 = 1000 for all. Compressed sizes follow the same rule, 40 and 100. The driver
    // sees the same 400, since F2 and X drop out at every level.
    EXPECT_EQ(tree.g->GetOwnSize(false), 100);
    EXPECT_EQ(tree.g->GetOwnSize(true), 300);
    EXPECT_EQ(tree.g->GetTotalSize(false), 400);
    EXPECT_EQ(tree.g->GetTotalSize(true), 1000);
    EXPECT_EQ(tree.g->GetCompressedSize(false), 40);
    EXPECT_EQ(tree.g->GetCompressedSize(true), 100);
    EXPECT_EQ(tree.d->GetTotalSize(false), 400);
}

// --- where the compress pass sends a child -----------------------------------------------------

enum class Kind { None, ContainerArchive, InstallSource };

// The three routed fields give what the child holds during its own compression. archiveFile is set
// only for the kinds noted beside it, and ContainerArchive leaves the file's defaults in place.
struct RouteCase {
    const char* name;
    kit::TCompressOptions options;
    bool net;
    bool ownLocation;
    kit::TOverwriteType overwrite;
    Kind kind;
    const char* archiveFile;  // for Kind::None and Kind::InstallSource
    bool include;
    // While compressing; "{build}" and "{driver}" stand for the scratch folders.
    const char* routedFile;
    kit::TlzhCommand routedAdd;
    const char* routedType;
};

// Lets gtest print a row by its name instead of dumping its bytes.
void PrintTo(const RouteCase& Case, std::ostream* Out) { *Out << Case.name; }

class CompressRouting : public ::testing::TestWithParam<RouteCase> {};

// Replaces the first occurrence of each mark with the scratch folder's path; "{build}\x.1" becomes
// the build folder followed by \x.1. Text without a mark, an empty one included, is returned
// unchanged.
std::string Expand(std::string Text, const TScratchFolder& Scratch)
{
    for (const auto& [mark, folder] : {std::pair{"{build}", "build"}, std::pair{"{driver}", "driver"}})
        if (const auto at = Text.find(mark); at != std::string::npos)
            Text.replace(at, std::string(mark).size(), Scratch.Text(folder));
    return Text;
}

// A null specifier shows as "none", which is what the rows expect whenever the child is routed to
// a plain archive file.
std::string TypeName(const kit::TCustomPathSpecifier* Specifier)
{
    return Specifier ? Specifier->SpecifierName() : "none";
}

TEST_P(CompressRouting, ChildCompressesIntoTheRoutedArchiveAndGetsItsSettingsBack)
{
    const RouteCase& c = GetParam();
    TScratchFolder scratch;
    TTree tree;
    // location becomes the default: FTP, with directory pub. own is a second location that a file
    // may carry; only its host is set, so its folder ends in "HTTP Root directory", as its row
    // expects.
    kit::TNetInstallLocation location(&tree.module);
    location.LoginInformation().Protocol = kit::ipFTP;
    location.LoginInformation().Hostname = "ftp.example.com";
    location.LoginInformation().Directory = "pub";
    kit::TNetInstallLocation own(&tree.module);
    own.LoginInformation().Hostname = "own.example.com";
    // DefaultNetLocation is global and points at a stack object, so it is cleared right after
    // Compress.
    kit::DefaultNetLocation = &location;

    tree.d->SetArchiveFile(scratch.Text("driver\\files.1"));
    // The group gets a plain archive of its own with no specifier, so its net archive is placed
    // relative to the build folder.
    tree.g->SetArchiveFileType(nullptr);
    tree.g->SetArchiveFile(scratch.Text("build\\groups.1"));
    TLoggingFile* f = tree.File("F", tree.g);
    f->SetNet(c.net);
    if (c.ownLocation)
        f->SetNetLocation(&own);
    f->SetOverwriteMode(c.overwrite);
    if (c.kind == Kind::None) {
        f->SetArchiveFileType(nullptr);
        f->SetArchiveFile(c.archiveFile);
    } else if (c.kind == Kind::InstallSource) {
        f->SetArchiveFileType(kit::StandardSpecifier(kit::ClassOf<kit::TpsInstallSource>(), &tree.module));
        f->SetArchiveFile(c.archiveFile);
    }
    f->SetInclude(c.include);
    // A snapshot of the child's archive settings, compared field by field once the pass is over.
    const kit::TArchiveSettings before = f->ArchiveSettings();

    std::vector<std::string> seen;
    // Runs during the child's own compression and records what the child holds at that moment,
    // which may differ from its settings before and after.
    f->onCompress = [&](TLoggingFile& file) {
        seen = {file.ArchiveFile(), std::to_string(file.AddToArchive()), TypeName(file.ArchiveFileType()),
                file.Include() ? "included" : "excluded"};
    };
    tree.g->Compress(c.options);
    kit::DefaultNetLocation = nullptr;

    EXPECT_EQ(seen, (std::vector<std::string>{Expand(c.routedFile, scratch), std::to_string(c.routedAdd), c.routedType,
                                              "included"}));
    // Whatever the routing was, every setting must be back as it was before the pass.
    EXPECT_EQ(f->ArchiveFile(), before.ArchiveFile);
    EXPECT_EQ(f->ArchiveFileType(), before.ArchiveFileType);
    EXPECT_EQ(f->AddToArchive(), before.AddToArchive);
    EXPECT_EQ(f->Include(), before.Include);
    // The group's local net archive is its own archive's folder plus the host and directory, named
    // after the group. It is the same in every row, because the default location is FTP with
    // directory pub.
    EXPECT_EQ(tree.g->LocalArchive(), scratch.Text("build\\ftp.example.com\\pub\\G.1"));
    EXPECT_EQ(tree.g->Operation(), kit::ifsNone);
}

// Expected net archive paths: the group's own and the one a file with its own archive gets, both
// under the default location's folder and named after their owners.
const char* const GroupNet = "{build}\\ftp.example.com\\pub\\G.1";
const char* const OwnNet = "{build}\\ftp.example.com\\pub\\F.1";

INSTANTIATE_TEST_SUITE_P(
    KitFileContainer, CompressRouting,
    ::testing::Values(RouteCase{"NetFileIntoGroupNetArchive", 0, true, false, kit::owAlways, Kind::ContainerArchive, "",
                                true, GroupNet, kit::lzcOnlyAdd, "none"},
                      RouteCase{"ForcedLocalKeepsContainerArchive", 8, true, false, kit::owAlways,
                                Kind::ContainerArchive, "", true, "", kit::lzcOnlyAdd, "psContainerArchiveFile"},
                      RouteCase{"VersionCheckedNetFileOwnArchive", 0, true, false, kit::owVersion,
                                Kind::ContainerArchive, "", true, OwnNet, kit::lzcOnlyAdd, "none"},
                      RouteCase{"OwnLocationOwnArchiveWrittenAnew", 0, true, true, kit::owAlways,
                                Kind::ContainerArchive, "", true, "{build}\\own.example.com\\HTTP Root directory\\F.1",
                                kit::lzcOverwrite, "none"},
                      RouteCase{"ForcedNetTakesLocalFile", 16, false, false, kit::owAlways, Kind::ContainerArchive, "",
                                true, GroupNet, kit::lzcOnlyAdd, "none"},
                      RouteCase{"LocalFileAppendedToContainerArchive", 0, false, false, kit::owAlways,
                                Kind::ContainerArchive, "", true, "", kit::lzcOnlyAdd, "psContainerArchiveFile"},
                      RouteCase{"InstallSourceBesideDriverArchive", 0, false, false, kit::owAlways, Kind::InstallSource,
                                "\\extra.1", true, "{driver}\\extra.1", kit::lzcOverwrite, "none"},
                      RouteCase{"RelocatedBelowGroupFolder", 2, false, false, kit::owAlways, Kind::None,
                                "E:\\other\\x.1", true, "{build}\\other\\x.1", kit::lzcOverwrite, "none"},
                      RouteCase{"UncPathRelocatedBelowGroupFolder", 2, false, false, kit::owAlways, Kind::None,
                                "\\\\srv\\share\\x.1", true, "{build}\\srv\\share\\x.1", kit::lzcOverwrite, "none"},
                      RouteCase{"ForeignArchiveKeptWithoutRelocation", 0, false, false, kit::owAlways, Kind::None,
                                "E:\\other\\x.1", true, "E:\\other\\x.1", kit::lzcOverwrite, "none"},
                      RouteCase{"ExcludedFileTakesPartWhenAsked", 32 + 8, false, false, kit::owAlways,
                                Kind::ContainerArchive, "", false, "", kit::lzcOnlyAdd, "psContainerArchiveFile"}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// A child whose compression fails gets its settings back, the pass ends
// (Operation none, the end broadcast) and the error reaches the caller.
TEST(KitFileContainer, FailingChildGetsItsSettingsBack)
{
    TScratchFolder scratch;
    TTree tree;
    tree.g->SetArchiveFileType(nullptr);
    tree.g->SetArchiveFile(scratch.Text("build\\groups.1"));
    TLoggingFile* f = tree.File("F", tree.g);
    f->SetNet(true);
    f->SetInclude(false);
    const kit::TArchiveSettings before = f->ArchiveSettings();
    f->onCompress = [](TLoggingFile&) { throw kit::IECustomInstallFile("disk gone"); };
    tree.log.clear();

    // The child's error reaches the caller unchanged, but only after the child's settings are
    // restored, the operation is reset and the end broadcast has reached the group's dialog. The
    // log was cleared beforehand, so only that one line counts.
    try {
        tree.g->Compress(kit::coForceNetFilesLocal + kit::coIncludeExcluded);
        ADD_FAILURE() << "no error";
    } catch (const kit::IECustomInstallFile& e) {
        EXPECT_EQ(e.Message(), "disk gone");
    }
    EXPECT_EQ(f->ArchiveSettings().ArchiveFile, before.ArchiveFile);
    EXPECT_EQ(f->ArchiveFileType(), before.ArchiveFileType);
    EXPECT_EQ(f->AddToArchive(), before.AddToArchive);
    // The child is still excluded afterwards, even though the options made it take part during the
    // pass.
    EXPECT_FALSE(f->Include());
    EXPECT_EQ(tree.g->Operation(), kit::ifsNone);
    EXPECT_EQ(tree.log, (TFileLog{"GD <- nmOperationDone from G"}));
}

TEST(KitFileContainer, ExcludedGroupCompressesNothing)
{
    TTree tree;
    tree.g->SetInclude(false);
    tree.g->OnBeforeProcess = [&](kit::TInstallContainer*) { tree.log.push_back("before"); };
    tree.g->OnAfterProcess = [&](kit::TInstallContainer*) { tree.log.push_back("after"); };
    TLoggingFile* f = tree.File("F", tree.g);
    f->onCompress = [&](TLoggingFile&) { tree.log.push_back("compress F"); };
    tree.g->Compress(kit::coForceNetFilesLocal);
    // An excluded group still raises OnBeforeProcess and the end broadcast, but compresses none of
    // its files and never raises OnAfterProcess.
    EXPECT_EQ(tree.log, (TFileLog{"before", "GD <- nmOperationDone from G"}));
}

// Without any location the group's net archive has no place: only a build
// that keeps net files local goes on.
TEST(KitFileContainer, CompressWithoutLocationNeedsLocalFiles)
{
    TTree tree;
    TLoggingFile* f = tree.File("F", tree.g);
    int compressed = 0;
    f->onCompress = [&](TLoggingFile&) { ++compressed; };
    // With no location anywhere and net files not kept local, Compress throws before any child is
    // compressed. With coForceNetFilesLocal, the same tree compresses its one file.
    EXPECT_THROW(tree.g->Compress(kit::coIncludeExcluded), kit::IEFileRel_NoNetLocation);
    EXPECT_EQ(compressed, 0);
    tree.g->Compress(kit::coForceNetFilesLocal);
    EXPECT_EQ(compressed, 1);
}

TEST(KitFileContainer, BothNetOptionsAreRefused)
{
    TTree tree;
    tree.g->OnBeforeProcess = [&](kit::TInstallContainer*) { tree.log.push_back("before"); };
    try {
        tree.g->Compress(kit::coForceNetFilesLocal | kit::coForceFilesNet);
        ADD_FAILURE() << "accepted";
    } catch (const kit::IEFileContainer& e) {
        EXPECT_EQ(e.Message(), "Cannot pass both coForceNetFilesLocal and coForceFilesNet to Compress");
    }
    // The conflicting options are refused before OnBeforeProcess fires.
    EXPECT_TRUE(tree.log.empty());
}

TEST(KitFileContainer, NetArchiveDirMirrorsTheServer)
{
    TTree tree;
    try {
        tree.g->GetNetArchiveDir();
        ADD_FAILURE() << "no location";
    } catch (const kit::IEFileRel_NoNetLocation& e) {
        EXPECT_EQ(e.Message(), "Could not find a net install location for G");
    }
    kit::TNetInstallLocation location(&tree.module);
    tree.g->SetNetLocation(&location);
    // The folder is the host followed by the directory. Characters a folder name cannot hold are
    // dropped ("host:8080" becomes "host8080", "a\b" becomes "ab"), "/" turns into "-", and an
    // empty or blank directory becomes "<protocol> Root directory".
    struct Case {
        kit::TInternetProtocol protocol;
        const char* host;
        const char* directory;
        const char* folder;
    } cases[] = {
        {kit::ipFTP, "ftp.example.com", "", "ftp.example.com\\FTP Root directory"},
        {kit::ipHTTP, "www.example.com", "  ", "www.example.com\\HTTP Root directory"},
        {kit::ipFTP, "ftp.example.com", "pub/setup", "ftp.example.com\\pub-setup"},
        {kit::ipHTTP, "host:8080", "a\\b", "host8080\\ab"},
    };
    for (const Case& c : cases) {
        location.LoginInformation().Protocol = c.protocol;
        location.LoginInformation().Hostname = c.host;
        location.LoginInformation().Directory = c.directory;
        EXPECT_EQ(tree.g->GetNetArchiveDir(), c.folder);
    }
    // A file without a location of its own uses its group's.
    TLoggingFile* f = tree.File("F", tree.g);
    // The pointer returned is the group's own location object.
    EXPECT_EQ(kit::FindNetLocation(f), &location);
}

// A net distribution: the build puts a net file into its group's net
// archive; the install finds that archive as the group's recorded download
// and takes the file's data and information from it.
TEST(KitFileContainer, NetFileTravelsInItsGroupsNetArchive)
{
    TRegistryScratch registry;
    TScratchFolder scratch;
    TTree tree;
    kit::TNetInstallLocation location(&tree.module);
    location.LoginInformation().Hostname = "www.example.com";
    kit::DefaultNetLocation = &location;
    // The driver's archive sits in the build folder, so the group's net archive is expected beside
    // it under the location's host folder.
    tree.d->SetArchiveFile(scratch.Text("build\\files.1"));
    tree.d->SetDestDir(scratch.Text("dest"));
    auto* f = kit::TCustomInstallFile::CreateInContainer<TLoggingFile>(
        &tree.module, scratch.Write("src\\net.txt", "from the server"), tree.g);
    f->SetNet(true);
    EXPECT_FALSE(tree.g->NeedsNetLocation());  // a traditional distribution needs none

    // The net archive's path matches what GetNetArchiveDir gives for an HTTP host with no
    // directory, and the group records it as its local archive.
    tree.d->Compress(32 + 4 + 2);
    const std::string netArchive = scratch.Text("build\\www.example.com\\HTTP Root directory\\G.1");
    ASSERT_TRUE(rtl::FileExists(netArchive));
    EXPECT_EQ(tree.g->LocalArchive(), netArchive);

    // Switching to a traditional net distribution makes the group need a location.
    tree.d->distributeType = kit::dtTraditionalNet;
    EXPECT_TRUE(tree.g->NeedsNetLocation());
    kit::InstanceKeyPath = "\\Software\\Lumora\\Instance";
    // On the install side, the group's recorded download is the value LocalFile under the instance
    // key plus the group name. Clearing LocalArchive and the file size makes Process find the
    // archive through that value alone.
    kit::RegWriteString(4, kit::InstanceKeyPath + "\\G", "LocalFile", netArchive);
    tree.g->SetLocalArchive("");
    f->SetFileSize(0);
    kit::DefaultNetLocation = nullptr;  // nothing may be downloaded
    tree.d->Process();

    // The content and the size, 15 bytes, both come back from the group's net archive, and the
    // group marks its archive information as read.
    EXPECT_EQ(ReadFile(scratch.Text("dest\\net.txt")), "from the server");
    EXPECT_EQ(f->FileSize(), 15);
    EXPECT_TRUE(tree.g->ArchiveInfoRead());
    // The global key path is cleared so that later tests start without it.
    kit::InstanceKeyPath.clear();
}

TEST(KitFileContainer, MissingSourceFilesLeaveTheGroup)
{
    TScratchFolder scratch;
    rtl::TDataModule module;
    kit::TInstallFileGroup group(&module);
    group.SetName("G");
    kit::TCustomInstallFile::CreateInContainer<TLoggingFile>(&module, scratch.Write("a.txt", "a"), &group);
    kit::TCustomInstallFile::CreateInContainer<TLoggingFile>(&module, scratch.Text("gone.txt"), &group);
    kit::TCustomInstallFile::CreateInContainer<TLoggingFile>(&module, scratch.Write("c.txt", "c"), &group);
    // Drops the child whose source no longer exists and keeps the others in their order. Lookup by
    // source path ignores case, so C.TXT finds c.txt, and a removed source is no longer found.
    group.RemoveMissingFiles();
    ASSERT_EQ(group.FileChildCount(), 2);
    EXPECT_EQ(group.FileChild(0)->FileName(), "a.txt");
    EXPECT_EQ(group.FileChild(1)->FileName(), "c.txt");
    EXPECT_EQ(group.FindFileBySource(scratch.Text("C.TXT")), group.FileChild(1));
    EXPECT_EQ(group.FindFileBySource(scratch.Text("gone.txt")), nullptr);
}

TEST(KitFileContainer, NewGroupIsUnnamed)
{
    rtl::TDataModule module;
    kit::TInstallFileGroup group(&module);
    // A new group has a default name, allows a change of folder and a choice, and registers as a
    // file container.
    EXPECT_EQ(group.GroupName(), "Unnamed File Group");
    EXPECT_TRUE(group.AllowChangeDir());
    EXPECT_TRUE(group.AllowChoice());
    EXPECT_EQ(group.RegisteredType(), kit::FileContainerKind);
}

}  // namespace
