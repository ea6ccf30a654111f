// The translator's work on components, controls and fonts (Windows build).
#include <windows.h>

#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include "DisplayTexts.h"
#include "kit/cmp_TTranslateControls.h"
#include "kit/cmp_TTranslator.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"

namespace kit {
namespace {

// A face name given as bytes in the system's code page, as UTF-8 text: what
// the system makes of the bytes when a font takes them as its ANSI name.
std::string FaceName(std::string_view FaceBytes)
{
    if (FaceBytes.empty())
        return {};
    const int size = static_cast<int>(FaceBytes.size());
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, FaceBytes.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, FaceBytes.data(), size, wide.data(), static_cast<int>(wide.size()));
    return rtl::WideToUtf8(wide);
}

// While a control's texts change: the control is hidden (a form or an image
// stays as it is) and a label does not size itself to every intermediate
// text. Restore puts both back and lays a windowed control's children out
// again.
class TQuietWhileTranslated {
public:
    explicit TQuietWhileTranslated(rtl::TComponent& Component) : control_(dynamic_cast<vcl::TControl*>(&Component))
    {
        if (!control_)
            return;
        if (control_->Visible() && !dynamic_cast<vcl::TForm*>(control_) && !dynamic_cast<vcl::TImage*>(control_)) {
            control_->SetVisible(false);
            hidden_ = true;
        }
        label_ = dynamic_cast<vcl::TLabel*>(control_);
        if (label_ && label_->AutoSize()) {
            label_->SetAutoSize(false);
            autoSizeOff_ = true;
        }
    }
    TQuietWhileTranslated(const TQuietWhileTranslated&) = delete;
    TQuietWhileTranslated& operator=(const TQuietWhileTranslated&) = delete;

    void Restore()
    {
        if (!control_)
            return;
        if (autoSizeOff_) {
            autoSizeOff_ = false;
            label_->SetAutoSize(true);
        }
        if (hidden_) {
            hidden_ = false;
            control_->SetVisible(true);
        }
        if (auto* windowed = dynamic_cast<vcl::TWinControl*>(control_))
            windowed->Realign();
    }

    // After a failure: restores what it can and keeps the first error.
    void RestoreQuietly() noexcept
    {
        try {
            Restore();
        } catch (...) {}
    }

private:
    vcl::TControl* control_;
    vcl::TLabel* label_ = nullptr;
    bool hidden_ = false;
    bool autoSizeOff_ = false;
};

// The translator's value while an ...Into operation runs.
class TTargetOverride {
public:
    TTargetOverride(TTranslator& Translator, TTrvlLanguage Target)
        : translator_(Translator), saved_(Translator.TranslateIntoLanguage)
    {
        translator_.TranslateIntoLanguage = Target;
    }
    ~TTargetOverride() { translator_.TranslateIntoLanguage = saved_; }
    TTargetOverride(const TTargetOverride&) = delete;
    TTargetOverride& operator=(const TTargetOverride&) = delete;

private:
    TTranslator& translator_;
    TTrvlLanguage saved_;
};

}  // namespace

// ---------------------------------------------------------------------------
// TLanguage's font

vcl::TFont& TLanguage::Font()
{
    if (!font_)
        font_ = {new vcl::TFont, [](vcl::TFont* font) { delete font; }};
    return *font_;
}

void TLanguage::SetFont(const vcl::TFont& Value) { Font().Assign(Value); }

// ---------------------------------------------------------------------------
// Components

TTrvlLanguage TTranslator::TranslateComponent(TTrvlLanguage Source, rtl::TComponent* Component)
{
    if (!Component)
        return Source;
    TQuietWhileTranslated quiet(*Component);
    try {
        auto* glidControl = dynamic_cast<TGLIDControl*>(Component);
        auto* control = dynamic_cast<vcl::TControl*>(Component);
        if (glidControl && control && glidControl->GLID > 0) {
            const std::string caption = control->Text();
            const std::string translated = TranslateGLID(glidControl->GLID, caption);
            if (translated != caption)
                control->SetText(translated);
        }
        if (!glidControl || glidControl->GLID == 0) {
            texts::TranslateDisplayTexts(
                *Component,
                [&](std::string_view text) {
                    return rtl::Trim(text).empty() ? std::string(text) : TranslateString(Source, text);
                },
                [&](const rtl::TStringList& lines) { return TranslateMemo(Source, lines); });
        }
        for (int i = 0; i < Component->ComponentCount(); ++i) {
            rtl::TComponent* owned = Component->Components(i);
            if (!dynamic_cast<vcl::TForm*>(owned))
                TranslateComponent(Source, owned);
        }
    } catch (...) {
        quiet.RestoreQuietly();
        throw;
    }
    quiet.Restore();
    const TLanguage* target = TargetLanguage();
    return target && target->Strings().Count() > 0 ? TranslateIntoLanguage : Source;
}

TTrvlLanguage TTranslator::TranslateComponentInto(TTrvlLanguage Source, TTrvlLanguage Target,
                                                  rtl::TComponent* Component)
{
    TTargetOverride into(*this, Target);
    return TranslateComponent(Source, Component);
}

// ---------------------------------------------------------------------------
// Fonts

void ApplyLanguageFont(vcl::TControl& Control, TLanguage& Language)
{
    if (Language.FontOverride) {
        Control.Font().Assign(Language.Font());
    } else {
        const TLanguageFontRule rule = LanguageFontRule(Language.LanguageIdent());
        vcl::TFont& font = Control.Font();
        font.SetCharset(LanguageCharset(Language.LanguageIdent()));
        font.SetName(FaceName(rule.FaceBytes));
        if (font.Size() < rule.MinimumSize)
            font.SetSize(rule.MinimumSize);
    }
    if (auto* windowed = dynamic_cast<vcl::TWinControl*>(&Control))
        for (int i = 0; i < windowed->ControlCount(); ++i)
            ApplyLanguageFont(*windowed->Controls(i), Language);
}

void TTranslator::ApplyFont(vcl::TControl* Control)
{
    TLanguage* target = Control ? TargetLanguage() : nullptr;
    if (!target)
        return;
    ApplyLanguageFont(*Control, target->Strings().Count() > 0 ? *target : lgEnglish());
}

void TTranslator::ApplyFontInto(TTrvlLanguage Language, vcl::TControl* Control)
{
    TTargetOverride into(*this, Language);
    ApplyFont(Control);
}

// ---------------------------------------------------------------------------
// Through the current translator

void SetFormFont(vcl::TForm* Form)
{
    if (TTranslator* translator = CurrentTranslator())
        translator->ApplyFont(Form);
}

void SetFormFontInto(TTrvlLanguage Language, vcl::TForm* Form)
{
    if (TTranslator* translator = CurrentTranslator())
        translator->ApplyFontInto(Language, Form);
}

TTrvlLanguage TranslateForm(TTrvlLanguage Source, vcl::TForm* Form)
{
    TTranslator* translator = CurrentTranslator();
    return translator ? translator->TranslateComponent(Source, Form) : Source;
}

TTrvlLanguage TranslateFormInto(TTrvlLanguage Source, TTrvlLanguage Target, vcl::TForm* Form)
{
    TTranslator* translator = CurrentTranslator();
    return translator ? translator->TranslateComponentInto(Source, Target, Form) : Source;
}

}  // namespace kit
