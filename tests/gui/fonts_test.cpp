// The Wine prefixes of the tests and of scripts/run-maker have the fonts that
// the forms and dialogs name (scripts/wine-fonts): Wine's own "MS Sans Serif",
// "Tahoma" and "Marlett", and metric-compatible faces for "Arial" and "Times
// New Roman". Without them Wine draws every name in one wider fallback face:
// labels are cut off and the caption buttons show letters.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct PickedFont {
    std::wstring textFace;  // the name GetTextFace reports
    std::wstring fileFace;  // the face name inside the font file (TrueType only)
    bool trueType = false;
};

PickedFont Pick(const std::wstring& name)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // 8 points at 96 dots per inch, as the forms use them.
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, name.c_str());
    HGDIOBJ old = SelectObject(dc, font);
    PickedFont picked;
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    picked.textFace = face;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    picked.trueType = (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
    if (const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr)) {
        std::vector<char> buffer(size);
        auto* outline = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
        if (GetOutlineTextMetricsW(dc, size, outline))
            picked.fileFace =
                reinterpret_cast<const wchar_t*>(buffer.data() + reinterpret_cast<UINT_PTR>(outline->otmpFaceName));
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return picked;
}

struct FontCase {
    const wchar_t* requested;
    bool trueType;
    const wchar_t* fileFace;  // for TrueType faces
};

// Names the case in test output by the requested name.
std::string CaseName(const FontCase& c)
{
    std::string name;
    for (const wchar_t* p = c.requested; *p; ++p)
        if (iswalnum(*p))
            name += static_cast<char>(*p);
    return name;
}

void PrintTo(const FontCase& c, std::ostream* out) { *out << CaseName(c); }

class PrefixFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(PrefixFonts, NameReachesItsOwnFaceNotAFallback)
{
    const FontCase& c = GetParam();
    const PickedFont picked = Pick(c.requested);
    // A fallback reports its own name; a font or replacement of that name reports the requested one.
    EXPECT_EQ(picked.textFace, c.requested);
    EXPECT_EQ(picked.trueType, c.trueType);
    if (c.trueType) {
        EXPECT_EQ(picked.fileFace, c.fileFace);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, PrefixFonts,
                         ::testing::Values(FontCase{L"MS Sans Serif", false, L""},  // Wine's bitmap font, as on Windows
                                           FontCase{L"Tahoma", true, L"Tahoma"}, FontCase{L"Marlett", true, L"Marlett"},
                                           FontCase{L"Arial", true, L"Liberation Sans"},
                                           FontCase{L"Times New Roman", true, L"Liberation Serif"},
                                           FontCase{L"MS Shell Dlg", true, L"Tahoma"}),  // the system dialogs' font
                         [](const ::testing::TestParamInfo<FontCase>& info) { return CaseName(info.param); });

}  // namespace
