// The Program Manager client against a DDE server of the test's own (the
// service of the real Program Manager is replaced by a name only this test
// program registers), and the reading of group lines.
#include "kit/cmp_TProgramManager.h"

#include "FakeProgramManager.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using progmantest::FakeProgramManager;
using Log = std::vector<std::string>;

// Group lines as the fake server hands them out: a header line for "Tools", then two item lines
// whose names differ only in case, which lets the tests show that FindItem keeps case. ItemCount
// counts the lines after the header: appending a third line gives 3 though the header still reads
// 2.
const std::string ToolsText = "\"Tools\",C:\\Groups\\Tools.grp,2,0,0,0,0,0\r\n"
                              "\"Item A\",\"C:\\Apps\\a.exe\",C:\\Apps,C:\\Apps\\a.exe,0,0,0,0\r\n"
                              "\"item a\",\"C:\\Apps\\b.exe\",C:\\Apps,C:\\Apps\\b.exe,0,0,0,0\r\n";

// The process id keeps each run's service name apart from other runs and from the real Program
// Manager's, and Kind keeps the tests' servers apart: in process 1234, ServiceName("PM") is
// "LUMORAPM1234".
std::string ServiceName(const char* Kind)
{
    return std::string("LUMORA") + Kind + std::to_string(GetCurrentProcessId());
}

// A client of the test's server, with a short wait for a slow server.
struct Client {
    explicit Client(const std::string& Service)
    {
        // The service is set before any command so the link goes to the test's server and not to
        // the default service.
        pm.SetService(Service);
        pm.SetCommandTimeout(3000);
    }
    kit::TProgramManager pm{nullptr};
};

TEST(ProgramManager, ReadsItemsFromTheGroupLines)
{
    kit::TProgramManager pm(nullptr);
    // The extra line has a name in doubled quotes, an empty second field and only three fields.
    pm.GroupLines.SetText(ToolsText + "\"\"Twice\"\",,x\r\n");
    EXPECT_EQ(pm.ItemCount(), 3);
    const struct {
        int index, field;
        const char* value;
    } fields[] = {
        {1, 1, "Item A"},   {1, 2, "C:\\Apps\\a.exe"},
        {1, 3, "C:\\Apps"}, {2, 1, "item a"},
        {3, 1, "Twice"},    {3, 2, ""},
        {3, 3, "x"},        {3, 8, ""},
        {0, 1, ""},         {4, 1, ""},
        {-1, 1, ""},
    };
    // Items and fields both count from 1; a field past a line's end, such as the 8th of the
    // three-field line, and any index outside 1..ItemCount give an empty text. The streamed pair
    // names the failing case.
    for (const auto& f : fields)
        EXPECT_EQ(pm.ItemField(f.index, f.field), f.value) << f.index << "," << f.field;
    // FindItem gives the index of the matching line, or -1 when none matches; the comparison keeps
    // case, so "ITEM A" matches neither item.
    EXPECT_EQ(pm.FindItem("Item A"), 1);
    EXPECT_EQ(pm.FindItem("item a"), 2);
    EXPECT_EQ(pm.FindItem("ITEM A"), -1);
    EXPECT_EQ(pm.FindItem("Twice"), 3);

    // A header alone holds no items, and a cleared list finds nothing, not even the empty name.
    pm.GroupLines.SetText("\"Tools\",C:\\Groups\\Tools.grp,0\r\n");
    EXPECT_EQ(pm.ItemCount(), 0);
    EXPECT_EQ(pm.ItemField(1, 1), "");
    pm.GroupLines.Clear();
    EXPECT_EQ(pm.ItemCount(), 0);
    EXPECT_EQ(pm.FindItem(""), -1);
}

TEST(ProgramManager, UnquoteRemovesOneQuoteAtEachEnd)
{
    // Each end loses at most one quote, independently of the other: three quotes leave one, a lone
    // quote leaves nothing, and quotes inside the text stay.
    const std::pair<const char*, const char*> cases[] = {
        {"\"a\"", "a"}, {"\"a", "a"}, {"a\"", "a"},     {"a", "a"},         {"", ""},
        {"\"", ""},     {"\"\"", ""}, {"\"\"\"", "\""}, {"\"a\"b", "a\"b"}, {"\"\"a\"\"", "\"a\""},
    };
    for (const auto& [text, unquoted] : cases)
        EXPECT_EQ(kit::TProgramManager::Unquote(text), unquoted) << text;
}

TEST(ProgramManager, ReplacesAnItemInPlaceWithTheCommandsProgramManagerExpects)
{
    // The fake logs each connect, execute, request and disconnect it sees, so the test can check
    // the exact command stream a client sends.
    FakeProgramManager server(ServiceName("PM"));
    server.SetGroupText("Tools", ToolsText);
    {
        Client client(ServiceName("PM"));
        auto& pm = client.pm;
        // CreateGroup sends its command and then requests the group's lines, which is how
        // ItemCount gives 2 right after it.
        pm.CreateGroup("Tools");
        EXPECT_EQ(pm.Group, "Tools");
        EXPECT_EQ(pm.ItemCount(), 2);
        ASSERT_EQ(pm.FindItem("Item A"), 1);
        // Each change to an item is preceded by ShowGroup on the current group and followed by a
        // new request for its lines, as the expected log shows.
        pm.ReplaceItem("Item A");
        // The name goes into the command without quotes, while the first and directory arguments
        // keep the quotes given here; the command puts two empty fields between the 0 and the
        // directory.
        pm.AddItem("\"C:\\Apps\\a.exe\" ", "Item A", "", 0, "\"C:\\Apps\"", "");
        EXPECT_TRUE(pm.Linked);
    }
    // The client's destruction at the end of the block ends the conversation, and the disconnect
    // reaches the server's log afterwards, so the test waits for all ten entries.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.Log().size() >= 10; }));
    EXPECT_EQ(server.Log(), (Log{
                                "connect",
                                "execute [CreateGroup(\"Tools\")]",
                                "request Tools",
                                "execute [ShowGroup(Tools,8)]",
                                "execute [ReplaceItem(\"Item A\")]",
                                "request Tools",
                                "execute [ShowGroup(Tools,8)]",
                                "execute [AddItem(\"C:\\Apps\\a.exe\" ,Item A,,0,,,\"C:\\Apps\",)]",
                                "request Tools",
                                "disconnect",
                            }));
}

TEST(ProgramManager, ARefusedCommandRaisesItsErrorNamingGroupAndItem)
{
    const std::string service = ServiceName("PMREF");
    // Each case makes the server refuse commands starting with the given text and checks the
    // exception's exact type and message. ShowGroup is reached through AddItem, since CreateGroup
    // alone sends none; the percent sign in "100% Tool" checks that the name reaches the message
    // unchanged, and the AddItem message also carries the full command.
    const struct {
        const char* refused;
        std::function<void(kit::TProgramManager&)> action;
        const std::type_info& type;
        const char* message;
    } cases[] = {
        {"[CreateGroup", [](auto& pm) { pm.CreateGroup("Tools"); }, typeid(kit::EAIPMCannotCreateGroup),
         "The TProgramManager object was unable to create the following program group: Tools"},
        {"[ShowGroup",
         [](auto& pm) {
             pm.CreateGroup("Tools");
             pm.AddItem("\"C:\\a.exe\" ", "Tool", "", 0, "\"C:\\\"", "");
         },
         typeid(kit::EAIPMCannotOpenGroup),
         "The TProgramManager object was unable to open the following program group: Tools"},
        {"[AddItem",
         [](auto& pm) {
             pm.CreateGroup("Tools");
             pm.AddItem("\"C:\\a.exe\" ", "100% Tool", "", 0, "\"C:\\\"", "");
         },
         typeid(kit::EAIPMCannotAddItem),
         "The TProgramManager object was unable to add the following program item: 100% Tool to the following "
         "group: Tools. The arguments passed to  Program Manager were: [AddItem(\"C:\\a.exe\" ,100% Tool,,0,,,"
         "\"C:\\\",)]"},
        {"[ReplaceItem",
         [](auto& pm) {
             pm.CreateGroup("Tools");
             pm.ReplaceItem("Item A");
         },
         typeid(kit::EAIPMCannotReplaceItem),
         "The TProgramManager object was unable to replace the following program item: Item A to the following "
         "group: Tools"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        // A new server and client per pass, both destroyed at its end, so the next case registers
        // the same service name afresh with an empty log.
        FakeProgramManager server(service);
        server.SetGroupText("Tools", ToolsText);
        server.Refuse(c.refused);
        Client client(service);
        try {
            c.action(client.pm);
            ADD_FAILURE() << "no error";
        } catch (const kit::EAIPMError& e) {
            // typeid compares the thrown object's exact type, so a base EAIPMError or a sibling
            // error fails the case even though the catch accepts it.
            EXPECT_TRUE(typeid(e) == c.type) << typeid(e).name();
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(ProgramManager, NamesThatWouldChangeACommandAreRefusedUnsent)
{
    const std::string service = ServiceName("PMNAME");
    FakeProgramManager server(service);
    server.SetGroupText("Tools", ToolsText);
    Client client(service);
    auto& pm = client.pm;
    // Commas, parentheses, brackets and quotes would split or end a command's arguments, and "."
    // and ".." are refused as well; each must be rejected before anything is sent.
    for (const char* name : {"Comma, Name", "A(B", "A)B", "[A", "A]", "Say \"Hi\"", ".", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(pm.CreateGroup(name), kit::EAIPMCannotCreateGroup);
        // Tools is made current again and the log cleared after it, so the empty log checked below
        // covers only the refused AddItem and ReplaceItem.
        pm.CreateGroup("Tools");
        server.ClearLog();
        EXPECT_THROW(pm.AddItem("\"C:\\a.exe\" ", name, "", 0, "\"C:\\\"", ""), kit::EAIPMCannotAddItem);
        EXPECT_THROW(pm.ReplaceItem(name), kit::EAIPMCannotReplaceItem);
        EXPECT_EQ(server.Log(), Log{});
    }
    // A name with bytes outside ASCII is refused the same way, still with nothing sent.
    EXPECT_THROW(pm.AddItem("\"C:\\a.exe\" ", "Omega \xCE\xA9", "", 0, "", ""), kit::EAIPMCannotAddItem);
    EXPECT_EQ(server.Log(), Log{});
}

TEST(ProgramManager, ACommandMustFitItsBufferOf256Bytes)
{
    const std::string service = ServiceName("PMLEN");
    FakeProgramManager server(service);
    server.SetGroupText("Tools", ToolsText);
    Client client(service);
    auto& pm = client.pm;
    pm.CreateGroup("Tools");
    // The AddItem command with an empty first argument and the name "I" is 20 bytes, so fits has
    // 256 - 1 - 20 = 235 bytes and the full command comes to 255, one less than the buffer.
    const std::size_t frame = std::string("[AddItem(,I,,0,,,,)]").size();
    const std::string fits(kit::TProgramManager::CommandBufferSize - 1 - frame, 'c');
    server.ClearLog();
    pm.AddItem(fits, "I", "", 0, "", "");
    const Log log = server.Log();
    // ShowGroup, the AddItem and the request after it; the AddItem entry carries the whole
    // 255-byte command.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].size(), std::string("execute ").size() + 255);

    server.ClearLog();
    // One byte more, or a ReplaceItem whose 250-byte name plus its 17 bytes of frame comes to 267,
    // is refused before sending.
    EXPECT_THROW(pm.AddItem(fits + "c", "I", "", 0, "", ""), kit::EAIPMCannotAddItem);
    EXPECT_THROW(pm.ReplaceItem(std::string(250, 'r')), kit::EAIPMCannotReplaceItem);
    EXPECT_EQ(server.Log(), Log{});
}

TEST(ProgramManager, AGroupWithoutLinesStillTakesItems)
{
    const std::string service = ServiceName("PMNODATA");
    FakeProgramManager server(service);
    Client client(service);
    auto& pm = client.pm;

    pm.AddItem("\"C:\\a.exe\" ", "Tool", "", 0, "", "");  // no group yet: nothing is sent
    // Without a group neither call throws, and only the connect reaches the log.
    pm.ReplaceItem("Tool");
    EXPECT_EQ(server.Log(), Log{"connect"});

    pm.CreateGroup("Tools");
    EXPECT_EQ(pm.Group, "Tools");
    // The request brought no lines, yet the group stays current because the server accepted
    // CreateGroup, and later items still go into it.
    EXPECT_EQ(pm.GroupLines.Count(), 0);
    pm.AddItem("\"C:\\a.exe\" ", "Tool", "", 0, "", "");
    // ReplaceItem is sent though no line lists "Tool", so the client does not consult the lines
    // before replacing.
    pm.ReplaceItem("Tool");
    pm.AddItem("\"C:\\b.exe\" ", "Tool", "", 0, "", "");
    EXPECT_EQ(pm.Group, "Tools");
    EXPECT_EQ(server.Log(),
              (Log{"connect", "execute [CreateGroup(\"Tools\")]", "request Tools", "execute [ShowGroup(Tools,8)]",
                   "execute [AddItem(\"C:\\a.exe\" ,Tool,,0,,,,)]", "request Tools", "execute [ShowGroup(Tools,8)]",
                   "execute [ReplaceItem(\"Tool\")]", "request Tools", "execute [ShowGroup(Tools,8)]",
                   "execute [AddItem(\"C:\\b.exe\" ,Tool,,0,,,,)]", "request Tools"}));

    // A plain read that gets no lines names no group.
    pm.ReadGroup("Other");
    EXPECT_EQ(pm.Group, "");
    EXPECT_EQ(pm.GroupLines.Count(), 0);
}

TEST(ProgramManager, AServerThatDoesNotAnswerInTimeRefusesTheCommandAndIsLinkedAnew)
{
    const std::string service = ServiceName("PMSLOW");
    FakeProgramManager server(service);
    server.SetGroupText("Tools", ToolsText);
    // The server holds back its answer to CreateGroup("Slow" far longer than the client's timeout
    // below, so the command fails and Group stays empty.
    server.Delay("[CreateGroup(\"Slow", 3000);
    Client client(service);
    client.pm.SetCommandTimeout(300);
    EXPECT_THROW(client.pm.CreateGroup("Slow"), kit::EAIPMCannotCreateGroup);
    EXPECT_EQ(client.pm.Group, "");
    // The late answer goes to the conversation that ended, not to the next
    // command.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.Log().size() >= 3; }));
    // By now the server has logged connect, the delayed command and the disconnect that followed
    // the timeout, so the next command needs a new link.
    client.pm.SetCommandTimeout(3000);
    // With ShowGroup refused, AddItem's error can only come from the answer to its own ShowGroup.
    server.Refuse("[ShowGroup");
    client.pm.CreateGroup("Tools");
    EXPECT_EQ(client.pm.Group, "Tools");
    EXPECT_THROW(client.pm.AddItem("\"C:\\a.exe\" ", "Tool", "", 0, "", ""), kit::EAIPMCannotOpenGroup);
    // The second connect is the link made anew after the timeout.
    EXPECT_EQ(server.Log(), (Log{"connect", "execute [CreateGroup(\"Slow\")]", "disconnect", "connect",
                                 "execute [CreateGroup(\"Tools\")]", "request Tools", "execute [ShowGroup(Tools,8)]"}));
}

TEST(ProgramManager, WithoutAServerNoLinkIsMade)
{
    kit::TProgramManager pm(nullptr);
    pm.SetService(ServiceName("PMNONE"));
    // A failed link leaves Linked false, and the second attempt tries to link again and fails with
    // the same error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            pm.CreateGroup("Tools");
            ADD_FAILURE() << "linked without a server";
        } catch (const kit::EAIPMCannotOpen& e) {
            EXPECT_EQ(e.Message(), "The TProgramManager object was unable to establish a link with Program Manager");
        }
        EXPECT_FALSE(pm.Linked);
    }
    // A default-constructed error carries the general message.
    EXPECT_EQ(kit::EAIPMError().Message(), "The TProgramManager object was unable to communicate with Program Manager");
}

TEST(ProgramManager, OneLinkServesEveryOperationOfTheProcessWideClient)
{
    // ProgramManager() hands out one object for the whole process, starting on the "PROGMAN"
    // service and unlinked, so this test expects no earlier use of it in the process.
    kit::TProgramManager& pm = kit::ProgramManager();
    EXPECT_EQ(&pm, &kit::ProgramManager());
    EXPECT_EQ(pm.Service(), "PROGMAN");
    EXPECT_FALSE(pm.Linked);

    const std::string service = ServiceName("PMONE");
    FakeProgramManager server(service);
    server.SetGroupText("Tools", ToolsText);
    pm.SetService(service);
    // Both CreateGroups and the ReadGroup share a single connect, and ReadGroup sends only a
    // request.
    pm.CreateGroup("Tools");
    pm.CreateGroup("Tools");
    pm.ReadGroup("Tools");
    EXPECT_EQ(server.Log(), (Log{"connect", "execute [CreateGroup(\"Tools\")]", "request Tools",
                                 "execute [CreateGroup(\"Tools\")]", "request Tools", "request Tools"}));
}

}  // namespace
