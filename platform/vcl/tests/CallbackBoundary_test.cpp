// The callback boundary: an exception thrown in any kind of callback of the
// layer (window procedure, timer, thread entry, enumeration procedure, the
// media player's notification) reaches the application's handler on the
// application's thread, and nothing crosses into the system.
#include <vcl/Application.h>
#include <vcl/Forms.h>
#include <vcl/MPlayer.h>
#include <vcl/Thread.h>
#include <vcl/Timer.h>
#include <vcl/WindowEnum.h>

#include <rtl/CallbackGuard.h>

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vcl;

namespace {

struct Reported {
    rtl::TObject* sender = nullptr;
    std::string message;
    std::thread::id thread;
};

// Records what reaches Application->OnException.
class CallbackBoundaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->Initialize();
        Application->OnException = [this](rtl::TObject* sender, const std::exception& e) {
            reported.push_back({sender, e.what(), std::this_thread::get_id()});
        };
    }
    void TearDown() override { Application->OnException.Clear(); }

    // Runs the application's loop until something was reported.
    bool PumpUntilReported()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (reported.empty() && std::chrono::steady_clock::now() < end) {
            Application->ProcessMessages();
            Sleep(5);
        }
        return !reported.empty();
    }

    std::vector<Reported> reported;
    rtl::TComponent owner{nullptr};  // owns what a case creates
};

// One kind of callback: makes its callback throw "<name> failed" and returns
// the sender the handler should see.
struct CallbackCase {
    const char* name;
    std::function<rtl::TObject*(rtl::TComponent& owner)> provoke;
};

rtl::Exception Failure(const char* name) { return rtl::Exception("%s failed", {name}); }

const CallbackCase kCases[] = {
    {"window procedure",
     [](rtl::TComponent& owner) -> rtl::TObject* {
         auto* form = MakeForm<TForm>(&owner);
         form->SetMessageHandler(WM_APP + 1, [](TMessage&) { throw Failure("window procedure"); });
         EXPECT_EQ(SendMessageW(form->Handle(), WM_APP + 1, 0, 0), 0);
         return form;
     }},
    {"timer",
     [](rtl::TComponent& owner) -> rtl::TObject* {
         auto* timer = new TTimer(&owner);
         timer->SetInterval(10);
         timer->OnTimer = [timer](rtl::TObject*) {
             timer->SetEnabled(false);
             throw Failure("timer");
         };
         return timer;
     }},
    {"thread entry",
     [](rtl::TComponent&) -> rtl::TObject* {
         // A worker's entry, as the layer's and the renderer's threads run theirs.
         std::thread worker([] { rtl::GuardCallback(nullptr, [] { throw Failure("thread entry"); }); });
         worker.join();
         return Application;  // reported from the application's loop, for the application
     }},
    {"enumeration procedure",
     [](rtl::TComponent& owner) -> rtl::TObject* {
         auto* form = MakeForm<TForm>(&owner);
         form->Handle();  // one top-level window of this thread at least
         int visited = 0;
         ForEachThreadWindow(
             GetCurrentThreadId(),
             [&](HWND) -> bool {
                 ++visited;
                 throw Failure("enumeration procedure");
             },
             form);
         EXPECT_EQ(visited, 1);  // the walk stopped at the error
         return form;
     }},
    {"media player notification",
     [](rtl::TComponent& owner) -> rtl::TObject* {
         auto* player = new TMediaPlayer(&owner);
         player->OnNotify = [](rtl::TObject*) { throw Failure("media player notification"); };
         HWND notify = FindWindowExW(HWND_MESSAGE, nullptr, L"LumoraMediaPlayerNotify", nullptr);
         EXPECT_NE(notify, nullptr);
         SendMessageW(notify, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0);
         return player;
     }},
};

TEST_F(CallbackBoundaryTest, AnErrorInEachKindOfCallbackReachesTheApplicationOnItsThread)
{
    for (const CallbackCase& c : kCases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        rtl::TObject* sender = c.provoke(owner);
        ASSERT_TRUE(PumpUntilReported());
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].message, std::string(c.name) + " failed");
        EXPECT_EQ(reported[0].sender, sender);
        EXPECT_EQ(reported[0].thread, std::this_thread::get_id());
        owner.DestroyComponents();
    }
}

TEST_F(CallbackBoundaryTest, AnErrorInExecuteStaysWithTheThreadForItsOwner)
{
    class TFailingThread : public TThread {
    protected:
        void Execute() override { throw rtl::Exception("no frames"); }
    } worker;
    worker.Start();
    worker.WaitFor();
    Application->ProcessMessages();
    EXPECT_EQ(worker.FatalMessage(), "no frames");
    EXPECT_TRUE(reported.empty());
}

TEST_F(CallbackBoundaryTest, WithoutAHandlerAWindowProcedureDropsTheErrorAndAnswersZero)
{
    std::unique_ptr<TForm> form(MakeForm<TForm>(nullptr));
    form->SetMessageHandler(WM_APP + 2, [](TMessage& m) {
        m.Result = 5;
        throw Failure("unreported");
    });
    const rtl::TCallbackExceptionHandler application = rtl::SetCallbackExceptionHandler(nullptr);
    ASSERT_NE(application, nullptr);  // the application installed its handler at start
    const LRESULT result = SendMessageW(form->Handle(), WM_APP + 2, 0, 0);
    rtl::SetCallbackExceptionHandler(application);
    EXPECT_EQ(result, 0);
    Application->ProcessMessages();
    EXPECT_TRUE(reported.empty());
}

}  // namespace
