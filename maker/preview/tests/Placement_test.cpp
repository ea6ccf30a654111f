// "Original" placement against stretching, and the picture format by extension.
#include <gtest/gtest.h>

#include "preview/Placement.h"

namespace preview {
namespace {

TEST(Placement, OriginalCentresSmallerPicturesAndFillsLargerDimensions)
{
    struct Case {
        Size picture;
        Size screen;
        Size area;
        Rect want;
    };
    const Case cases[] = {
        {{400, 300}, {800, 600}, {800, 600}, {200, 150, 600, 450}},
        {{1000, 300}, {800, 600}, {800, 600}, {0, 150, 800, 450}},
        {{800, 600}, {800, 600}, {800, 600}, {0, 0, 800, 600}},
        {{2000, 1500}, {800, 600}, {800, 600}, {0, 0, 800, 600}},
        {{401, 299}, {800, 600}, {800, 600}, {199, 150, 601, 450}},
        // A small area (the display settings' preview): the picture keeps its
        // share of the screen, and a large one fills the area, not the screen.
        {{400, 300}, {800, 600}, {160, 120}, {40, 30, 120, 90}},
        {{1000, 900}, {800, 600}, {160, 120}, {0, 0, 160, 120}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacePicture(c.picture, c.screen, c.area, true), c.want)
            << c.picture.width << "x" << c.picture.height << " in " << c.area.width;
}

TEST(Placement, FitToScreenStretchesOverTheArea)
{
    EXPECT_EQ(PlacePicture({400, 300}, {800, 600}, {800, 600}, false), (Rect{0, 0, 800, 600}));
    EXPECT_EQ(PlacePicture({4000, 30}, {1920, 1080}, {1920, 1080}, false), (Rect{0, 0, 1920, 1080}));
}

TEST(Placement, PictureFormatByExtensionInAnyCase)
{
    EXPECT_EQ(PictureFormatOf("C:\\p\\a.jpg"), PictureFormat::Jpeg);
    EXPECT_EQ(PictureFormatOf("C:\\p\\a.JPEG"), PictureFormat::Jpeg);
    EXPECT_EQ(PictureFormatOf("a.JpEg"), PictureFormat::Jpeg);
    EXPECT_EQ(PictureFormatOf("C:\\p\\a.bmp"), PictureFormat::Bitmap);
    EXPECT_EQ(PictureFormatOf("C:\\p.jpg\\a"), PictureFormat::Bitmap);
    EXPECT_EQ(PictureFormatOf("a.jpg.bmp"), PictureFormat::Bitmap);
}

}  // namespace
}  // namespace preview
