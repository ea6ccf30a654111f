// The maker's windows in a test: the main window and the options dialog
// built as the program builds them, with every message box, file dialog and
// colour dialog scripted, and the ending of the program recorded instead.
#pragma once

#include <maker/MainForm.h>
#include <maker/SubForm.h>

#include <vcl/Dialogs.h>
#include <vcl/MessageDialog.h>

#include <gtest/gtest.h>

#include "testsupport/TestData.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace makertest {

// The main window with the program's ending recorded (the test process goes on).
class TTestMainForm : public maker::TMainForm {
public:
    using maker::TMainForm::TMainForm;
    int CloseRequests = 0;
    void CloseMainWindow() override { ++CloseRequests; }
};

// Answers file and colour dialogs from a script; records their settings.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    // The next file dialog chooses these files (none: it is cancelled).
    void ChooseFiles(std::vector<std::string> files) { files_.push_back(std::move(files)); }
    void CancelFileDialog() { files_.push_back({}); }
    void ChooseColor(std::optional<vcl::TColor> color) { colors_.push_back(color); }
    std::vector<vcl::TFileDialogRequest> FileRequests;

private:
    std::deque<std::vector<std::string>> files_;
    std::deque<std::optional<vcl::TColor>> colors_;
    vcl::TFileDialogHandler previousFiles_;
    vcl::TColorDialogHandler previousColors_;
};

using testsupport::DataPath;

// A fresh empty folder under C:\ for this test.
std::string FreshFolder(const std::string& name);
// The whole content of a file ("" when missing).
std::string ReadAll(const std::string& path);

class MakerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A title of this test's own, so tests never share a project folder.
    std::string UniqueTitle(const std::string& stem) const;
    // Removes the project folder of `title` with its files.
    void RemoveProject(const std::string& title) const;
    // The texts of the message boxes shown since the last Clear.
    std::vector<std::string> Shown() const { return dialogs.Texts(); }

    vcl::TMessageDialogScript dialogs;
    DialogScript fileDialogs;
    std::unique_ptr<TTestMainForm> form;
    std::unique_ptr<maker::TSubForm> options;
    std::vector<std::string> startupMessages;
};

}  // namespace makertest
