#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "cli/core/GalleryFolder.h"
#include "cli/core/GalleryPage.h"
#include "support/TempDir.h"

namespace orbisk::cli {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

std::string RefusalOf(const std::string& folder) {
    try {
        const GalleryFolder gallery(folder);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// What the gallery must not write over stops it before it writes anything: the user's own
// index.html, a folder of thumbnails that leads elsewhere, a gallery another batch is writing.
TEST(GalleryFolder, RefusesWhatItMustNotWriteOver) {
    const TempDir dir;
    const std::string elsewhere = dir.File("elsewhere");
    fs::create_directory(elsewhere);
    const std::string notes = dir.File("notes.html");
    WriteBytes(notes, "<html>the user's notes</html>");
    int lock = -1;
    const struct {
        const char* name;
        std::function<void(const std::string& folder)> prepare;
        std::string refusal;
    } cases[] = {
        {"own",
         [](const std::string& folder) {
             WriteBytes(folder + "index.html", "<html>the user's own page</html>");
         },
         "own/index.html is not a batch's gallery; --gallery does not replace it"},
        {"folder", [](const std::string& folder) { fs::create_directory(folder + "index.html"); },
         "folder/index.html is not a batch's gallery"},
        {"link",
         [&](const std::string& folder) { fs::create_symlink(notes, folder + "index.html"); },
         "link/index.html is a symbolic link that leads to no batch's gallery; --gallery does not "
         "replace it"},
        {"dangling",
         [&](const std::string& folder) {
             fs::create_symlink(dir.File("nothing.html"), folder + "index.html");
         },
         "dangling/index.html is a symbolic link that leads to no batch's gallery"},
        {"linked",
         [&](const std::string& folder) {
             fs::create_directory_symlink(elsewhere, folder + ".thumbs");
         },
         "linked/.thumbs is a symbolic link"},
        {"busy",
         [&](const std::string& folder) {
             fs::create_directory(folder + ".thumbs");
             lock = ::open((folder + ".thumbs").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
         },
         "another batch is writing its gallery into this folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.File(c.name) + "/";
        fs::create_directory(folder);
        c.prepare(folder);
        const std::string refusal = RefusalOf(folder);
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
    EXPECT_EQ(ReadBytes(dir.File("own/index.html")), "<html>the user's own page</html>");
    for (const char* linked : {"link", "dangling"}) {
        EXPECT_TRUE(fs::is_symlink(dir.File(linked) + "/index.html")) << linked;
        EXPECT_FALSE(fs::exists(dir.File(linked) + "/.thumbs")) << linked;
    }
    EXPECT_EQ(ReadBytes(notes), "<html>the user's notes</html>");
    EXPECT_FALSE(fs::exists(dir.File("nothing.html")));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    ::close(lock);
    // Once the other batch has ended, the gallery is this one's.
    EXPECT_EQ(RefusalOf(dir.File("busy") + "/"), "");
}

// A gallery of an earlier batch is replaced whole, and a link planted in its place is replaced,
// not written through; what a batch ended outright was writing goes.
TEST(GalleryFolder, ReplacesTheEarlierGalleryAndLeavesNoHalfWrittenFile) {
    const TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    const std::string earlier = std::string(kGalleryGenerator) + "\n<p>earlier</p>";
    WriteBytes(folder + "index.html", earlier);
    fs::create_directory(folder + ".thumbs");
    WriteBytes(folder + ".thumbs/.Page.png.jpg.Ab12Cd", "half a thumbnail");
    // In the user's folder only the batch's list of files being written says what is half-written:
    // a name alone does not.
    WriteBytes(folder + ".index.html.Ef34Gh", "the user's");
    {
        const GalleryFolder gallery(folder);
        EXPECT_FALSE(fs::exists(folder + ".thumbs/.Page.png.jpg.Ab12Cd"));
        EXPECT_EQ(ReadBytes(folder + ".index.html.Ef34Gh"), "the user's");
        EXPECT_EQ(ReadBytes(folder + "index.html"), earlier);
        gallery.WritePage("<p>this batch</p>");
        EXPECT_EQ(ReadBytes(folder + "index.html"), "<p>this batch</p>");

        WriteBytes(dir.File("notes.txt"), "someone else's");
        fs::remove(folder + "index.html");
        fs::create_symlink(dir.File("notes.txt"), folder + "index.html");
        gallery.WritePage("<p>again</p>");
        EXPECT_FALSE(fs::is_symlink(folder + "index.html"));
        EXPECT_EQ(ReadBytes(folder + "index.html"), "<p>again</p>");
        EXPECT_EQ(ReadBytes(dir.File("notes.txt")), "someone else's");
    }
    const std::string refusal = RefusalOf(folder);
    EXPECT_NE(refusal.find("is not a batch's gallery"), std::string::npos) << refusal;
}

}  // namespace
}  // namespace orbisk::cli
