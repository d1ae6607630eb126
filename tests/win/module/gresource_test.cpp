// GResource: PNG resources of this program (the module's images, compiled
// into the test program from the same files) turned into GDI+ bitmaps.
#include <gtest/gtest.h>

#include "dialog/gdiplus_bitmap.h"

namespace {

HMODULE Self()
{
    return ::GetModuleHandleW(nullptr);
}

constexpr UINT kNotAnImage = 900;

struct ImageCase {
    UINT id;
    UINT width;
    UINT height;
};

class GResourceImageTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(GResourceImageTest, LoadsWithItsSizeAndAlpha)
{
    const ImageCase c = GetParam();
    GResource image;
    ASSERT_TRUE(image.Load(c.id, Self()));
    ASSERT_NE(image.OwnedBitmap, nullptr);
    EXPECT_NE(image.Buffer, nullptr);
    EXPECT_EQ(image.OwnedBitmap->GetWidth(), c.width);
    EXPECT_EQ(image.OwnedBitmap->GetHeight(), c.height);
    EXPECT_TRUE(Gdiplus::IsAlphaPixelFormat(image.OwnedBitmap->GetPixelFormat()));
    // Every image is transparent at its top left corner: logos outside the
    // picture, skins at their rounded corners.
    Gdiplus::Color corner;
    ASSERT_EQ(image.OwnedBitmap->GetPixel(0, 0, &corner), Gdiplus::Ok);
    EXPECT_EQ(corner.GetA(), 0);
}

INSTANTIATE_TEST_SUITE_P(ModuleImages, GResourceImageTest,
                         ::testing::Values(ImageCase{130, 103, 56}, ImageCase{131, 103, 56}, ImageCase{132, 103, 56},
                                           ImageCase{133, 103, 56}, ImageCase{134, 103, 56}, ImageCase{135, 103, 56},
                                           ImageCase{136, 103, 56}, ImageCase{137, 103, 56}, ImageCase{138, 103, 56},
                                           ImageCase{139, 103, 56}, ImageCase{140, 850, 64}),
                         [](const ::testing::TestParamInfo<ImageCase>& p) {
                             return "Id" + std::to_string(p.param.id);
                         });

TEST(GResourceTest, SkinFramesHaveTheirStatesTransparency)
{
    GResource skins;
    ASSERT_TRUE(skins.Load(140, Self()));
    auto alphaAtCentre = [&](int frame) {
        Gdiplus::Color c;
        skins.OwnedBitmap->GetPixel(frame * 170 + 85, 32, &c);
        return static_cast<int>(c.GetA());
    };
    EXPECT_EQ(alphaAtCentre(0), 255); // normal
    EXPECT_EQ(alphaAtCentre(1), 255); // hot
    EXPECT_EQ(alphaAtCentre(2), 0);   // unused: fully transparent
    EXPECT_NEAR(alphaAtCentre(3), 128, 2); // disabled: half transparent
    EXPECT_EQ(alphaAtCentre(4), 255); // pressed
    for (int x = 340; x < 510; ++x) {
        Gdiplus::Color c;
        skins.OwnedBitmap->GetPixel(x, x % 64, &c);
        ASSERT_EQ(c.GetA(), 0) << "frame 2 at x " << x;
    }
    // The four visible faces differ from each other at their centres.
    Gdiplus::Color centre[5];
    for (int f = 0; f < 5; ++f)
        skins.OwnedBitmap->GetPixel(f * 170 + 85, 32, &centre[f]);
    for (int a : {0, 1, 3, 4})
        for (int b : {0, 1, 3, 4})
            if (a < b) {
                EXPECT_NE(centre[a].GetValue(), centre[b].GetValue()) << "frames " << a << " and " << b;
            }
}

TEST(GResourceTest, FailedLoadsLeaveTheObjectEmpty)
{
    GResource image;
    EXPECT_FALSE(image.Load(777, Self())) << "an id the program does not have";
    EXPECT_EQ(image.OwnedBitmap, nullptr);
    EXPECT_EQ(image.Buffer, nullptr);

    // A loaded object that then fails a load is emptied too.
    ASSERT_TRUE(image.Load(130, Self()));
    EXPECT_FALSE(image.Load(777, Self()));
    EXPECT_EQ(image.OwnedBitmap, nullptr);
    EXPECT_EQ(image.Buffer, nullptr);

    ASSERT_TRUE(image.Load(130, Self()));
    EXPECT_FALSE(image.Load(kNotAnImage, Self())) << "bytes that are not an image";
    EXPECT_EQ(image.OwnedBitmap, nullptr);
    EXPECT_EQ(image.Buffer, nullptr);
}

TEST(GResourceTest, LoadingAgainReplacesTheBitmap)
{
    GResource image;
    ASSERT_TRUE(image.Load(140, Self()));
    ASSERT_TRUE(image.Load(131, Self()));
    ASSERT_NE(image.OwnedBitmap, nullptr);
    EXPECT_EQ(image.OwnedBitmap->GetWidth(), 103u);
    // The buffer is the one the bitmap reads from: its size is image 131's.
    HRSRC r = ::FindResourceW(Self(), MAKEINTRESOURCEW(131), L"PNG_DATA");
    ASSERT_NE(r, nullptr);
    EXPECT_GE(::GlobalSize(image.Buffer), ::SizeofResource(Self(), r));
    // Still decodable after the first buffer was freed.
    Gdiplus::Color c;
    EXPECT_EQ(image.OwnedBitmap->GetPixel(50, 28, &c), Gdiplus::Ok);
}

} // namespace
