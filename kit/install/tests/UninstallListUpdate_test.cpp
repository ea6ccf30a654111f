// What an install run does with the lists an earlier installation of the
// product left: the earlier lists read back each item once, and the steps
// that settle what the run did not list again.
#include "kit/UninstallListUpdate.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "rtl/StrUtils.h"

namespace kit {

// How gtest shows a step.
std::ostream& operator<<(std::ostream& Out, const TListUpdateStep& S)
{
    const char* actions[] = {"list again", "remove file", "remove empty folder", "lower shared count"};
    return Out << actions[static_cast<int>(S.Action)] << " " << S.Path << " kind " << static_cast<int>(S.Kind)
               << " x" << S.Count << (S.ListIfItStays ? " (listed if it stays)" : "");
}

}  // namespace kit

namespace {

using kit::TListUpdateAction;
using kit::TListUpdateStep;
using kit::uninstall_layout::ListKind;

// Facts of a machine where the named paths exist (any case).
struct TMachine {
    std::set<std::string> Existing;
    std::set<std::string> Counted;
    kit::TListUpdateFacts Facts;
    TMachine()
    {
        Facts.Exists = [this](const std::string& Path) { return Existing.contains(rtl::LowerCase(Path)); };
        Facts.SharedCounted = [this](const std::string& Path) { return Counted.contains(rtl::LowerCase(Path)); };
        Facts.ShellFolders = {"C:\\Users\\ann\\Desktop", "C:\\ProgramData\\Start Menu\\Programs"};
    }
    void Have(std::initializer_list<const char*> Paths)
    {
        for (const char* p : Paths)
            Existing.insert(rtl::LowerCase(p));
    }
};

TEST(UninstallListUpdate, EarlierListsReadBackEachItemOnce)
{
    // Two installations of the same product, and a third list subkey.
    const std::vector<kit::uninstall_layout::ListSubkey> subkeys = {
        {"Files",
         {{"File1", "C:\\Lumora\\Lumora20.exe"},
          {"File2", "  C:\\Lumora\\Aurora.jpg "},
          {"File3", "c:\\lumora\\LUMORA20.EXE"},
          {"File4", ""},
          {"Entries", "4"}}},
        {"ActiveX", {{"File1", "C:\\Show\\viewer.ocx;0"}, {"File2", "C:\\Show\\viewer.ocx;0"}}},
        {"Folders", {{"Folder1", "C:\\Lumora\\Work\\"}, {"Folder2", "C:\\Lumora\\Work"}}},
        {"Other", {{"File1", "C:\\not\\listed.txt"}}},
    };
    EXPECT_EQ(kit::EarlierEntries(subkeys), (std::vector<kit::TEarlierEntry>{
                                                {ListKind::Server, "C:\\Show\\viewer.ocx", false, 2},
                                                {ListKind::File, "C:\\Lumora\\Lumora20.exe", false, 2},
                                                {ListKind::File, "C:\\Lumora\\Aurora.jpg", false, 1},
                                                {ListKind::Folder, "C:\\Lumora\\Work", false, 2},
                                            }));
}

// An update lists again what it installs again: nothing of that is touched,
// however often the earlier lists held it.
TEST(UninstallListUpdate, WhatTheRunListedAgainStays)
{
    TMachine machine;
    machine.Have({"C:\\Lumora\\Aurora.jpg", "C:\\Lumora\\Work"});
    machine.Facts.ListedNow = {"c:\\lumora\\aurora.jpg", "C:\\Lumora\\Work\\"};
    const std::vector<kit::TEarlierEntry> earlier = {{ListKind::File, "C:\\Lumora\\Aurora.jpg", false, 2},
                                                     {ListKind::Folder, "C:\\Lumora\\Work", false, 1}};
    EXPECT_EQ(kit::PlanListUpdate(earlier, machine.Facts), std::vector<TListUpdateStep>{});
}

// The earlier installation's programs, shortcuts, uninstaller and folders
// that the run moved elsewhere go; what is gone already is only no longer
// listed; shortcuts' folders go when empty, never the shell's own.
TEST(UninstallListUpdate, WhatTheRunNoLongerInstallsGoes)
{
    TMachine machine;
    machine.Have({"C:\\Lumora\\Lumora20.exe", "C:\\Lumora\\Corvane.exe", "C:\\Lumora\\Aurora.jpg",
                  "C:\\Users\\ann\\Start Menu\\Programs\\Lumora\\Lumora 20.LNK", "C:\\Users\\ann\\Desktop\\Lumora 20.LNK",
                  "C:\\Lumora\\Old", "C:\\Lumora"});
    machine.Facts.ListedNow = {"C:\\Program Files\\Lumora\\Lumora20.exe", "C:\\Lumora\\Aurora.jpg", "C:\\Lumora"};
    machine.Facts.UninstallerBefore = "C:\\Lumora\\Corvane.exe";
    machine.Facts.UninstallerNow = "C:\\Program Files\\Lumora\\Corvane.exe";
    const std::vector<kit::TEarlierEntry> earlier = {
        {ListKind::File, "C:\\Lumora\\Lumora20.exe", false, 1},
        {ListKind::File, "C:\\Lumora\\mpegdll.dll", false, 1},  // gone already
        {ListKind::File, "C:\\Lumora\\Aurora.jpg", false, 1},
        {ListKind::File, "C:\\Users\\ann\\Start Menu\\Programs\\Lumora\\Lumora 20.LNK", false, 1},
        {ListKind::File, "C:\\Users\\ann\\Desktop\\Lumora 20.LNK", false, 1},
        {ListKind::File, "relative.txt", false, 1},  // names nothing for sure: left alone
        {ListKind::Folder, "C:\\Lumora", false, 1},
        {ListKind::Folder, "C:\\Lumora\\Old", false, 1},
        {ListKind::Folder, "C:\\Lumora\\Gone", false, 1},
    };
    EXPECT_EQ(kit::PlanListUpdate(earlier, machine.Facts),
              (std::vector<TListUpdateStep>{
                  {TListUpdateAction::RemoveFile, ListKind::File, "C:\\Lumora\\Lumora20.exe"},
                  {TListUpdateAction::RemoveFile, ListKind::File,
                   "C:\\Users\\ann\\Start Menu\\Programs\\Lumora\\Lumora 20.LNK"},
                  {TListUpdateAction::RemoveFile, ListKind::File, "C:\\Users\\ann\\Desktop\\Lumora 20.LNK"},
                  {TListUpdateAction::RemoveFile, ListKind::File, "C:\\Lumora\\Corvane.exe"},
                  {TListUpdateAction::RemoveEmptyFolder, ListKind::Folder, "C:\\Users\\ann\\Start Menu\\Programs\\Lumora"},
                  {TListUpdateAction::RemoveEmptyFolder, ListKind::Folder, "C:\\Lumora\\Old", false, 1, true},
              }));
}

// Registrations and shared counts stay the uninstaller's to settle, and a
// file that is another product's uninstaller is that product's: listed
// again, as often as before. An item listed again whose count the earlier
// lists held twice loses the surplus count.
TEST(UninstallListUpdate, ServersSharedFilesAndOtherUninstallersAreListedAgain)
{
    TMachine machine;
    machine.Have({"C:\\Show\\viewer.ocx", "C:\\Common\\shared.dll", "C:\\Windows\\System32\\uninstall.exe",
                  "C:\\Common\\kept.dll", "C:\\Lumora\\Corvane.exe"});
    machine.Counted = {"c:\\common\\shared.dll", "c:\\common\\kept.dll"};
    machine.Facts.OtherUninstallers = {"C:\\Windows\\System32\\uninstall.exe", "C:\\Lumora\\Corvane.exe"};
    machine.Facts.UninstallerBefore = "C:\\Lumora\\Corvane.exe";
    machine.Facts.ListedNow = {"C:\\Common\\kept.dll"};
    const std::vector<kit::TEarlierEntry> earlier = {
        {ListKind::Server, "C:\\Show\\viewer.ocx", false, 1},
        {ListKind::File, "C:\\Common\\shared.dll", false, 2},
        {ListKind::File, "C:\\Windows\\System32\\uninstall.exe", false, 1},
        {ListKind::File, "C:\\Common\\kept.dll", false, 3},
    };
    EXPECT_EQ(kit::PlanListUpdate(earlier, machine.Facts),
              (std::vector<TListUpdateStep>{
                  {TListUpdateAction::ListAgain, ListKind::Server, "C:\\Show\\viewer.ocx", false, 1},
                  {TListUpdateAction::ListAgain, ListKind::File, "C:\\Common\\shared.dll", false, 2},
                  {TListUpdateAction::ListAgain, ListKind::File, "C:\\Windows\\System32\\uninstall.exe", false, 1},
                  {TListUpdateAction::LowerSharedCount, ListKind::File, "C:\\Common\\kept.dll", false, 2},
              }));
}

// Listed folders go deepest first, after the files; the shell's own folders
// and drive roots never.
TEST(UninstallListUpdate, FoldersGoDeepestFirstAndNeverTheShells)
{
    TMachine machine;
    machine.Have({"C:\\Data", "C:\\Data\\Work", "C:\\Data\\Result", "C:\\Users\\ann\\Desktop", "D:\\"});
    const std::vector<kit::TEarlierEntry> earlier = {
        {ListKind::Folder, "C:\\Data", false, 1},
        {ListKind::Folder, "C:\\Data\\Work", false, 1},
        {ListKind::Folder, "C:\\Users\\ann\\Desktop", false, 1},
        {ListKind::Folder, "D:\\", false, 1},
        {ListKind::Folder, "C:\\Data\\Result", false, 1},
    };
    std::vector<std::string> order;
    for (const TListUpdateStep& step : kit::PlanListUpdate(earlier, machine.Facts)) {
        EXPECT_EQ(step.Action, TListUpdateAction::RemoveEmptyFolder) << step;
        EXPECT_TRUE(step.ListIfItStays) << step;
        order.push_back(step.Path);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"C:\\Data\\Result", "C:\\Data\\Work", "C:\\Data"}));
}

}  // namespace
