// Resizing the banner's picture by area: what each new pixel covers of the
// old picture, channel by channel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shade/picture_resample.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

// One value in every channel, so that a channel mixed into another shows.
constexpr std::uint32_t Grey(std::uint32_t value) { return value | value << 8 | value << 16 | value << 24; }

TEST(PictureResample, EachNewPixelIsTheMeanOfWhatItCovers) {
    const struct {
        std::string name;
        int width, height;
        Pixels pixels;
        int newWidth, newHeight;
        Pixels expected;
    } kCases[] = {
        {"same size gives the picture back", 3, 2, {1, 2, 3, 0xFF000000u, 0x00FF0000u, 0x0000FF00u}, 3, 2,
         {1, 2, 3, 0xFF000000u, 0x00FF0000u, 0x0000FF00u}},
        {"half size: each pixel the mean of a 2 x 2 block", 4, 2,
         {Grey(0), Grey(40), Grey(100), Grey(100), Grey(80), Grey(40), Grey(100), Grey(200)}, 2, 1,
         {Grey(40), Grey(125)}},
        // 3 -> 2: the middle pixel is shared half and half.
        {"two thirds: a shared pixel counts by its share", 3, 1, {Grey(0), Grey(90), Grey(180)}, 2, 1,
         {Grey(30), Grey(150)}},
        {"channels are averaged each on its own", 2, 1, {0x000000FFu, 0x0000FF00u}, 1, 1, {0x00008080u}},
        {"double size repeats each pixel", 2, 1, {Grey(10), Grey(250)}, 4, 2,
         {Grey(10), Grey(10), Grey(250), Grey(250), Grey(10), Grey(10), Grey(250), Grey(250)}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kestrava::ResampleByArea(c.pixels, c.width, c.height, c.newWidth, c.newHeight), c.expected);
    }
}

TEST(PictureResample, APlainPictureStaysPlainAtTheBannersScale) {
    // The large banner (1028 x 206) at 150 %: 772 x 154 of a smaller picture
    // in the same ratio.
    const Pixels plain(257u * 52u, 0xFF3366CCu);
    const Pixels resampled = kestrava::ResampleByArea(plain, 257, 52, 193, 39);
    ASSERT_EQ(resampled.size(), 193u * 39u);
    for (const std::uint32_t pixel : resampled) {
        ASSERT_EQ(pixel, 0xFF3366CCu);
    }
}

TEST(PictureResample, RefusesPicturesThatDoNotMatchTheirSize) {
    const Pixels four(4, Grey(1));
    EXPECT_TRUE(kestrava::ResampleByArea(four, 3, 1, 2, 1).empty()) << "four pixels are not 3 x 1";
    EXPECT_TRUE(kestrava::ResampleByArea(four, 2, 2, 0, 1).empty());
    EXPECT_TRUE(kestrava::ResampleByArea(four, 2, 2, 1, 0).empty());
    EXPECT_TRUE(kestrava::ResampleByArea({}, 0, 0, 1, 1).empty());
}

}  // namespace
