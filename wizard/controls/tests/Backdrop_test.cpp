// The backdrop as the X display shows it: the colour of known rows and
// columns for every direction, on two window sizes, and the Tag rule.
#include <wizard/cmp_TBackDrop.h>

#include <vcl/Application.h>
#include <vcl/Forms.h>

#include "testsupport/XDisplay.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

using namespace wizard;

namespace {

constexpr vcl::TColor kStart = vcl::RGBToColor(0xF0, 0x14, 0x64);
constexpr vcl::TColor kEnd = vcl::RGBToColor(0x0A, 0xC8, 0x1E);

// A borderless form at the screen's top-left corner holding one backdrop.
class TBackdropForm : public vcl::TForm {
public:
    using TForm::TForm;
    TBackdrop* Backdrop = nullptr;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetBorderStyle(vcl::bsNone);
        Backdrop = new TBackdrop(this);
        Backdrop->SetParent(this);
    }
};

// A sample: the colour (0xRRGGBB, as the display holds it) at one position
// along the gradient, checked across the whole other dimension.
struct Sample {
    int along;
    std::uint32_t rgb;
};

struct DirectionCase {
    TDirection direction;
    std::vector<Sample> samples;
};

// The colours at a third of the way and in the middle follow from the bands:
// band i of 256 spans MulDiv(i, L, 256) up to MulDiv(i + 1, L, 256) and has
// step i of 255 (of 127 when mirrored), each rounded half away from zero.
std::vector<DirectionCase> Expected(int width, int height)
{
    const int h = height, w = width;
    return {
        {bdUp, {{0, 0xF01464}, {h / 3, 0xA3504D}, {h / 2, 0x7D6E41}, {h - 1, 0x0AC81E}}},
        {bdDown, {{0, 0x0AC81E}, {h / 3, 0x578C35}, {h / 2, 0x7D6E41}, {h - 1, 0xF01464}}},
        {bdLeft, {{0, 0xF01464}, {w / 3, 0xA3504D}, {w / 2, 0x7D6E41}, {w - 1, 0x0AC81E}}},
        {bdRight, {{0, 0x0AC81E}, {w / 3, 0x578C35}, {w / 2, 0x7D6E41}, {w - 1, 0xF01464}}},
        {bdHorzIn, {{0, 0x0AC81E}, {h / 3, 0xA4504D}, {h / 2, 0xF01464}, {h - 1, 0x0AC81E}}},
        {bdHorzOut, {{0, 0xF01464}, {h / 3, 0x568C35}, {h / 2, 0x0AC81E}, {h - 1, 0xF01464}}},
        {bdVertIn, {{0, 0xF01464}, {w / 3, 0x568C35}, {w / 2, 0x0AC81E}, {w - 1, 0xF01464}}},
        {bdVertOut, {{0, 0x0AC81E}, {w / 3, 0xA4504D}, {w / 2, 0xF01464}, {w - 1, 0x0AC81E}}},
    };
}

bool IsVertical(TDirection d) { return d == bdLeft || d == bdRight || d == bdVertIn || d == bdVertOut; }

// The samples that the picture does not show, as text ("" when all match).
std::string Mismatches(const testsupport::Picture& shot, const DirectionCase& c)
{
    std::string out;
    for (const Sample& s : c.samples) {
        const int across = IsVertical(c.direction) ? shot.Height() : shot.Width();
        for (int a : {0, across / 2, across - 1}) {
            const int x = IsVertical(c.direction) ? s.along : a;
            const int y = IsVertical(c.direction) ? a : s.along;
            if (shot.At(x, y) != s.rgb) {
                char line[96];
                std::snprintf(line, sizeof line, "(%d,%d) is %06X, not %06X; ", x, y, shot.At(x, y), s.rgb);
                out += line;
            }
        }
    }
    return out;
}

void ExpectDirectionsOnDisplay(TBackdropForm& form, int width, int height)
{
    for (const DirectionCase& c : Expected(width, height)) {
        SCOPED_TRACE("direction " + std::to_string(c.direction) + ", " + std::to_string(width) + "x" +
                     std::to_string(height));
        form.Backdrop->SetDirection(c.direction);
        vcl::Application->ProcessMessages();
        const RECT area = testsupport::ClientArea(form.Handle());
        ASSERT_EQ(area.right - area.left, width);
        ASSERT_EQ(area.bottom - area.top, height);
        const auto shot =
            testsupport::WaitForXArea(area, [&](const testsupport::Picture& p) { return Mismatches(p, c).empty(); });
        EXPECT_EQ(Mismatches(shot, c), "");
    }
}

}  // namespace

TEST(Backdrop, EveryDirectionPaintsItsStepsOnTwoSizesAndRepaintsWhenTheSizeChanges)
{
    vcl::Application->Initialize();
    std::unique_ptr<TBackdropForm> form(vcl::MakeForm<TBackdropForm>(nullptr));
    form->Backdrop->SetStartColor(kStart);
    form->Backdrop->SetEndColor(kEnd);
    form->SetBounds(0, 0, 800, 553);
    form->Show();
    ExpectDirectionsOnDisplay(*form, 800, 553);

    // Shrinking exposes nothing new: the backdrop itself must paint again.
    form->Backdrop->SetDirection(bdUp);
    vcl::Application->ProcessMessages();
    form->SetBounds(0, 0, 333, 211);
    vcl::Application->ProcessMessages();
    const DirectionCase up = Expected(333, 211)[0];
    const auto shot =
        testsupport::WaitForXArea(testsupport::ClientArea(form->Handle()),
                                  [&](const testsupport::Picture& p) { return Mismatches(p, up).empty(); });
    EXPECT_EQ(Mismatches(shot, up), "");
    ExpectDirectionsOnDisplay(*form, 333, 211);
}

TEST(Backdrop, DefaultsPaintBlueAtTheTopToBlackAtTheBottomInRoundedBands)
{
    vcl::Application->Initialize();
    std::unique_ptr<TBackdropForm> form(vcl::MakeForm<TBackdropForm>(nullptr));
    EXPECT_EQ(form->Backdrop->Direction(), bdUp);
    EXPECT_EQ(form->Backdrop->Align(), vcl::alClient);
    form->SetBounds(0, 0, 800, 553);
    form->Show();
    // Band 0 covers rows 0 and 1; band 1 (blue 254: 255 − 0.996 rounded)
    // starts at row 2 (553 / 256 = 2.16); the last band, black, at row 551.
    const DirectionCase c{bdUp, {{0, 0x0000FF}, {1, 0x0000FF}, {2, 0x0000FE}, {550, 0x000001}, {551, 0}, {552, 0}}};
    const RECT area = testsupport::ClientArea(form->Handle());
    const auto shot =
        testsupport::WaitForXArea(area, [&](const testsupport::Picture& p) { return Mismatches(p, c).empty(); });
    EXPECT_EQ(Mismatches(shot, c), "");
}

TEST(Backdrop, TagMinusOneMakesTheMainBackdrop)
{
    auto first = std::make_unique<TBackdrop>(nullptr);
    auto second = std::make_unique<TBackdrop>(nullptr);
    EXPECT_EQ(MainBackdrop(), nullptr);
    first->SetTag(-1);
    EXPECT_EQ(MainBackdrop(), first.get());
    second->SetTag(-1);
    EXPECT_EQ(MainBackdrop(), second.get());
    EXPECT_EQ(first->Tag(), 0);
    second->SetTag(3);
    EXPECT_EQ(MainBackdrop(), nullptr);
    first->SetTag(-1);
    first.reset();
    EXPECT_EQ(MainBackdrop(), nullptr);

    // Assign copies the look and the alignment, not the Tag.
    second->SetTag(-1);
    TBackdrop other(nullptr);
    other.SetDirection(bdVertIn);
    other.SetStartColor(kStart);
    other.SetEndColor(kEnd);
    other.SetAlign(vcl::alTop);
    second->Assign(other);
    EXPECT_EQ(second->Direction(), bdVertIn);
    EXPECT_EQ(second->StartColor(), kStart);
    EXPECT_EQ(second->EndColor(), kEnd);
    EXPECT_EQ(second->Align(), vcl::alTop);
    EXPECT_EQ(MainBackdrop(), second.get());
    second.reset();
    EXPECT_EQ(MainBackdrop(), nullptr);
}
