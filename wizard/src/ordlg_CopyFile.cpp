// The copy-progress window.
#include "wizard/ordlg_CopyFile.h"
#include "NewPanel.h"

#include <memory>

#include "wizard/DialogUnits.h"
#include "wizard/FormPictures.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

// The during-copy dialog manager is looked up once, at construction.
TCopyFileForm::TCopyFileForm(rtl::TComponent* Owner) : TBaseDuringCopyForm(Owner)
{
    DM = FindDialogManager(dmDuringCopyFiles);
}

namespace {

kit::TTranslateLabel* NewLabel(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, vcl::TAlign Align,
                               const char* Caption, int Glid)
{
    auto* label = new kit::TTranslateLabel(Owner);
    // An empty Name leaves the label unnamed, so any number of spacers can come from this helper.
    if (*Name)
        label->SetName(Name);
    label->SetParent(Parent);
    label->SetAlign(Align);
    label->SetCaption(Caption);
    label->GLID = Glid;
    return label;
}

// An empty label that only keeps a distance.
void NewSpacer(rtl::TComponent* Owner, vcl::TWinControl* Parent, vcl::TAlign Align, int Size)
{
    kit::TTranslateLabel* spacer = NewLabel(Owner, Parent, "", Align, "", 0);
    // Auto size is turned off so the given size holds: a top or bottom spacer takes it as its
    // height, a left or right one as its width.
    spacer->SetAutoSize(false);
    if (Align == vcl::alTop || Align == vcl::alBottom)
        spacer->SetHeight(Size);
    else
        spacer->SetWidth(Size);
}

}  // namespace

void TCopyFileForm::CreateComponents()
{
    TBaseDuringCopyForm::CreateComponents();
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons(0);
    SetCaption("Copying installation files");
    SetClientSize(466, 119);
    Font().SetName("Arial");
    Font().SetHeight(-11);
    Font().SetColor(vcl::clBlack);

    // Panel1 fills the form. The left column (Panel2) and the right column (Panel3) are made
    // before Panel4, so Panel4 takes the space left between them.
    Panel1 = NewPanel(this, this, "Panel1", vcl::alClient);

    Panel2 = NewPanel(this, Panel1, "Panel2", vcl::alLeft);
    Panel2->SetWidth(56);
    Panel2->SetBevelOuter(vcl::bvNone);
    Panel2->SetBorderWidth(10);
    UnZipImage = new vcl::TImage(this);
    UnZipImage->SetName("UnZipImage");
    UnZipImage->SetParent(Panel2);
    // Both pictures sit at the same place; the transfer picture is hidden and brought to the
    // front, so showing it covers the unzip picture.
    UnZipImage->SetBounds(10, 10, 36, 37);
    UnZipImage->SetAlign(vcl::alTop);
    DrawUnzipPicture(UnZipImage->Picture());
    TransferBitmap = new vcl::TImage(this);
    TransferBitmap->SetName("TransferBitmap");
    TransferBitmap->SetParent(Panel2);
    TransferBitmap->SetBounds(10, 10, 37, 36);
    TransferBitmap->SetVisible(false);
    TransferBitmap->BringToFront();
    DrawTransferPicture(TransferBitmap->Picture());

    Panel3 = NewPanel(this, Panel1, "Panel3", vcl::alRight);
    Panel3->SetWidth(97);
    Panel3->SetBevelOuter(vcl::bvNone);
    CancelBtn = new kit::TTranslateBitBtn(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(Panel3);
    CancelBtn->SetBounds(4, 24, 89, 25);
    CancelBtn->Cancel = true;
    CancelBtn->SetCaption("Cancel");
    CancelBtn->GLID = 6;
    DrawCancelGlyph(CancelBtn->Glyph());
    CancelBtn->NumGlyphs = 2;
    CancelBtn->TabStop = true;
    // Clicking Cancel calls CancelCopy.
    CancelBtn->OnClick = [this](rtl::TObject*) { CancelCopy(); };

    Panel4 = NewPanel(this, Panel1, "Panel4", vcl::alClient);
    Panel4->SetBevelOuter(vcl::bvNone);
    Panel4->SetBorderWidth(5);
    // The header, the spacers, the file-name box and the two progress rows all align to the top,
    // so they stack in the order they are made.
    lblCopyFileHeader = NewLabel(this, Panel4, "lblCopyFileHeader", vcl::alTop, "Processing", 14);
    NewSpacer(this, Panel4, vcl::alTop, 3);

    Panel5 = NewPanel(this, Panel4, "Panel5", vcl::alTop);
    Panel5->SetHeight(25);
    Panel5->SetBevelOuter(vcl::bvLowered);
    Panel5->SetBorderWidth(3);
    // The two 10-pixel spacers keep the file name off the box's left and right edges.
    NewSpacer(this, Panel5, vcl::alLeft, 10);
    NewSpacer(this, Panel5, vcl::alRight, 10);
    lblCopyingFile = NewLabel(this, Panel5, "lblCopyingFile", vcl::alClient, "---", 0);
    lblCopyingFile->SetShowAccelChar(false);  // a file name may hold an ampersand
    NewSpacer(this, Panel4, vcl::alTop, 3);

    // Each row is made in this order: the 176-pixel bar at the right, then a 10-pixel spacer left
    // of it, then a right-justified label filling the rest, so the label's text ends next to the
    // bar. The new label and bar are handed back through the reference parameters.
    auto progressRow = [this](const char* PanelName, const char* LabelName, const char* BarName, const char* Caption,
                              int Glid, kit::TTranslateLabel*& Label, vcl::TProgressBar*& Bar) {
        vcl::TPanel* row = NewPanel(this, Panel4, PanelName, vcl::alTop);
        row->SetHeight(32);
        row->SetBorderWidth(5);
        Bar = new vcl::TProgressBar(this);
        Bar->SetName(BarName);
        Bar->SetParent(row);
        Bar->SetWidth(176);
        Bar->SetAlign(vcl::alRight);
        // The range of 0 to 100 matches the percent values UpdateProgress sets.
        Bar->SetRange(0, 100);
        NewSpacer(this, row, vcl::alRight, 10);
        Label = NewLabel(this, row, LabelName, vcl::alClient, Caption, Glid);
        Label->SetAlignment(vcl::taRightJustify);
        return row;
    };
    Panel6 = progressRow("Panel6", "Label1", "ProgressBar1", "File progress", 15, Label1, ProgressBar1);
    Panel7 = progressRow("Panel7", "Label2", "ProgressBar2", "Total progress", 16, Label2, ProgressBar2);
}

void TCopyFileForm::UpdateProgress(kit::TFileStatusParameter* FileStatus, kit::TDownloadStatusParameter* DownloadStatus)
{
    // File status wins when both parameters are given: it hides the transfer picture and sets both
    // bars. Download status sets only the file bar, leaves the total bar where it was, and shows
    // the picture. When both are null, only the repaint happens.
    if (FileStatus) {
        TransferBitmap->Hide();
        ProgressBar2->SetPosition(FileStatus->TotalPercentDone);
        ProgressBar1->SetPosition(FileStatus->FilePercentDone);
        lblCopyingFile->SetCaption(FileStatus->FileName);
    } else if (DownloadStatus) {
        TransferBitmap->Show();
        ProgressBar1->SetPosition(DownloadStatus->PercentDone);
        lblCopyingFile->SetCaption(DownloadStatus->FileName);
    }
    // The form is repainted at once, rather than when the message loop next runs.
    Refresh();
}

namespace ordlg_CopyFile {

void Initialize(TDialogUnits& Units)
{
    // The registration object is kept alive by Units as this unit's default.
    Units.KeepDefault("ordlg_CopyFile", std::make_unique<TDCFRegistration>(RegisterDuringCopyForm(
                                            FormClassOf<TBaseDuringCopyForm, TCopyFileForm>(), nullptr)));
}

}  // namespace ordlg_CopyFile

}  // namespace wizard
