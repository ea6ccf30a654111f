// InputQuery answered from a second thread as a user would: typed text and
// OK or Enter give the text; Cancel and the close box keep the old value.
#include <vcl/Application.h>
#include <vcl/InputQuery.h>

#include "testsupport/Wait.h"
#include "testsupport/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

using namespace vcl;

namespace {

enum class TAnswer { OkButton, EnterKey, CancelButton, CloseBox };

// Finds the query, checks that it starts with `shown` selected in its edit,
// types `typed` and answers.
bool Answer(const std::wstring& shown, const std::wstring& typed, TAnswer answer)
{
    HWND query = testsupport::FindWindowWait(GetCurrentProcessId(), L"LumoraForm", L"Query title");
    if (!query)
        return false;
    HWND edit = testsupport::WaitForChild(query, L"Edit", shown);
    if (!edit)
        return false;
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    switch (answer) {
    case TAnswer::OkButton:
        PostMessageW(testsupport::FindChild(query, L"Button", L"OK"), BM_CLICK, 0, 0);
        break;
    case TAnswer::EnterKey:
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        break;
    case TAnswer::CancelButton:
        PostMessageW(testsupport::FindChild(query, L"Button", L"Cancel"), BM_CLICK, 0, 0);
        break;
    case TAnswer::CloseBox:
        PostMessageW(query, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
    return true;
}

}  // namespace

TEST(InputQuery, OkAndEnterGiveTheTypedTextCancelAndCloseKeepTheValue)
{
    Application->Initialize();
    struct Case {
        TAnswer answer;
        bool result;
        const char* value;
    };
    const Case cases[] = {
        {TAnswer::OkButton, true, "Neuer Ordner \xC3\xBC"},
        {TAnswer::EnterKey, true, "Neuer Ordner \xC3\xBC"},
        {TAnswer::CancelButton, false, "old"},
        {TAnswer::CloseBox, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        std::string value = "old";
        std::atomic<bool> answered{false};
        std::thread user([&] { answered = Answer(L"old", L"Neuer Ordner \u00FC", c.answer); });
        const bool result = InputQuery("Query title", "Name:", value);
        user.join();
        ASSERT_TRUE(answered);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(value, c.value);
    }
}
