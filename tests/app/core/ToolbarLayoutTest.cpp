/*
 * Checks the address box's width: the toolbar less its buttons and 100, with a lower limit.
 */
#include "app/core/ToolbarLayout.h"

#include <gtest/gtest.h>

namespace orbisk::app {
namespace {

TEST(AddressBoxWidth, ToolbarMinusCountedButtonsMinus100) {
    // 800 - 7 * 25 - 100 = 525.
    const std::initializer_list<int> sevenButtons = {25, 25, 25, 25, 25, 25, 25};
    EXPECT_EQ(AddressBoxWidth(800, sevenButtons), 525);
    EXPECT_EQ(AddressBoxWidth(1024, sevenButtons), 749);
    EXPECT_EQ(AddressBoxWidth(800, {30, 25, 25, 25, 25, 25, 25}), 520);
}

TEST(AddressBoxWidth, NarrowToolbarKeepsAUsableBox) {
    // 275 leaves 0 and 100 leaves -175, so both get the minimum.
    EXPECT_EQ(AddressBoxWidth(275, {25, 25, 25, 25, 25, 25, 25}), kMinimumAddressBoxWidth);
    EXPECT_EQ(AddressBoxWidth(100, {25, 25, 25, 25, 25, 25, 25}), kMinimumAddressBoxWidth);
}

}  // namespace
}  // namespace orbisk::app
