#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/core/GalleryPage.h"

namespace orbisk::cli {
namespace {

using Outcome = BatchTally::Outcome;

GalleryEntry Written(int position, std::string title, std::string file) {
    GalleryEntry entry;
    entry.position = position;
    entry.address = "http://example.com/" + std::to_string(position);
    entry.link = entry.address;
    entry.title = std::move(title);
    entry.outcome = Outcome::Written;
    entry.file = std::move(file);
    entry.thumbnail = entry.file + ".jpg";
    entry.thumbnailWidth = 320;
    entry.thumbnailHeight = 480;
    entry.width = 1024;
    entry.height = 3000;
    entry.bytes = 1234567;
    entry.seconds = 2.26;
    return entry;
}

GalleryEntry Failed(int position, std::string address, std::string reason) {
    GalleryEntry entry;
    entry.position = position;
    entry.address = address;
    entry.link = std::move(address);
    entry.error = std::move(reason);
    entry.seconds = 0.5;
    return entry;
}

// The one <article> of the page that holds needle.
std::string EntryHolding(const std::string& html, const std::string& needle) {
    const size_t at = html.find(needle);
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = html.rfind("<article", at);
    const size_t end = html.find("</article>", at);
    return html.substr(start, end - start);
}

TEST(HtmlEscaped, EscapesForTextAndAttributesAndKeepsUtf8) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"plain", "plain"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"&amp; already", "&amp;amp; already"},
        {"שלום עולם", "שלום עולם"},
        {"日本語 ページ", "日本語 ページ"},
        {"bad \xff byte \xC3", "bad \xEF\xBF\xBD byte \xEF\xBF\xBD"},
        {std::string("nul \0 and \x1b", 11), "nul \xEF\xBF\xBD and \xEF\xBF\xBD"},
        {"tab\tand\nline", "tab\tand\nline"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlEscaped(c.text), c.escaped) << c.text;
    }
}

TEST(RelativeUrl, KeepsEveryByteOfTheFileNameInsideTheFolder) {
    const struct {
        const char* name;
        const char* url;
    } cases[] = {
        {"Alpha.png", "Alpha.png"},
        {"My page (2).png", "My%20page%20%282%29.png"},
        {"#1 100%.png", "%231%20100%25.png"},
        {"say \"hi\" 'there'.png", "say%20%22hi%22%20%27there%27.png"},
        {"a?b&c=d.png", "a%3Fb%26c%3Dd.png"},
        {"http:x.png", "http%3Ax.png"},
        {"../up.png", "..%2Fup.png"},
        {"..", "%2E%2E"},
        {"日本.png", "%E6%97%A5%E6%9C%AC.png"},
        {"<b>.png", "%3Cb%3E.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelativeUrl(c.name), c.url) << c.name;
    }
}

TEST(AddressWithoutPassword, DropsThePasswordAndKeepsTheRest) {
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"http://alice:s3cret@example.com/a", "http://alice@example.com/a"},
        {"https://alice:p@ss:w@example.com:8443/?q=@x", "https://alice@example.com:8443/?q=@x"},
        {"http://alice@example.com/", "http://alice@example.com/"},
        {"http://example.com:8080/a@b", "http://example.com:8080/a@b"},
        {"alice:s3cret@example.com", "alice@example.com"},
        {"file:///home/me/page.html", "file:///home/me/page.html"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddressWithoutPassword(c.address), c.shown) << c.address;
    }
}

// Whatever a page's title, address, reason or file name holds, it is text of the page: it opens
// no element, ends no attribute and runs no script, and its link stays in the folder.
TEST(GalleryPage, EveryTextOfAPageIsEscapedWhereItStands) {
    const struct {
        GalleryEntry entry;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {Written(0, "He said \"hi\" & <script>alert(1)</script>", "a.png"),
         {"<h2 dir=\"auto\"><bdi>He said &quot;hi&quot; &amp; &lt;script&gt;alert(1)&lt;/script&gt;"
          "</bdi></h2>"},
         {"<script>"}},
        {Written(1, "&amp; &lt;b&gt;", "b.png"), {"<bdi>&amp;amp; &amp;lt;b&amp;gt;</bdi>"}, {}},
        {Written(2, "שלום \"עולם\" 2", "c.png"),
         {"<h2 dir=\"auto\"><bdi>שלום &quot;עולם&quot; 2</bdi></h2>"},
         {}},
        {Written(3, "t", "my page #1 100%.png"),
         {"href=\"my%20page%20%231%20100%25.png\"",
          "src=\".thumbs/my%20page%20%231%20100%25.png.jpg\"", "<bdi>my page #1 100%.png</bdi>"},
         {"href=\"my page"}},
        {Written(4, "t", "say \"hi\" <now>.png"),
         {"href=\"say%20%22hi%22%20%3Cnow%3E.png\"",
          "<bdi>say &quot;hi&quot; &lt;now&gt;.png</bdi>"},
         {"say \"hi\""}},
        {Failed(5, "http://alice:s3cret@example.com/a?x=\"<y>\"&z",
                "cannot load http://alice@example.com/ <b>'no'</b>"),
         {"<a href=\"http://alice@example.com/a?x=&quot;&lt;y&gt;&quot;&amp;z\"><bdi>"
          "http://alice@example.com/a?x=&quot;&lt;y&gt;&quot;&amp;z</bdi></a>",
          "<bdi>cannot load http://alice@example.com/ &lt;b&gt;&#39;no&#39;&lt;/b&gt;</bdi>"},
         {"s3cret", "<b>"}},
        {Failed(6, "javascript:alert(\"x\")", "javascript:alert(\"x\") is a script"),
         {"<p class=\"address\"><bdi>javascript:alert(&quot;x&quot;)</bdi></p>"},
         {"href=\"javascript"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.position);
        const std::string html = GalleryPageHtml({c.entry}, {});
        for (const std::string& text : c.present) {
            EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(html.find(text), std::string::npos) << text << "\n" << html;
        }
    }
}

TEST(GalleryPage, TheTallyIsOnTopAndFailedPagesStandOutWithoutAThumbnail) {
    GalleryEntry skipped = Written(2, "Earlier", "earlier.png");
    skipped.outcome = Outcome::Skipped;
    GalleryEntry warned = Written(0, "Gone", "Gone.png");
    warned.warnings = {"the server answered 404 Not Found", "an alert said <hi>"};
    const std::vector<GalleryEntry> entries = {
        warned, Failed(1, "http://closed.example/", "cannot load http://closed.example/"), skipped,
        Written(3, "Alpha", "Alpha.png")};

    const std::string running = GalleryPageHtml(entries, {.inProgress = 4});
    EXPECT_NE(running.find("<p class=\"tally\">2 written, 1 skipped, 1 failed, 4 in progress"),
              std::string::npos)
        << running;
    EXPECT_NE(running.find("the batch is running"), std::string::npos);

    const std::string html = GalleryPageHtml(entries, {.finished = true, .seconds = 31.54});
    const size_t tally = html.find(
        "<p class=\"tally\">2 pages written, 1 skipped, 1 failed in "
        "31.5 seconds</p>");
    ASSERT_NE(tally, std::string::npos) << html;
    EXPECT_LT(tally, html.find("<article"));
    EXPECT_EQ(html.find("the batch is running"), std::string::npos);
    EXPECT_NE(html.find(kGalleryGenerator), std::string::npos);

    const std::string failed = EntryHolding(html, "closed.example");
    EXPECT_NE(failed.find("class=\"entry failed\""), std::string::npos) << failed;
    EXPECT_NE(failed.find("<span class=\"status\">failed</span>"), std::string::npos) << failed;
    EXPECT_NE(failed.find("<p class=\"reason\"><bdi>cannot load http://closed.example/"),
              std::string::npos)
        << failed;
    EXPECT_EQ(failed.find("<img"), std::string::npos) << failed;
    EXPECT_NE(html.find(".entry.failed{border:6px solid #d00000"), std::string::npos);

    const std::string gone = EntryHolding(html, "Gone.png");
    EXPECT_NE(gone.find("class=\"entry written\""), std::string::npos) << gone;
    EXPECT_NE(gone.find("<img src=\".thumbs/Gone.png.jpg\" width=\"320\" height=\"480\""),
              std::string::npos)
        << gone;
    EXPECT_NE(gone.find("1024 × 3000 pixels, 1,234,567 bytes, 2.3 seconds"), std::string::npos)
        << gone;
    EXPECT_NE(gone.find("<li><bdi>an alert said &lt;hi&gt;</bdi></li>"), std::string::npos) << gone;
    EXPECT_NE(EntryHolding(html, "earlier.png").find("<span class=\"status\">skipped</span>"),
              std::string::npos);
}

// Sorting needs nothing but the page itself: each entry carries its rank in each order, which the
// checked radio button makes its flex order.
TEST(GalleryPage, SortsByListOrderTitleOrStatusWithNothingFromElsewhere) {
    GalleryEntry untitled = Written(0, "", "u.png");
    const std::vector<GalleryEntry> entries = {Written(3, "beta", "b.png"), untitled,
                                               Written(2, "Alpha", "a.png"),
                                               Failed(1, "http://x.example/", "cannot load")};
    const std::string html = GalleryPageHtml(entries, {.finished = true});
    const struct {
        const char* file;
        const char* ranks;
    } cases[] = {
        {"u.png", "--order:0;--title:2;--status:1"},
        {"cannot load", "--order:1;--title:3;--status:0"},
        {"a.png", "--order:2;--title:0;--status:2"},
        {"b.png", "--order:3;--title:1;--status:3"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(EntryHolding(html, c.file).find(c.ranks), std::string::npos)
            << c.file << "\n"
            << EntryHolding(html, c.file);
    }
    EXPECT_LT(html.find("u.png"), html.find("cannot load"));
    EXPECT_LT(html.find("a.png"), html.find("b.png"));
    EXPECT_NE(html.find("#by-title:checked~.sheet>.entry{order:var(--title)}"), std::string::npos);
    EXPECT_NE(html.find("#by-status:checked~.sheet>.entry{order:var(--status)}"),
              std::string::npos);
    for (const char* elsewhere : {"<script", "<link", "@import", "url(", "src=\"http", "//fonts"}) {
        EXPECT_EQ(html.find(elsewhere), std::string::npos) << elsewhere;
    }
}

}  // namespace
}  // namespace orbisk::cli
