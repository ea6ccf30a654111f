// Processing and the broadcast: what an install run does to each object and
// what the dialogs hear, read from one log.
#include <gtest/gtest.h>

#include <memory>

#include "InstallTestObjects.h"
#include "kit/exceptions_Tarvel.h"
#include "rtl/DataModule.h"

namespace {

using namespace kittest;

// Expected key in every "uninstall" log entry; its last part is the product name "Lumora", which
// the driver in the first test gives without any name being set and which the cases below set by
// default.
const std::string kUninstallKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumora";

// Replaces both process events with handlers that append "before X" and "after X" to the shared
// log, so these entries fall in one order with the dialogs' and the objects' own entries; the log
// is captured by reference and must outlive every call.
void LogEvents(TTestObject& object, TLog& log)
{
    object.OnBeforeProcess = [&log](kit::TInstallContainer* c) { log.push_back("before " + c->Name()); };
    object.OnAfterProcess = [&log](kit::TInstallContainer* c) { log.push_back("after " + c->Name()); };
}

// Puts the objects into Container one after the other.
template <class... T>
void Place(kit::TInstallContainer* Container, T*... Objects)
{
    (Objects->SetContainer(Container), ...);
}

// A whole script: the driver's Process runs every processable object once,
// in child order (groups, files, shortcut folders, shortcuts), never a
// dialog; each dialog hears only the object it sits in.
TEST(KitInstallProcess, DriverRunsTheTreeInChildOrder)
{
    TLog log;
    rtl::TDataModule module;
    TStandInDriver d(&module, "D", &log);
    auto* dd = new TRecordingDialog(&module, "DD", &log);
    auto* s = new TTestLink(&module, "S", &log);
    auto* l = new TTestLinkGroup(&module, "L", &log);
    auto* f3 = new TTestFile(&module, "F3", &log);
    auto* g = new TTestGroup(&module, "G", &log);
    auto* gd = new TRecordingDialog(&module, "GD", &log);
    auto* f1 = new TTestFile(&module, "F1", &log);
    auto* f2 = new TTestFile(&module, "F2", &log);
    // Children are placed as DD, S, L, F3, G, but the expected log runs G, F3, L, S, so processing
    // follows kind, not placement order; the dialog DD, although placed first, is never processed.
    Place(&d, dd, s, l, f3, g);
    Place(g, gd, f1, f2);
    // Every object gets the logging handlers, dialogs included, so the absence of "before DD" or
    // "before GD" in the log shows that dialogs are not processed at all.
    for (TTestObject* o : std::initializer_list<TTestObject*>{&d, dd, s, l, f3, g, gd, f1, f2})
        LogEvents(*o, log);

    d.Process();

    // A container installs before its children and writes its uninstall entry after theirs:
    // "install G", then F1 and F2 complete, then "uninstall G" and "after G". Dialog notifications
    // appear only for D and G, the objects that hold a dialog.
    const TLog expected = {
        "before D",
        "DD <- nmBeforeProcess from D",
        "DD <- nmProcessStart from D",
        "install D",
        "before G",
        "GD <- nmBeforeProcess from G",
        "GD <- nmProcessStart from G",
        "install G",
        "before F1",
        "install F1",
        "uninstall F1 " + kUninstallKey,
        "after F1",
        "before F2",
        "install F2",
        "uninstall F2 " + kUninstallKey,
        "after F2",
        "uninstall G " + kUninstallKey,
        "after G",
        "GD <- nmAfterProcess from G",
        "before F3",
        "install F3",
        "uninstall F3 " + kUninstallKey,
        "after F3",
        "before L",
        "install L",
        "uninstall L " + kUninstallKey,
        "after L",
        "before S",
        "install S",
        "uninstall S " + kUninstallKey,
        "after S",
        "uninstall D " + kUninstallKey,
        "after D",
        "DD <- nmAfterProcess from D",
    };
    EXPECT_EQ(log, expected);
    // Checks one processed object of each kind (driver, group, file, shortcut).
    for (const TTestObject* o : std::initializer_list<const TTestObject*>{&d, g, f1, s})
        EXPECT_TRUE(o->Processed()) << o->Name();
    // Dialogs hear the broadcasts but are never marked processed.
    EXPECT_FALSE(dd->Processed());
    EXPECT_FALSE(gd->Processed());
}

// Where the injected exception starts in each case; UserAbortInInstall throws EAIUserAbort, and
// the others raise rtl::Abort.
enum class TFault { None, AbortInBefore, AbortInInstall, AbortInAfter, AbortInDialog, UserAbortInInstall };

// One object F (with a recording dialog FD inside) processed by its
// container C, followed by a sibling N: what F does, and whether N still runs.
TEST(KitInstallProcess, ProcessStepsAndHowTheyEnd)
{
    using kit::itCompact, kit::itFull, kit::itAlways;
    // The complete sequence for F with its dialog FD inside it.
    const TLog full = {"before F",
                       "FD <- nmBeforeProcess from F",
                       "FD <- nmProcessStart from F",
                       "install F",
                       "uninstall F " + kUninstallKey,
                       "after F",
                       "FD <- nmAfterProcess from F"};
    // N holds no dialog, so its sequence has no notification entries.
    const TLog next = {"before N", "install N", "uninstall N " + kUninstallKey, "after N"};
    // Takes the first log by value and appends the second, so full and next stay unchanged for
    // later cases.
    auto join = [](TLog a, const TLog& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // With designated initializers, each case names only the fields that differ from these
    // defaults: included, type itAlways both set and selected, no fault, a driver present, product
    // "Lumora", F processed and nothing raised.
    const struct {
        const char* what;
        bool include = true;
        kit::TInstallTypeSet types{itAlways};
        kit::TInstallType selected = itAlways;
        TFault fault = TFault::None;
        bool driver = true;
        const char* productName = "Lumora";
        TLog expected;
        bool processed = true;
        const char* raises = nullptr;
    } cases[] = {
        {.what = "included", .expected = join(full, next)},
        {.what = "selected by its install type", .types = {itFull}, .selected = itFull, .expected = join(full, next)},
        {.what = "Include off: the event and the first code only",
         .include = false,
         .expected = join({"before F", "FD <- nmBeforeProcess from F"}, next),
         .processed = false},
        {.what = "excluded by install type: no work, no after-codes, no uninstall data",
         .types = {itFull},
         .selected = itCompact,
         .expected = join({"before F", "FD <- nmBeforeProcess from F", "FD <- nmProcessStart from F"}, next),
         .processed = false},
        {.what = "EAbort in OnBeforeProcess skips the object before any code",
         .fault = TFault::AbortInBefore,
         .expected = join({"before F"}, next),
         .processed = false},
        {.what = "EAbort in the object's work",
         .fault = TFault::AbortInInstall,
         .expected =
             join({"before F", "FD <- nmBeforeProcess from F", "FD <- nmProcessStart from F", "install F"}, next),
         .processed = false},
        {.what = "EAbort in OnAfterProcess: the work stays done",
         .fault = TFault::AbortInAfter,
         .expected = join({"before F", "FD <- nmBeforeProcess from F", "FD <- nmProcessStart from F", "install F",
                           "uninstall F " + kUninstallKey, "after F"},
                          next)},
        {.what = "EAbort raised by a dialog comes back to the sender",
         .fault = TFault::AbortInDialog,
         .expected = join({"before F", "FD <- nmBeforeProcess from F", "FD <- nmProcessStart from F"}, next),
         .processed = false},
        {.what = "a user abort ends the whole run",
         .fault = TFault::UserAbortInInstall,
         .expected = {"before F", "FD <- nmBeforeProcess from F", "FD <- nmProcessStart from F", "install F"},
         .processed = false,
         .raises = "Installation aborted by the user"},
        {.what = "without an install driver nothing is recorded for uninstall",
         .driver = false,
         .expected = {"before F", "FD <- nmBeforeProcess from F", "FD <- nmProcessStart from F", "install F", "after F",
                      "FD <- nmAfterProcess from F", "before N", "install N", "after N"}},
        {.what = "a blank product name names no uninstall key: nothing is written",
         .productName = " ",
         .expected = {"before F", "FD <- nmBeforeProcess from F", "FD <- nmProcessStart from F", "install F"},
         .raises = "The product name \" \" cannot name an uninstall key"},
        {.what = "a product name with a backslash names no uninstall key",
         .productName = "My\\Product",
         .expected = {"before F", "FD <- nmBeforeProcess from F", "FD <- nmProcessStart from F", "install F"},
         .raises = "The product name \"My\\Product\" cannot name an uninstall key"},
    };
    // Each case builds a fresh module, log and tree, so no entries or processed flags carry over
    // from one case to the next.
    for (const auto& c : cases) {
        TLog log;
        rtl::TDataModule module;
        std::unique_ptr<TStandInDriver> driver;
        if (c.driver) {
            // The driver gets no log and is never made a container here, yet the case without it
            // shows that its presence decides whether uninstall entries are written.
            driver = std::make_unique<TStandInDriver>(&module, "Install1");
            driver->productName = c.productName;
        }
        // C is built without the log, so its own install and uninstall steps leave no entries and
        // only F, FD and N appear in the expected logs.
        auto* container = new TTestGroup(&module, "C");
        auto* f = new TTestGroup(&module, "F", &log);
        auto* fd = new TRecordingDialog(&module, "FD", &log);
        auto* n = new TTestFile(&module, "N", &log);
        f->SetContainer(container);
        n->SetContainer(container);
        fd->SetContainer(f);
        LogEvents(*f, log);
        LogEvents(*n, log);
        f->SetInclude(c.include);
        f->SetInstallTypes(c.types);
        // The selected install type is set on C, not on F: with F's types {itFull} and itCompact
        // selected, F stops right after nmProcessStart.
        container->SetSelectedInstallType(c.selected);
        switch (c.fault) {
        case TFault::None:
            break;
        case TFault::AbortInBefore:
            // The handler logs before it aborts, so "before F" appears but FD hears nothing at
            // all.
            f->OnBeforeProcess = [&log](kit::TInstallContainer* o) {
                log.push_back("before " + o->Name());
                rtl::Abort();
            };
            break;
        case TFault::AbortInInstall:
            f->OnInstall = [] { rtl::Abort(); };
            break;
        case TFault::AbortInAfter:
            f->OnAfterProcess = [&log](kit::TInstallContainer* o) {
                log.push_back("after " + o->Name());
                rtl::Abort();
            };
            break;
        case TFault::AbortInDialog:
            // Aborts only on nmProcessStart, so nmBeforeProcess has already been logged; the abort
            // travels back through the broadcast to F, F is skipped, and N still runs.
            fd->OnNotify = [](kit::TNotificationCode code) {
                if (code == kit::nmProcessStart)
                    rtl::Abort();
            };
            break;
        case TFault::UserAbortInInstall:
            // Unlike rtl::Abort, this exception is not absorbed by the object: the run stops
            // before N and its message reaches the catch below.
            f->OnInstall = [] { throw kit::EAIUserAbort(); };
            break;
        }

        std::string raised;
        try {
            // The user abort and the product-name errors both arrive here as rtl::Exception, and
            // their messages are compared with the expected raises text.
            container->DoInstall();
        } catch (const rtl::Exception& e) {
            raised = e.Message();
        }
        EXPECT_EQ(log, c.expected) << c.what;
        // A null raises means no exception was expected, which compares as an empty string.
        EXPECT_EQ(raised, c.raises ? c.raises : "") << c.what;
        EXPECT_EQ(f->Processed(), c.processed) << c.what;
    }
}

// Only the object's own children of kind 9000 hear its broadcast: a file
// group, a file or a shortcut folder reaches no dialog of the script, the
// driver reaches all of them.
TEST(KitInstallProcess, BroadcastReachesOnlyTheSendersDialogs)
{
    TLog log;
    rtl::TDataModule module;
    TStandInDriver d(&module, "D", &log);
    auto* g = new TTestGroup(&module, "G", &log);
    auto* f = new TTestFile(&module, "F", &log);
    auto* l = new TTestLinkGroup(&module, "L", &log);
    auto* s = new TTestLink(&module, "S", &log);
    auto* d2 = new TRecordingDialog(&module, "Dlg2", &log);
    auto* d1 = new TRecordingDialog(&module, "Dlg1", &log);
    // The dialogs and the senders G, L and S sit directly in D, and F is then placed inside G, so
    // none of G, F, L or S has a dialog among its own children.
    Place(&d, d2, g, l, s, d1);
    f->SetContainer(g);

    // Four broadcasts from objects that hold no dialog of their own, so the log must stay empty.
    for (TTestObject* sender : std::initializer_list<TTestObject*>{g, f, l, s})
        sender->BroadcastMessage(sender, kit::nmWelcome, nullptr);
    EXPECT_EQ(log, TLog{});

    d.BroadcastMessage(&d, kit::nmWelcome, nullptr);
    // The driver reaches its dialogs in child order, Dlg2 before Dlg1.
    EXPECT_EQ(log, (TLog{"Dlg2 <- nmWelcome from D", "Dlg1 <- nmWelcome from D"}));

    // A dialog inside a group hears the group, and the driver no longer reaches it.
    log.clear();
    // Moving Dlg1 into G takes it out of D's children: D's broadcast now reaches only Dlg2, and
    // G's reaches only Dlg1.
    d1->SetContainer(g);
    d.BroadcastMessage(&d, kit::nmReboot, nullptr);
    g->BroadcastMessage(g, kit::nmReboot, nullptr);
    EXPECT_EQ(log, (TLog{"Dlg2 <- nmReboot from D", "Dlg1 <- nmReboot from G"}));
}

TEST(KitInstallProcess, StatusTextsArePushedAndPopped)
{
    TLog log;
    rtl::TDataModule module;
    TStandInDriver d(&module, "D", &log);
    auto* first = new TRecordingDialog(&module, "First", &log);
    auto* second = new TRecordingDialog(&module, "Second", &log);
    first->SetContainer(&d);
    second->SetContainer(&d);

    // ShowStatus sends nmPushStatus with its text to each dialog in turn, and HideStatus sends
    // nmPopStatus without any text.
    d.ShowStatus("Reading file information...");
    d.HideStatus();
    EXPECT_EQ(log, (TLog{"First <- nmPushStatus from D \"Reading file information...\"",
                         "Second <- nmPushStatus from D \"Reading file information...\"", "First <- nmPopStatus from D",
                         "Second <- nmPopStatus from D"}));

    // A receiver's exception reaches the caller; the dialogs after it hear nothing.
    log.clear();
    // First throws on every code, so the exception leaves ShowStatus before Second is reached, and
    // only First's entry is logged.
    first->OnNotify = [](kit::TNotificationCode) { throw kit::EAIUserAbort(); };
    EXPECT_THROW(d.ShowStatus("Transferring this installation to floppies. Please wait..."), kit::EAIUserAbort);
    EXPECT_EQ(log,
              (TLog{"First <- nmPushStatus from D \"Transferring this installation to floppies. Please wait...\""}));
}

}  // namespace
