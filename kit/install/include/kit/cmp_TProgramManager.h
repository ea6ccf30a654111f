// The kit's client of the shell's Program Manager: one DDE conversation with
// the service and topic "PROGMAN", the lines the service returns for a
// program group, and the four commands that create or show a group and add
// or replace a program item.
//
//   progman::EAI and EAIPMError ...   the Program Manager errors (this EAI is
//                                     not kit::EAI)
//   TProgramManager                   the client
//   ProgramManager                    the process-wide client
//
// Commands are sent synchronously and wait at most CommandTimeout() for the
// service's answer, so a refused or unanswered command raises its error. A
// group or item name holding one of , ( ) [ ] " or equal to "." or ".." would
// change the command's meaning and is refused, as is a command of 256 bytes
// or more (in Windows-1252) or text that code page cannot hold.
//
// Windows only; used on the program's user-interface thread.
#pragma once

#include "kit/DdeClientConv.h"

#include "rtl/Component.h"
#include "rtl/Exception.h"
#include "rtl/StringList.h"

#include <string>
#include <string_view>

namespace kit {

namespace progman {

// Base of the Program Manager errors; never raised itself.
class EAI : public rtl::Exception {
    using rtl::Exception::Exception;
};

// Every message passes through TranslateText before it is formatted.
class EAIPMError : public EAI {
public:
    EAIPMError();

protected:
    explicit EAIPMError(std::string TranslatedMessage) : EAI(std::move(TranslatedMessage)) {}
};

class EAIPMCannotOpen : public EAIPMError {
public:
    EAIPMCannotOpen();
};

class EAIPMCannotOpenGroup : public EAIPMError {
public:
    explicit EAIPMCannotOpenGroup(std::string_view Group);
};

class EAIPMCannotCreateGroup : public EAIPMError {
public:
    explicit EAIPMCannotCreateGroup(std::string_view Group);
};

class EAIPMCannotAddItem : public EAIPMError {
public:
    EAIPMCannotAddItem(std::string_view Group, std::string_view Item, std::string_view Command);
};

class EAIPMCannotReplaceItem : public EAIPMError {
public:
    EAIPMCannotReplaceItem(std::string_view Group, std::string_view Item);
};

}  // namespace progman

using progman::EAIPMCannotAddItem;
using progman::EAIPMCannotCreateGroup;
using progman::EAIPMCannotOpen;
using progman::EAIPMCannotOpenGroup;
using progman::EAIPMCannotReplaceItem;
using progman::EAIPMError;

class TProgramManager : public rtl::TComponent {
public:
    static constexpr const char* DefaultService = "PROGMAN";
    static constexpr std::size_t CommandBufferSize = 256;

    explicit TProgramManager(rtl::TComponent* Owner);
    ~TProgramManager() override;

    // The service the link is made with; "PROGMAN" unless a test names a
    // server of its own. Takes effect at the next link.
    const std::string& Service() const noexcept { return service_; }
    void SetService(std::string_view Service) { service_ = std::string(Service); }
    // How long a command or group read waits for the service, in ms.
    DWORD CommandTimeout() const noexcept { return Conversation.Timeout(); }
    void SetCommandTimeout(DWORD Milliseconds) noexcept { Conversation.SetTimeout(Milliseconds); }

    // Opens the link when it is not open (EAIPMCannotOpen when the service
    // refuses); once open it stays open until this object is destroyed,
    // unless the service leaves a command or read unanswered past
    // CommandTimeout(): that ends the conversation, and the next operation
    // links again.
    virtual void OpenLink();

    // Reads the group's lines. When the service gives none, Group and
    // GroupLines are left empty.
    void ReadGroup(std::string_view GroupName);
    // Creates the group (nothing for an empty name) and reads it. When the
    // service accepts the group but gives no lines for it, Group still names
    // it (with no lines), so items can be added. Common: a group all users
    // of the machine see (the service's common-group flag 1), rather than
    // the running user's.
    void CreateGroup(std::string_view GroupName, bool Common = false);
    // Shows Group and adds the item to it, then reads the group again (kept,
    // as after CreateGroup, when no lines come). Nothing when no group has
    // been read or created.
    void AddItem(std::string_view CommandLine, std::string_view ItemName, std::string_view IconPath, int IconIndex,
                 std::string_view DefaultDir, std::string_view HotKey);
    // Shows Group and has the service delete the item, the next added item
    // taking its place; then reads the group again (kept when no lines come).
    // Nothing when no group has been read or created.
    void ReplaceItem(std::string_view ItemName);

    // The items of GroupLines (line 0 describes the group).
    int ItemCount() const;
    // Field 1 to 8 of the item's line, unquoted; empty for index 0 or an index
    // behind the last line. Field 1 is the item's name.
    std::string ItemField(int ItemIndex, int FieldNumber) const;
    // The first item, from 1, whose name equals ItemName exactly; -1 if none.
    int FindItem(std::string_view ItemName) const;
    // Text without a leading double quote (when longer than one character)
    // and then without a trailing one.
    static std::string Unquote(std::string_view Text);

    bool Linked = false;
    TDdeClientConv Conversation;
    std::string Group;
    rtl::TStringList GroupLines;

private:
    // ReadGroup after an accepted command: when the service gives no lines,
    // Group still names the group (with no lines).
    void ReadAgain(const std::string& GroupName);
    // True when the service accepted the command in time. A command the
    // buffer cannot hold, or that Windows-1252 cannot write, is not sent.
    bool Send(const std::string& Command);

    std::string service_ = DefaultService;
};

// The process-wide client, made on first use and freed at the end of the
// program.
TProgramManager& ProgramManager();

}  // namespace kit
