// The about box and the splash window.
#include <maker/AboutForm.h>

#include <maker/MainForm.h>
#include <maker/MakerResources.h>

#include <vcl/Application.h>
#include <vcl/Jpeg.h>

#include <memory>

namespace maker {

namespace {

// The about box's banner: the product name on a blue band.
std::unique_ptr<vcl::TBitmap> MakeBanner()
{
    auto banner = std::make_unique<vcl::TBitmap>(342, 56, vcl::pf24bit);
    vcl::TCanvas& c = banner->Canvas();
    for (int y = 0; y < 56; ++y) {
        c.Brush().SetColor(vcl::RGBToColor(static_cast<std::uint8_t>(20 + y), static_cast<std::uint8_t>(40 + y * 2),
                                           static_cast<std::uint8_t>(120 + y * 2)));
        c.FillRect(vcl::Rect(0, y, 342, y + 1));
    }
    c.Font().SetName("Tahoma");
    c.Font().SetSize(20);
    c.Font().SetStyle(vcl::TFontStyles{vcl::fsBold});
    c.Font().SetColor(vcl::clWhite);
    c.Brush().SetStyle(vcl::bsClear);
    vcl::TRect r = vcl::Rect(0, 0, 342, 56);
    c.DrawText(r, "Lumora 2.0", DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return banner;
}

}  // namespace

void TAboutForm::CreateComponents()
{
    vcl::TForm::CreateComponents();
    SetName("AboutForm");
    SetCaption("  About Lumora 2.0");
    SetBorderStyle(vcl::bsSingle);
    SetBorderIcons(vcl::biSystemMenu);
    SetClientSize(363, 251);
    Position = vcl::poScreenCenter;

    AboutBevel = new vcl::TBevel(this);
    AboutBevel->SetName("AboutBevel");
    AboutBevel->SetParent(this);
    AboutBevel->SetBounds(7, 6, 346, 60);
    AboutImage = new vcl::TImage(this);
    AboutImage->SetName("AboutImage");
    AboutImage->SetParent(this);
    AboutImage->SetBounds(9, 8, 342, 56);
    AboutImage->SetStretch(true);
    AboutImage->SetCenter(true);
    AboutImage->Picture().SetGraphic(MakeBanner());
    Label4 = new vcl::TLabel(this);
    Label4->SetName("Label4");
    Label4->SetParent(this);
    Label4->SetBounds(83, 76, 0, 0);
    Label4->SetCaption("The World's #1 Screensaver Creator");
    Label1 = new vcl::TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetBounds(10, 101, 0, 0);
    Label1->SetCaption(kMakerVersionCaption);
    btnExit = new vcl::TButton(this);
    btnExit->SetName("btnExit");
    btnExit->SetParent(this);
    btnExit->SetBounds(145, 219, 75, 25);
    btnExit->SetCaption("&Exit");
    btnExit->TabStop = true;
    btnExit->OnClick = [this](rtl::TObject* s) { btnExitClick(s); };
    OnClose = [this](rtl::TObject* s, vcl::TCloseAction& a) { FormClose(s, a); };
}

void TAboutForm::FormClose(rtl::TObject*, vcl::TCloseAction& action) { action = vcl::caFree; }

void TAboutForm::btnExitClick(rtl::TObject*) { Close(); }

void TAboutForm::AboutBtnClick(rtl::TObject*) { Close(); }

void TLogoForm::CreateComponents()
{
    vcl::TForm::CreateComponents();
    SetName("LogoForm");
    SetBorderStyle(vcl::bsNone);
    SetBorderIcons(0);
    SetClientSize(336, 210);
    Position = vcl::poScreenCenter;
    LogoAdvImage = new vcl::TImage(this);
    LogoAdvImage->SetName("LogoAdvImage");
    LogoAdvImage->SetParent(this);
    LogoAdvImage->SetAlign(vcl::alClient);
    LogoAdvImage->SetStretch(true);
    LogoAdvImage->SetProportional(true);
    LogoAdvImage->SetCenter(true);
    OnCreate = [this](rtl::TObject* s) { FormCreate(s); };
}

void TLogoForm::FormCreate(rtl::TObject*)
{
    LogoAdvImage->SetBounds(0, 0, ClientWidth(), ClientHeight());
    // Decoded from the program's own bytes: nothing is written to the drive.
    try {
        auto picture = std::make_unique<vcl::TJPEGImage>();
        picture->LoadFromBytes(ProgramResource("PROGRAM6"));
        LogoAdvImage->Picture().SetGraphic(std::move(picture));
    } catch (...) {
        vcl::Application->HandleException(this);
    }
}

}  // namespace maker
