/*
 * Checks how ExpandMetaPathWith replaces "%letter" variables in a path. Folder letters are
 * answered by a TMetaFolders source, %a and %c come from the given object and its container, and
 * %i comes from the global CurrentInstallForMetaPath lookup. FixedFolders answers fixed folders
 * and records the letters it is asked for, and Obj supplies a destination and an optional
 * container. The fixture saves the global lookup and restores it after each test, because the
 * tests replace it.
 */
#include "kit/MetaPath.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/cmp_TTranslator.h"
#include "kit/exceptions_Tarvel.h"

namespace {

class FixedFolders : public kit::TMetaFolders {
public:
    std::string asked;
    std::string Folder(char letter) override
    {
        // Each call appends its letter, so a test can see which letters were queried and in what
        // order.
        asked += letter;
        switch (letter) {
        case 'b':
            return "C:\\Menu\\Programs";
        case 'd':
            return "C:\\Desk\\";  // trailing backslash is dropped
        case 'f':
            return "C:\\PF\\Common";
        case 'm':
            return "C:\\Menu";
        case 'p':
            return "C:\\PF";
        case 's':
            return "C:\\Win\\System";
        case 'w':
            return "C:\\Win";
        }
        return "?";
    }
};

class Obj : public kit::TMetaPathObject {
public:
    Obj(std::string dest, const Obj* container) : dest_(std::move(dest)), container_(container) {}
    std::string GetDestPath() const override { return dest_; }
    const kit::TMetaPathObject* MetaPathContainer() const override { return container_; }

private:
    std::string dest_;
    const Obj* container_;
};

// The install object that Driver hands to CurrentInstallForMetaPath when a test expands %i.
const Obj kDriver("D:\\Install\\", nullptr);
const kit::TMetaPathObject* Driver() { return &kDriver; }

class KitMetaPath : public ::testing::Test {
protected:
    void TearDown() override { kit::CurrentInstallForMetaPath = saved_; }
    // Copied when the fixture is built, before a test body assigns the global; TearDown writes it
    // back.
    kit::TCurrentInstallLookup saved_ = kit::CurrentInstallForMetaPath;
};

// "%%" yields a literal '%' and letters ignore case. An unknown letter or a lone trailing '%'
// disappears. Trailing backslashes of objects and folders are dropped, so "E:\\Group\\" with
// "\\readme" gives "E:\\Group\\readme".
TEST_F(KitMetaPath, ExpansionTable)
{
    kit::CurrentInstallForMetaPath = &Driver;
    const Obj container("E:\\Group\\", nullptr);
    const Obj object("E:\\Group\\App", &container);
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%%p", "%p"},
        {"%p\\Name", "C:\\PF\\Name"},
        {"%P\\Name", "C:\\PF\\Name"},
        {"%x", ""},
        {"abc%", "abc"},
        {"%", ""},
        {"%%", "%"},
        {"%%%p", "%C:\\PF"},
        {"100%%", "100%"},
        {"%b|%d|%f|%m|%s|%w", "C:\\Menu\\Programs|C:\\Desk|C:\\PF\\Common|C:\\Menu|C:\\Win\\System|C:\\Win"},
        {"%B%D%F%M%S%W", "C:\\Menu\\ProgramsC:\\DeskC:\\PF\\CommonC:\\MenuC:\\Win\\SystemC:\\Win"},
        {"%a\\x.exe", "E:\\Group\\App\\x.exe"},
        {"%A", "E:\\Group\\App"},
        {"%c\\readme", "E:\\Group\\readme"},
        {"%i\\bin", "D:\\Install\\bin"},
        {"%%i", "%i"},
        {"%\\", ""},  // "%" and a non-letter both go
        {"plain text", "plain text"},
    };
    for (const auto& c : cases) {
        FixedFolders folders;
        EXPECT_EQ(kit::ExpandMetaPathWith(c.text, &object, folders), c.expected) << c.text;
    }
}

TEST_F(KitMetaPath, TextWithoutMetaVariablesNeedsNothing)
{
    kit::CurrentInstallForMetaPath = nullptr;
    FixedFolders folders;
    // There is no object and no install lookup here, yet texts without variables expand without
    // error and query no folder.
    EXPECT_EQ(kit::ExpandMetaPathWith("C:\\x\\y z", nullptr, folders), "C:\\x\\y z");
    EXPECT_EQ(kit::ExpandMetaPathWith("%%x", nullptr, folders), "%x");
    EXPECT_EQ(folders.asked, "");
}

TEST_F(KitMetaPath, FoldersAreAskedOnlyForTheLettersUsed)
{
    FixedFolders folders;
    kit::ExpandMetaPathWith("%w\\%s", nullptr, folders);
    EXPECT_EQ(folders.asked, "ws");
}

TEST_F(KitMetaPath, MissingObjectsRaiseTheirErrors)
{
    // The lookup answers null, so %i finds no install object.
    kit::CurrentInstallForMetaPath = [] { return static_cast<const kit::TMetaPathObject*>(nullptr); };
    const Obj orphan("E:\\Orphan", nullptr);
    const struct {
        const char* text;
        const Obj* object;
        bool installError;
        const char* message;
    } cases[] = {
        {"%a", nullptr, false, "Cannot expand the %a meta variable because the component is Nil"},
        {"%c", nullptr, false, "Cannot expand the %c meta variable because the component is Nil"},
        {"%C", &orphan, false, "Cannot expand the %c meta variable because the Container property is Nil"},
        {"x%i", &orphan, true, "Cannot expand the %i meta variable because there is no TInstall component"},
    };
    for (const auto& c : cases) {
        FixedFolders folders;
        try {
            kit::ExpandMetaPathWith(c.text, c.object, folders);
            ADD_FAILURE() << c.text << ": no exception";
        } catch (const kit::EAICannotExpandInstallDirMV& e) {
            EXPECT_TRUE(c.installError) << c.text;
            EXPECT_EQ(e.Message(), c.message);
        } catch (const kit::EAICannotExpandContainerDirMV& e) {
            EXPECT_FALSE(c.installError) << c.text;
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(KitMetaPath, ErrorMessagesAreTranslatedAndNotFormatted)
{
    kit::TTranslator translator(nullptr);
    // GLID 7 is the English text of the error, and the German table gives the same GLID its own
    // text.
    translator.lgEnglish().Strings().SetText("7;Cannot expand the %a meta variable because the component is Nil");
    translator.lgGerman().Strings().SetText("7;%a kann ohne Komponente nicht erweitert werden");
    translator.TranslateIntoLanguage = kit::trlGerman;
    FixedFolders folders;
    try {
        kit::ExpandMetaPathWith("%a", nullptr, folders);
        ADD_FAILURE();
    } catch (const kit::EAI& e) {
        // With German chosen, the message is the German entry verbatim, its "%a" left as written
        // rather than filled in.
        EXPECT_EQ(e.Message(), "%a kann ohne Komponente nicht erweitert werden");
    }
}

}  // namespace
