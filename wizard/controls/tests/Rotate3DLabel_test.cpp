// The rotated 3D label: its style's rules, and where each effect's passes
// land on the X display, found as the bounding rectangles of the pixels of
// each colour rather than by comparing glyphs.
#include <wizard/cmp_Rotate3DLabel.h>

#include <vcl/Application.h>
#include <vcl/Forms.h>

#include "testsupport/XDisplay.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

using namespace wizard;

// ------------------------------------------------------------ style rules

TEST(LabelStyle, SettersStoreTheirValuesAndReportOnlyVisibleChanges)
{
    TLabelStyle style;
    int changes = 0;
    // OnChange counts every notification the style sends; each step resets the counter, so the
    // count it expects covers only that step's own calls.
    style.OnChange = [&](rtl::TObject*) { ++changes; };
    EXPECT_EQ(style.Angle(), 0);
    EXPECT_EQ(style.AStyle3D(), A3dRaised);
    EXPECT_EQ(style.AShadeRightBottom(), vcl::clGray);
    EXPECT_EQ(style.AShadeLeftTop(), vcl::clWhite);
    EXPECT_EQ(style.AHShadeOffSet(), 5);
    EXPECT_EQ(style.AVShadeOffSet(), -5);

    // Each step is an action, a check on what the style reads afterwards, and the expected number
    // of OnChange calls. The steps share one style, and each step relies on the state the earlier
    // steps left behind.
    struct Step {
        const char* what;
        std::function<void()> set;
        std::function<bool()> holds;
        int changes;  // OnChange calls the step makes
    };
    // Angles stay within 0..359. 360 reads as 0, and -1 reads as 0 whether it was 0 (no report) or
    // 359 (one report). Offsets set under Raised are stored but not reported; under Shadowed they
    // are reported. While the highlight is locked it reads white and a new highlight is dropped.
    // Unlocking therefore brings back red, not lime, and reports nothing. Locking while the
    // highlight is already white reports nothing either.
    const Step steps[] = {
        {"angle 90", [&] { style.SetAngle(90); }, [&] { return style.Angle() == 90; }, 1},
        {"angle 90 again", [&] { style.SetAngle(90); }, [&] { return style.Angle() == 90; }, 0},
        {"angle 360", [&] { style.SetAngle(360); }, [&] { return style.Angle() == 0; }, 1},
        {"angle -1 on 0", [&] { style.SetAngle(-1); }, [&] { return style.Angle() == 0; }, 0},
        {"angle 359", [&] { style.SetAngle(359); }, [&] { return style.Angle() == 359; }, 1},
        {"angle -1", [&] { style.SetAngle(-1); }, [&] { return style.Angle() == 0; }, 1},
        {"offset under Raised", [&] { style.SetAHShadeOffSet(9); }, [&] { return style.AHShadeOffSet() == 9; }, 0},
        {"v offset under Raised", [&] { style.SetAVShadeOffSet(2); }, [&] { return style.AVShadeOffSet() == 2; }, 0},
        {"shadowed", [&] { style.SetAStyle3D(A3dShadowed); }, [&] { return style.AStyle3D() == A3dShadowed; }, 1},
        {"offset under Shadowed", [&] { style.SetAHShadeOffSet(4); }, [&] { return style.AHShadeOffSet() == 4; }, 1},
        {"raised", [&] { style.SetAStyle3D(A3dRaised); }, [&] { return style.AStyle3D() == A3dRaised; }, 1},
        {"highlight red", [&] { style.SetAShadeLeftTop(vcl::clRed); },
         [&] { return style.AShadeLeftTop() == vcl::clRed; }, 1},
        {"lock white", [&] { style.SetAShadeLTSet(true); }, [&] { return style.AShadeLeftTop() == vcl::clWhite; }, 1},
        {"highlight ignored", [&] { style.SetAShadeLeftTop(vcl::clLime); },
         [&] { return style.AShadeLeftTop() == vcl::clWhite; }, 0},
        {"unlock", [&] { style.SetAShadeLTSet(false); }, [&] { return style.AShadeLeftTop() == vcl::clRed; }, 0},
        {"highlight white", [&] { style.SetAShadeLeftTop(vcl::clWhite); },
         [&] { return style.AShadeLeftTop() == vcl::clWhite; }, 1},
        {"lock on white", [&] { style.SetAShadeLTSet(true); }, [&] { return style.AShadeLTSet(); }, 0},
        {"shadow colour", [&] { style.SetAShadeRightBottom(vcl::clBlack); },
         [&] { return style.AShadeRightBottom() == vcl::clBlack; }, 1},
    };
    // Runs in array order; one step's failure is tagged with its what text and does not stop the
    // later steps.
    for (const Step& step : steps) {
        changes = 0;
        step.set();
        EXPECT_TRUE(step.holds()) << step.what;
        EXPECT_EQ(changes, step.changes) << step.what;
    }

    // Assign copies the stored values as they are and reports once.
    TLabelStyle copy;
    int copyChanges = 0;
    copy.OnChange = [&](rtl::TObject*) { ++copyChanges; };
    copy.Assign(style);
    EXPECT_EQ(copyChanges, 1);
    EXPECT_EQ(copy.AShadeLTSet(), true);
    EXPECT_EQ(copy.AShadeRightBottom(), vcl::clBlack);
    // 4 and 2 are the offsets the steps left: 2 was stored silently under Raised and 4 under
    // Shadowed, and both come over although the source is now Raised.
    EXPECT_EQ(copy.AHShadeOffSet(), 4);
    EXPECT_EQ(copy.AVShadeOffSet(), 2);
}

TEST(Rotate3DLabel, NewLabelAndTheTagRule)
{
    // The label is made with no owner; the lines below are the defaults a new label has.
    auto first = std::make_unique<TRotate3DLabel>(nullptr);
    EXPECT_EQ(first->Font().Name(), "Arial");
    EXPECT_TRUE(first->Font().Style().Contains(vcl::fsBold));
    EXPECT_TRUE(first->MyTransparent());
    EXPECT_TRUE(first->Transparent());
    EXPECT_FALSE(first->AutoSize());

    auto second = std::make_unique<TRotate3DLabel>(nullptr);
    // Tag -1 makes a label the one MainRotateLabel returns. A second label taking Tag -1 takes
    // over that place and sets the first label's Tag to 0.
    first->SetTag(-1);
    EXPECT_EQ(MainRotateLabel(), first.get());
    second->SetTag(-1);
    EXPECT_EQ(first->Tag(), 0);
    EXPECT_EQ(MainRotateLabel(), second.get());
    // Destroying the label that holds the place leaves MainRotateLabel null; it does not fall back
    // to first, whose Tag is now 0.
    second.reset();
    EXPECT_EQ(MainRotateLabel(), nullptr);
}

// ------------------------------------------------------------ on the display

namespace {

// Each pass has its own colour as 0xRRGGBB, compared directly with the picture's pixel values, so
// the bounds of one colour are the bounds of one pass.
constexpr std::uint32_t kBackground = 0x000080;  // 0xRRGGBB: navy
constexpr std::uint32_t kText = 0xFFFF00;        // yellow
constexpr std::uint32_t kHighlight = 0xFFFFFF;
constexpr std::uint32_t kShadow = 0xFF00FF;  // magenta
constexpr std::uint32_t kBacking = 0x00FF00;

// Splits 0xRRGGBB into bytes: 0xFF00FF gives red 255, green 0 and blue 255.
vcl::TColor ToColor(std::uint32_t rgb) { return vcl::RGBToColor(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

class TLabelForm : public vcl::TForm {
public:
    using TForm::TForm;
    TRotate3DLabel* Label = nullptr;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetBorderStyle(vcl::bsNone);
        SetColor(ToColor(kBackground));
        Label = new TRotate3DLabel(this);
        Label->SetParent(this);
        // In label coordinates the label's centre is (230, 130), which is where the display test
        // expects the text's ink to be centred.
        Label->SetBounds(20, 30, 460, 260);
        Label->SetAlignment(vcl::taCenter);
        Label->SetCaption("Lumora");
        // A negative LOGFONT height asks for a character height of 40 pixels, not a cell height.
        Label->Font().SetHeight(-40);
        Label->Font().SetColor(ToColor(kText));
        // Hard glyph edges: every pixel is one of the pass colours.
        LOGFONTW font = Label->Font().LogFont();
        font.lfQuality = NONANTIALIASED_QUALITY;
        Label->Font().SetLogFont(font);
        // Highlight and shadow get colours distinct from the text and the navy background, so each
        // pass can be measured apart.
        Label->LabelStyle().SetAShadeLeftTop(ToColor(kHighlight));
        Label->LabelStyle().SetAShadeRightBottom(ToColor(kShadow));
    }
};

// The bounding rectangle of the pixels of one colour (empty when none).
RECT Bounds(const testsupport::Picture& p, std::uint32_t rgb)
{
    // Starts inverted, with left and top at the far edges and right and bottom at 0, so the first
    // matching pixel sets all four. Right and bottom are exclusive, hence x + 1 and y + 1.
    RECT r{p.Width(), p.Height(), 0, 0};
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            if (p.At(x, y) == rgb) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    // With no match, right stays 0, not above left, and the all-zero rectangle is returned to mean
    // empty.
    return r.right > r.left ? r : RECT{0, 0, 0, 0};
}

// Tests width only; Bounds never returns a rectangle with width but no height.
bool Empty(const RECT& r) { return r.right <= r.left; }

std::string Show(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

// One capture: the label's pixels and the bounds of the text, highlight and shadow colours in
// them.
struct TShot {
    testsupport::Picture picture;  // the label's area, label coordinates
    RECT text{}, highlight{}, shadow{};
};

// Paints the label with `effect` at `angle` and reads its area from the display
// once the text and every pass the effect draws are there.
TShot Capture(TLabelForm& form, T3DEffectShort effect, int angle)
{
    // The style is set before Invalidate and ProcessMessages, so the repaint those messages run
    // uses the new effect and angle.
    form.Label->LabelStyle().SetAStyle3D(effect);
    form.Label->LabelStyle().SetAngle(angle);
    form.Label->Invalidate();
    vcl::Application->ProcessMessages();
    // The label's area on screen is the client origin plus the label's Left and Top, as large as
    // the label.
    RECT client = testsupport::ClientArea(form.Handle());
    RECT area{client.left + form.Label->Left(), client.top + form.Label->Top(),
              client.left + form.Label->Left() + form.Label->Width(),
              client.top + form.Label->Top() + form.Label->Height()};
    TShot shot;
    // Highlight is expected only for Raised and Resit, shadow for every effect but Normal. The
    // predicate holds only when the text and exactly those passes are present, so a label that is
    // still partly drawn is not measured.
    const bool wantHighlight = effect == A3dRaised || effect == A3dResit;
    const bool wantShadow = effect != A3dNormal;
    shot.picture = testsupport::WaitForXArea(area, [&](const testsupport::Picture& p) {
        return !Empty(Bounds(p, kText)) && Empty(Bounds(p, kHighlight)) != wantHighlight &&
               Empty(Bounds(p, kShadow)) != wantShadow;
    });
    shot.text = Bounds(shot.picture, kText);
    shot.highlight = Bounds(shot.picture, kHighlight);
    shot.shadow = Bounds(shot.picture, kShadow);
    return shot;
}

// The text's cell as laid out: unrotated at 0°, standing upwards from the
// origin at 90°.
RECT Cell(const TRotatedTextLayout& l, int angle)
{
    // At 90° the origin is the cell's bottom-left on screen: the cell runs TextWidth upwards and
    // TextHeight to the right. For example, origin (100, 200) with text 201 × 37 gives (100,
    // -1)-(137, 200).
    if (angle == 90)
        return RECT{l.Origin.X, l.Origin.Y - l.TextWidth, l.Origin.X + l.TextHeight, l.Origin.Y};
    // Any other angle is taken as unrotated; the test only uses 0 and 90.
    return RECT{l.Origin.X, l.Origin.Y, l.Origin.X + l.TextWidth, l.Origin.Y + l.TextHeight};
}

// Edges may touch; both rectangles have exclusive right and bottom edges.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

TEST(Rotate3DLabel, EachEffectPutsItsPassesAroundTheCentredTextAtBothAngles)
{
    vcl::Application->Initialize();
    std::unique_ptr<TLabelForm> form(vcl::MakeForm<TLabelForm>(nullptr));
    form->SetBounds(0, 0, 500, 320);
    form->Show();

    for (int angle : {0, 90}) {
        for (T3DEffectShort effect : {A3dNormal, A3dRaised, A3dResit, A3dShadowed}) {
            SCOPED_TRACE("angle " + std::to_string(angle) + ", effect " + std::to_string(effect));
            const TShot shot = Capture(*form, effect, angle);
            const RECT& t = shot.text;
            ASSERT_FALSE(Empty(t)) << "no text on the display";
            const TRotatedTextLayout& layout = form->Label->LastLayout();
            // Escapement is in tenths of a degree, so 90° gives 900.
            EXPECT_EQ(layout.Escapement, angle * 10);

            // The ink lies in the laid-out cell, which is centred on the label.
            EXPECT_TRUE(Inside(t, Cell(layout, angle))) << Show(t) << " outside " << Show(Cell(layout, angle));
            // along is the ink's extent in the reading direction, which is its height at 90°;
            // longer along than across shows the text turned.
            const int along = angle == 0 ? t.right - t.left : t.bottom - t.top;
            const int across = angle == 0 ? t.bottom - t.top : t.right - t.left;
            EXPECT_GT(along, across) << "the text does not run " << (angle == 0 ? "across" : "upwards");
            // The ink's centre lies within 12 pixels of (230, 130), the middle of the 460 × 260
            // label.
            EXPECT_NEAR((t.left + t.right) / 2.0, 230, 12) << Show(t);
            EXPECT_NEAR((t.top + t.bottom) / 2.0, 130, 12) << Show(t);

            switch (effect) {
            case A3dNormal:
                EXPECT_TRUE(Empty(shot.highlight)) << Show(shot.highlight);
                EXPECT_TRUE(Empty(shot.shadow)) << Show(shot.shadow);
                break;
            case A3dRaised:  // highlight one pixel up-left, shadow one down-right
                // Only the outer edges are checked: the highlight's box starts one pixel before
                // the text's and the shadow's ends one pixel after it.
                EXPECT_EQ(shot.highlight.left, t.left - 1);
                EXPECT_EQ(shot.highlight.top, t.top - 1);
                EXPECT_EQ(shot.shadow.right, t.right + 1);
                EXPECT_EQ(shot.shadow.bottom, t.bottom + 1);
                break;
            case A3dResit:  // the reverse
                EXPECT_EQ(shot.shadow.left, t.left - 1);
                EXPECT_EQ(shot.shadow.top, t.top - 1);
                EXPECT_EQ(shot.highlight.right, t.right + 1);
                EXPECT_EQ(shot.highlight.bottom, t.bottom + 1);
                break;
            case A3dShadowed:  // a copy 5 right and 5 up
                EXPECT_TRUE(Empty(shot.highlight));
                // 5 and -5 are the style's default offsets from the style test; the negative
                // vertical offset moves the copy up.
                EXPECT_EQ(shot.shadow.right, t.right + 5);
                EXPECT_EQ(shot.shadow.top, t.top - 5);
                break;
            }
        }
    }
}

TEST(Rotate3DLabel, OpaqueLabelDrawsFlatTextOnItsBackingAndStaysFlat)
{
    vcl::Application->Initialize();
    std::unique_ptr<TLabelForm> form(vcl::MakeForm<TLabelForm>(nullptr));
    form->SetBounds(0, 0, 500, 320);
    // An opaque label with a green backing; Raised is then asked for, but the label is expected to
    // come out flat.
    form->Label->SetMyTransparent(false);
    form->Label->SetColor(ToColor(kBacking));
    form->Show();

    const TShot shot = Capture(*form, A3dRaised, 0);
    EXPECT_EQ(form->Label->LabelStyle().AStyle3D(), A3dNormal);
    EXPECT_TRUE(Empty(shot.highlight)) << Show(shot.highlight);
    EXPECT_TRUE(Empty(shot.shadow)) << Show(shot.shadow);
    // The backing: 10 wider and 7 taller than the text's cell, centred, with
    // a one-pixel outline; the label's corners keep the form's colour.
    const TRotatedTextLayout& layout = form->Label->LastLayout();
    const RECT backing = Bounds(shot.picture, kBacking);
    // Backing[0] is the outline's top-left corner, and the green fill starts one pixel inside it.
    // The fill's width and height lose one pixel to the outline, within a pixel.
    EXPECT_EQ(backing.left, layout.Backing[0].X + 1) << Show(backing);
    EXPECT_EQ(backing.top, layout.Backing[0].Y + 1) << Show(backing);
    EXPECT_NEAR(backing.right - backing.left, layout.TextWidth + 10 - 1, 1) << Show(backing);
    EXPECT_NEAR(backing.bottom - backing.top, layout.TextHeight + 7 - 1, 1) << Show(backing);
    EXPECT_TRUE(Inside(shot.text, backing)) << Show(shot.text) << " outside " << Show(backing);
    // Corners (0, 0) and (459, 259) of the 460 × 260 label stay navy, so the backing does not fill
    // the whole label.
    EXPECT_EQ(shot.picture.At(0, 0), kBackground);
    EXPECT_EQ(shot.picture.At(459, 259), kBackground);
}
