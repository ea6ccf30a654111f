#include "testsupport/ReferencePicture.h"

#include "testsupport/Process.h"
#include "testsupport/XDisplay.h"

#include <sstream>
#include <string>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

bool UpdatingReferences() { return GetEnvironmentVariableW(L"LUMORA_UPDATE_PICTURES", nullptr, 0) != 0; }

fs::path ActualPath(const fs::path& reference)
{
    return fs::path(BuiltProgram(L"")) / "screenshots" / (reference.stem().wstring() + L"_actual.bmp");
}

// A capture that stays the same for a moment: the drawing has settled.
Picture SteadyCapture(const RECT& area, std::chrono::milliseconds limit)
{
    Picture last = CaptureXArea(area);
    return WaitForXArea(
        area,
        [&](const Picture& shot) {
            const bool same = DifferentShare(shot, last, 0) == 0.0 && !shot.IsUniform();
            last = shot;
            return same;
        },
        limit);
}

// What the reference is, or why there is none to compare with.
struct Reference {
    Picture picture;
    bool found = false;
};

Reference LoadReference(const fs::path& file)
{
    if (!fs::exists(file))
        return {};
    return {LoadBmp(file), true};
}

bool Matches(const Picture& shot, const Reference& reference, PictureTolerance tolerance)
{
    return reference.found && DifferentShare(reference.picture, shot, tolerance.delta) <= tolerance.share;
}

// Keeps the capture that did not match for a look and says why it did not.
::testing::AssertionResult Mismatch(const Picture& shot, const Reference& reference, const fs::path& file,
                                    PictureTolerance tolerance)
{
    const fs::path actual = ActualPath(file);
    SaveBmp(shot, actual);
    std::ostringstream why;
    const Picture& expected = reference.picture;
    if (!reference.found)
        why << "there is no reference picture " << file.string();
    else if (expected.Width() != shot.Width() || expected.Height() != shot.Height())
        why << file.filename().string() << " does not match: the capture is " << shot.Width() << "x" << shot.Height()
            << ", the reference " << expected.Width() << "x" << expected.Height();
    else
        why << file.filename().string() << " does not match: " << DifferentShare(expected, shot, tolerance.delta) * 100
            << "% of the pixels differ";
    return ::testing::AssertionFailure() << why.str() << "; this run's capture is in " << actual.string();
}

}  // namespace

::testing::AssertionResult MatchesReference(const Picture& shot, const fs::path& reference, PictureTolerance tolerance)
{
    if (UpdatingReferences()) {
        SaveBmp(shot, reference);
        return ::testing::AssertionSuccess() << "wrote " << reference.string();
    }
    const Reference expected = LoadReference(reference);
    if (Matches(shot, expected, tolerance))
        return ::testing::AssertionSuccess();
    return Mismatch(shot, expected, reference, tolerance);
}

::testing::AssertionResult XAreaMatchesReference(const RECT& area, const fs::path& reference,
                                                 PictureTolerance tolerance, std::chrono::milliseconds limit)
{
    if (UpdatingReferences())
        return MatchesReference(SteadyCapture(area, limit), reference, tolerance);
    const Reference expected = LoadReference(reference);
    const Picture shot = WaitForXArea(
        area, [&](const Picture& s) { return Matches(s, expected, tolerance); }, limit);
    if (Matches(shot, expected, tolerance))
        return ::testing::AssertionSuccess();
    return Mismatch(shot, expected, reference, tolerance);
}

}  // namespace testsupport
