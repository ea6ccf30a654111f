// TCopyFileForm: the copy-progress window, modeless, shown while a compress,
// copy or install pass works. Windows build.
//
// It shows the file being processed, a bar for that file and one for the
// whole pass, and a Cancel button (also the Esc key) that asks the install
// whether to stop. A dialog manager of kind dmDuringCopyFiles opens it at a
// pass's first status, updates it with each status and frees it when the
// pass ends; it is placed by its TCopyFileDlg.
#pragma once

#include <vcl/ComCtrls.h>
#include <vcl/ExtCtrls.h>
#include <vcl/StdCtrls.h>

#include "kit/cmp_TTranslateControls.h"
#include "wizard/BaseInstallForms.h"

namespace wizard {

class TDialogUnits;

class TCopyFileForm : public TBaseDuringCopyForm {
public:
    // DM := FindDialogManager(dmDuringCopyFiles).
    explicit TCopyFileForm(rtl::TComponent* Owner);

    vcl::TPanel* Panel1 = nullptr;
    vcl::TPanel* Panel2 = nullptr;
    vcl::TImage* UnZipImage = nullptr;
    vcl::TImage* TransferBitmap = nullptr;  // shown during a download
    vcl::TPanel* Panel3 = nullptr;
    kit::TTranslateBitBtn* CancelBtn = nullptr;
    vcl::TPanel* Panel4 = nullptr;
    kit::TTranslateLabel* lblCopyFileHeader = nullptr;
    vcl::TPanel* Panel5 = nullptr;
    kit::TTranslateLabel* lblCopyingFile = nullptr;  // the file's name
    vcl::TPanel* Panel6 = nullptr;
    kit::TTranslateLabel* Label1 = nullptr;
    vcl::TProgressBar* ProgressBar1 = nullptr;  // the current file
    vcl::TPanel* Panel7 = nullptr;
    kit::TTranslateLabel* Label2 = nullptr;
    vcl::TProgressBar* ProgressBar2 = nullptr;  // the whole pass

    // A file status sets both bars and the name and hides the transfer
    // picture; a download status sets the file bar and the name and shows
    // it. The window repaints at once: the pass lets messages through only
    // between blocks.
    void UpdateProgress(kit::TFileStatusParameter* FileStatus, kit::TDownloadStatusParameter* DownloadStatus) override;

protected:
    void CreateComponents() override;
};

namespace ordlg_CopyFile {
// Registers TCopyFileForm as a default copy-progress form and keeps the entry.
void Initialize(TDialogUnits& Units);
}  // namespace ordlg_CopyFile

}  // namespace wizard
