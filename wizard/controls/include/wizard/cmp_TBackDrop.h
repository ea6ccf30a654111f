// The gradient backdrop behind a setup program's pages.
//   TBackdrop      a panel painted with a two-colour gradient in one of eight
//                  directions (TDirection, wizard/BackdropGradient.h)
//   MainBackdrop   the backdrop whose Tag is -1, or nullptr
#pragma once

#include <wizard/BackdropGradient.h>

#include <vcl/ExtCtrls.h>

#include <cstdint>

namespace wizard {

// Fills its parent by default (alClient). Its painting replaces the panel's
// own: no caption and no bevel, and aligned children use the whole area
// (less BorderWidth). The whole gradient is painted again whenever the size
// changes, since every band moves with it.
class TBackdrop : public vcl::TPanel {
public:
    explicit TBackdrop(rtl::TComponent* owner);
    ~TBackdrop() override;

    // Each setter repaints at once when the value changes.
    TDirection Direction() const noexcept { return direction_; }
    void SetDirection(TDirection value);
    vcl::TColor StartColor() const noexcept { return startColor_; }
    void SetStartColor(vcl::TColor value);
    vcl::TColor EndColor() const noexcept { return endColor_; }
    void SetEndColor(vcl::TColor value);

    // Copies Direction, StartColor, EndColor and Align, then repaints.
    void Assign(const TBackdrop& source);

    // Tag -1 makes this the main backdrop (the previous main one gets Tag 0
    // first); another value on the main one leaves no main backdrop. Setting
    // the same value does nothing. The rule holds for calls through TBackdrop;
    // TComponent::SetTag stores the value only.
    void SetTag(std::intptr_t value);

protected:
    void Paint(vcl::TCanvas& canvas) override;
    // The gradient covers everything: no background fill first (no flicker).
    void EraseBackground(HDC dc) override {}
    void Resize() override;

private:
    void Changed();

    TDirection direction_ = bdUp;
    vcl::TColor startColor_ = vcl::clBlue;
    vcl::TColor endColor_ = vcl::clBlack;
};

// The backdrop whose Tag is -1, or nullptr when there is none.
TBackdrop* MainBackdrop() noexcept;

}  // namespace wizard
