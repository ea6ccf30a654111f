/*
 * Gives the maker's tests scripted dialogs and fresh windows. DialogScript swaps in its own file
 * and colour dialog handlers when built, answers each request from the front of a queue, and puts
 * the earlier handlers back when destroyed. MakerTest builds the main window and its options
 * dialog for each test and joins them. It keeps the message boxes shown while they start up apart,
 * and clears the record so each test sees only its own.
 */
#include "MakerFixture.h"

#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace makertest {

DialogScript::DialogScript()
{
    previousFiles_ = vcl::SetFileDialogHandler(
        [this](const vcl::TFileDialogRequest& request) -> std::optional<vcl::TFileDialogResult> {
            // Every request is recorded, cancelled ones too, so a test can check the dialog's
            // settings.
            FileRequests.push_back(request);
            // An empty entry from CancelFileDialog cancels and is used up; an empty queue cancels
            // every later dialog.
            if (files_.empty() || files_.front().empty()) {
                if (!files_.empty())
                    files_.pop_front();
                return std::nullopt;
            }
            vcl::TFileDialogResult result;
            result.Files = files_.front();
            files_.pop_front();
            return result;
        });
    // A queued nullopt cancels just as an empty queue does.
    previousColors_ = vcl::SetColorDialogHandler([this](const vcl::TColorDialogRequest&) -> std::optional<vcl::TColor> {
        if (colors_.empty())
            return std::nullopt;
        auto color = colors_.front();
        colors_.pop_front();
        return color;
    });
}

DialogScript::~DialogScript()
{
    // The handlers capture `this`, so they must be replaced before the object goes.
    vcl::SetFileDialogHandler(previousFiles_);
    vcl::SetColorDialogHandler(previousColors_);
}

std::string FreshFolder(const std::string& name)
{
    const std::string folder = "C:\\makertest\\" + name;
    std::error_code ec;
    // Errors are ignored, so a folder that is missing or locked fails nothing here.
    std::filesystem::remove_all(rtl::Utf8Path(folder), ec);
    std::filesystem::create_directories(rtl::Utf8Path(folder), ec);
    return folder;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(rtl::Utf8Path(path), std::ios::binary);
    std::ostringstream out;
    // For a missing file the stream never opens and nothing is copied, so the result is "".
    out << in.rdbuf();
    return out.str();
}

void MakerTest::SetUp()
{
    form.reset(vcl::MakeForm<TTestMainForm>(nullptr));
    options.reset(vcl::MakeForm<maker::TSubForm>(nullptr));
    form->SetOptionsForm(options.get());
    // Boxes shown while the forms start are kept here, so Shown() starts empty for the test
    // itself.
    startupMessages = dialogs.Texts();
    dialogs.Clear();
}

void MakerTest::TearDown()
{
    options.reset();
    form.reset();
}

std::string MakerTest::UniqueTitle(const std::string& stem) const
{
    // The test's own name is appended: the stem "Show" in a test named "Saves" gives "Show Saves".
    return stem + " " + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

void MakerTest::RemoveProject(const std::string& title) const
{
    std::error_code ec;
    std::filesystem::remove_all(rtl::Utf8Path(maker::ProjectFolder(title)), ec);
}

}  // namespace makertest
