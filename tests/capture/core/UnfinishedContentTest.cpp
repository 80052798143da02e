/*
 * Checks the wording used when a capture was taken before everything on the page was ready. One
 * table of counts and flags is run through the English note, which joins its parts with
 * semicolons, and the Japanese status, which forms one sentence.
 */
#include "capture/core/UnfinishedContent.h"

#include <gtest/gtest.h>

namespace orbisk::capture {
namespace {

TEST(UnfinishedContent, NotesNameEachThingLeftInBothLanguages) {
    // The values are, in order: images on the page, images that did not load, unfinished
    // animations, missing web fonts, page still loading, and deferred content not checked; flags
    // left out are false. Eighteen images with none missing leave both texts empty.
    const struct {
        UnfinishedContent content;
        const char* note;
        const char* status;
    } cases[] = {
        {{18, 0, 0, false}, "", ""},
        {{18, 1, 0, false},
         "some images did not load within 10 seconds: 1 of 18",
         "画像 18 個のうち 1 個が読み込まれないままキャプチャしました。"},
        {{0, 0, 1, false},
         "1 animation did not finish within 10 seconds",
         "アニメーション 1 個が終わらないままキャプチャしました。"},
        {{3, 2, 4, true},
         "some images did not load within 10 seconds: 2 of 3; 4 animations did not finish within "
         "10 seconds; the page's web fonts did not load within 10 seconds",
         "画像 3 個のうち 2 個が読み込まれないまま、アニメーション 4 個が終わらないまま、Web "
         "フォントが読み込まれないままキャプチャしました。"},
        {{0, 0, 0, false, true},
         "the page had not finished loading",
         "ページの読み込みが終わらないままキャプチャしました。"},
        {{2, 1, 0, false, true},
         "the page had not finished loading; some images did not load within 10 seconds: 1 of 2",
         "ページの読み込みが終わらないまま、画像 2 個のうち 1 個が読み込まれないままキャプチャしま"
         "した。"},
        // A page whose scripts kept the check from running is not taken as fully loaded.
        {{0, 0, 0, false, false, true},
         "the page's deferred images and frames could not be checked",
         "後から読み込まれる画像とフレームを確かめられないままキャプチャしました。"},
        {{0, 0, 0, false, true, true},
         "the page had not finished loading; the page's deferred images and frames could not be "
         "checked",
         "ページの読み込みが終わらないまま、後から読み込まれる画像とフレームを確かめられないままキ"
         "ャプチャしました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // Any must agree with the note: true exactly when there is something to say.
        EXPECT_EQ(c.content.Any(), *c.note != '\0');
        EXPECT_EQ(UnfinishedContentNote(c.content, 10), c.note);
        EXPECT_EQ(UnfinishedContentStatus(c.content), c.status);
    }
}

}  // namespace
}  // namespace orbisk::capture
