#include "kit/cmp_TProgramManager.h"

#include "kit/TranslateText.h"
#include "kit/routines_Strings.h"

#include "rtl/AnsiText.h"

namespace kit {

namespace progman {

EAIPMError::EAIPMError()
    : EAI(TranslateText("The TProgramManager object was unable to communicate with Program Manager"))
{}

EAIPMCannotOpen::EAIPMCannotOpen()
    : EAIPMError(TranslateText("The TProgramManager object was unable to establish a link with Program Manager"))
{}

EAIPMCannotOpenGroup::EAIPMCannotOpenGroup(std::string_view Group)
    : EAIPMError(
          FormatTranslated("The TProgramManager object was unable to open the following program group: %s", {Group}))
{}

EAIPMCannotCreateGroup::EAIPMCannotCreateGroup(std::string_view Group)
    : EAIPMError(
          FormatTranslated("The TProgramManager object was unable to create the following program group: %s", {Group}))
{}

// The item's name is an argument of the template, so a "%" in it is shown as
// it is and never read as a directive.
EAIPMCannotAddItem::EAIPMCannotAddItem(std::string_view Group, std::string_view Item, std::string_view Command)
    : EAIPMError(FormatTranslated("The TProgramManager object was unable to add the following program item: %s to "
                                  "the following group: %s. The arguments passed to  Program Manager were: %s",
                                  {Item, Group, Command}))
{}

EAIPMCannotReplaceItem::EAIPMCannotReplaceItem(std::string_view Group, std::string_view Item)
    : EAIPMError(FormatTranslated(
          "The TProgramManager object was unable to replace the following program item: %s to the following group: %s",
          {Item, Group}))
{}

}  // namespace progman

namespace {

constexpr const char* Topic = "PROGMAN";

// Whether the name can stand unquoted (or between quotes) in a command
// without changing what the command says: no separator, no bracket, no quote,
// and no folder step of its own.
bool IsSafeName(std::string_view Name)
{
    return Name.find_first_of(",()[]\"") == std::string_view::npos && Name != "." && Name != "..";
}

// Whether the command fits the command buffer with its terminating zero, in
// the code page it is sent in.
bool Fits(const std::string& Command)
{
    return rtl::IsAnsiRepresentable(Command) && rtl::Utf8ToAnsi(Command).size() < TProgramManager::CommandBufferSize;
}

}  // namespace

TProgramManager::TProgramManager(rtl::TComponent* Owner) : rtl::TComponent(Owner) {}

TProgramManager::~TProgramManager()
{
    if (Linked)
        Conversation.CloseLink();
}

void TProgramManager::OpenLink()
{
    // A conversation that ended (a service that did not answer in time ends
    // it) is made again.
    if (Linked && Conversation.Linked())
        return;
    Conversation.SetConnectMode(ddeManual);
    Conversation.SetLink(service_, Topic);
    Linked = Conversation.OpenLink();
    if (!Linked)
        throw EAIPMCannotOpen();
}

bool TProgramManager::Send(const std::string& Command) { return Fits(Command) && Conversation.ExecuteMacro(Command); }

void TProgramManager::ReadGroup(std::string_view GroupName)
{
    OpenLink();
    Group.clear();
    GroupLines.Clear();
    if (const auto data = Conversation.RequestData(GroupName)) {
        GroupLines.SetText(*data);
        Group = std::string(GroupName);
    }
}

void TProgramManager::ReadAgain(const std::string& GroupName)
{
    ReadGroup(GroupName);
    // The service accepted the command, so the group exists even when it
    // gives no lines for it (some services never answer a group read): the
    // next items still go into it.
    if (Group.empty())
        Group = GroupName;
}

void TProgramManager::CreateGroup(std::string_view GroupName, bool Common)
{
    OpenLink();
    if (GroupName.empty())
        return;
    const std::string name(GroupName);
    if (!IsSafeName(name) || !Send("[CreateGroup(\"" + name + (Common ? "\",1)]" : "\")]")))
        throw EAIPMCannotCreateGroup(name);
    ReadAgain(name);
}

void TProgramManager::AddItem(std::string_view CommandLine, std::string_view ItemName, std::string_view IconPath,
                              int IconIndex, std::string_view DefaultDir, std::string_view HotKey)
{
    OpenLink();
    if (Group.empty())
        return;
    std::string command = "[AddItem(";
    command.append(CommandLine).append(",").append(ItemName).append(",").append(IconPath).append(",");
    command.append(std::to_string(IconIndex)).append(",").append(",,").append(DefaultDir).append(",");
    command.append(HotKey).append(")]");
    // A command that cannot be sent whole is refused before anything is sent.
    if (!IsSafeName(ItemName) || !Fits(command))
        throw EAIPMCannotAddItem(Group, ItemName, command);
    if (!IsSafeName(Group) || !Send("[ShowGroup(" + Group + ",8)]"))
        throw EAIPMCannotOpenGroup(Group);
    if (!Send(command))
        throw EAIPMCannotAddItem(Group, ItemName, command);
    ReadAgain(std::string(Group));
}

void TProgramManager::ReplaceItem(std::string_view ItemName)
{
    OpenLink();
    if (Group.empty())
        return;
    const std::string command = "[ReplaceItem(\"" + std::string(ItemName) + "\")]";
    if (!IsSafeName(ItemName) || !Fits(command))
        throw EAIPMCannotReplaceItem(Group, ItemName);
    if (!IsSafeName(Group) || !Send("[ShowGroup(" + Group + ",8)]"))
        throw EAIPMCannotOpenGroup(Group);
    if (!Send(command))
        throw EAIPMCannotReplaceItem(Group, ItemName);
    ReadAgain(std::string(Group));
}

int TProgramManager::ItemCount() const { return GroupLines.Count() < 2 ? 0 : GroupLines.Count() - 1; }

std::string TProgramManager::ItemField(int ItemIndex, int FieldNumber) const
{
    if (ItemIndex <= 0 || ItemIndex >= GroupLines.Count())
        return {};
    std::string field = Unquote(ListField(GroupLines[ItemIndex], FieldNumber, ','));
    if (FieldNumber == 1 || FieldNumber == 2)
        field = Unquote(field);
    return field;
}

int TProgramManager::FindItem(std::string_view ItemName) const
{
    for (int i = 1; i <= ItemCount(); ++i)
        if (ItemField(i, 1) == ItemName)
            return i;
    return -1;
}

std::string TProgramManager::Unquote(std::string_view Text)
{
    if (Text.size() > 1 && Text.front() == '"')
        Text.remove_prefix(1);
    if (!Text.empty() && Text.back() == '"')
        Text.remove_suffix(1);
    return std::string(Text);
}

TProgramManager& ProgramManager()
{
    static TProgramManager instance(nullptr);
    return instance;
}

}  // namespace kit
