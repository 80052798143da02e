/*
 * Checks that a status code reads as its number and reason phrase, and that 599 gives the bare
 * number.
 */
#include "cli/core/HttpStatus.h"

#include <gtest/gtest.h>

namespace orbisk::cli {
namespace {

TEST(HttpStatusText, NamesTheStatusWithItsReasonPhrase) {
    EXPECT_EQ(HttpStatusText(404), "404 Not Found");
    EXPECT_EQ(HttpStatusText(500), "500 Internal Server Error");
    EXPECT_EQ(HttpStatusText(503), "503 Service Unavailable");
    EXPECT_EQ(HttpStatusText(599), "599");
}

}  // namespace
}  // namespace orbisk::cli
