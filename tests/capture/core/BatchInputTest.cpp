#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "capture/core/AddressList.h"
#include "capture/core/BatchRecord.h"

namespace orbisk::capture {
namespace {

std::vector<std::string> AllOf(AddressList& list) {
    std::vector<std::string> addresses;
    while (const auto address = list.Next()) {
        addresses.push_back(*address);
    }
    return addresses;
}

TEST(AddressList, GivesTheCommandLineThenEachListedAddress) {
    std::istringstream list(
        "# morning pages\n"
        "http://a/\n"
        "\n"
        "   \t\n"
        "  http://b/ \r\n"
        "   # indented comment\n"
        "http://c/#anchor\n"
        "http://d/");
    AddressList addresses({"first", "second"}, &list);
    EXPECT_EQ(AllOf(addresses),
              (std::vector<std::string>{"first", "second", "http://a/", "http://b/",
                                        "http://c/#anchor", "http://d/"}));
    EXPECT_FALSE(addresses.Next());

    AddressList none({}, nullptr);
    EXPECT_FALSE(none.Next());
}

TEST(AddressList, ReadsTheListOnlyAsAddressesAreAskedFor) {
    std::istringstream list("http://a/\nhttp://b/\nhttp://c/\n");
    AddressList addresses({}, &list);
    ASSERT_EQ(addresses.Next(), "http://a/");
    EXPECT_EQ(list.tellg(), std::streampos(10));
}

TEST(BatchRecord, ResumesOnlyAddressesWhoseFileIsStillInTheFolder) {
    test::TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    {
        BatchRecord record(folder);
        record.Add("A.png", "http://a/");
        record.Add("B.png", "http://b/\tpage");
        record.Add("Gone.png", "http://gone/");
        record.Add("Never.png", "http://line\nbreak/");
    }
    test::WriteBytes(dir.File("A.png"), "png");
    test::WriteBytes(dir.File("B.png"), "png");
    test::WriteBytes(dir.File(".hidden.png"), "png");
    std::filesystem::create_directory(dir.File("sub"));
    test::WriteBytes(dir.File("sub/x.png"), "png");
    // Lines a person or another program may have put there.
    {
        std::ofstream edited(dir.File(BatchRecord::kFileName), std::ios::app);
        edited << "no tab here\n"
               << ".hidden.png\thttp://hidden/\n"
               << "sub/x.png\thttp://sub/\n"
               << "../A.png\thttp://up/\n";
    }

    BatchRecord record(folder);
    record.ReadEarlierBatches();
    EXPECT_EQ(record.WrittenFile("http://a/"), "A.png");
    EXPECT_EQ(record.WrittenFile("http://b/\tpage"), "B.png");
    for (const char* address : {"http://gone/", "http://line", "http://hidden/", "http://sub/",
                                "http://up/", "http://new/"}) {
        EXPECT_FALSE(record.WrittenFile(address)) << address;
    }
}

// A disk that fills stops the record at the page's line or in the middle of it: the line is refused
// whole, naming the system's reason, and the record keeps the lines it had, so that the next line
// is read back as its own.
TEST(BatchRecord, ALineThatCannotBeWrittenWholeIsRefusedAndLeavesNoPartOfIt) {
    test::TempDir dir;
    const std::string path = dir.File(BatchRecord::kFileName);
    BatchRecord record(dir.Path().string() + "/");
    record.Add("A.png", "http://a/");
    const std::string before = test::ReadBytes(path);
    for (const rlim_t room : {0, 5}) {
        SCOPED_TRACE(room);
        const test::FileSizeLimit limit(before.size() + room);
        try {
            record.Add("B.png", "http://b/");
            ADD_FAILURE() << "the line was written";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::strerror(EFBIG)), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(test::ReadBytes(path), before);
    }
    record.Add("C.png", "http://c/");
    EXPECT_EQ(test::ReadBytes(path), before + "C.png\thttp://c/\n");
}

// Someone who can write in the folder could make the record lead to any file of the user's.
TEST(BatchRecord, ARecordThatIsALinkIsRefusedAndWhatItLeadsToIsLeftAlone) {
    for (const bool leadsToAFile : {true, false}) {
        SCOPED_TRACE(leadsToAFile);
        test::TempDir dir;
        const std::string elsewhere = dir.File("notes.txt");
        if (leadsToAFile) {
            test::WriteBytes(elsewhere, "someone else's");
        }
        std::filesystem::create_directory(dir.File("out"));
        const std::string record = dir.File("out/") + BatchRecord::kFileName;
        std::filesystem::create_symlink(elsewhere, record);
        try {
            BatchRecord opened(dir.File("out/"));
            opened.Add("A.png", "http://a/");
            ADD_FAILURE() << "the record was opened";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(record + " is a symbolic link"), std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(std::filesystem::is_symlink(record));
        if (leadsToAFile) {
            EXPECT_EQ(test::ReadBytes(elsewhere), "someone else's");
        } else {
            EXPECT_FALSE(std::filesystem::exists(elsewhere));
        }
    }
}

TEST(BatchRecord, RefusesAFolderItCannotWriteIn) {
    EXPECT_THROW(BatchRecord("/nonexistent-folder-of-orbisk/"), std::runtime_error);
}

}  // namespace
}  // namespace orbisk::capture
