// The spin edit: a number in an edit box with up and down arrows.
//   TSpinEdit   Value, MinValue/MaxValue (both 0: no bounds), Increment, OnChange
#pragma once

#include <vcl/Controls.h>

#include <string>

namespace vcl {

// OnChange runs whenever Value changes: typed, stepped with the arrows or
// the Up/Down keys, or set from code. Text that is not a number counts as 0
// for Value until it is corrected; the text itself is left as typed.
class TSpinEdit : public TCustomControl {
public:
    explicit TSpinEdit(TComponent* owner);

    int Value() const noexcept { return value_; }
    void SetValue(int value);
    int MinValue() const noexcept { return minValue_; }
    int MaxValue() const noexcept { return maxValue_; }
    void SetMinValue(int value);
    void SetMaxValue(int value);
    int Increment = 1;

    std::string Text() const override;
    void SetText(std::string_view text) override;

    // The native edit and up-down windows (nullptr before the window exists).
    HWND EditHandle() const noexcept { return edit_; }
    HWND UpDownHandle() const noexcept { return upDown_; }

    TNotifyEvent OnChange;

protected:
    void CreateWindowHandle() override;
    void DestroyWnd() override;
    void WndProc(TMessage& message) override;
    void FontChanged() override;
    virtual void Change();

private:
    bool Bounded() const noexcept { return minValue_ != 0 || maxValue_ != 0; }
    int Clamp(int value) const noexcept;
    void Step(int delta);
    void ShowValue();
    void LayoutChildren();
    void TextEdited();

    int value_ = 0;
    int minValue_ = 0;
    int maxValue_ = 0;
    HWND edit_ = nullptr;
    HWND upDown_ = nullptr;
    bool settingText_ = false;
};

}  // namespace vcl
