/*
 * Covers the two text sources of a batch: the addresses to capture, drawn one by one from the
 * command line and then from a list, and the record in the output folder that links each written
 * file to its address. The record tests write entries with one BatchRecord, alter the folder and
 * file by hand, and read them with a second one, as a later run would.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "capture/core/AddressList.h"
#include "capture/core/BatchRecord.h"

namespace orbisk::capture {
namespace {

// Draws until Next gives an empty optional, so the list is used up afterwards.
std::vector<std::string> AllOf(AddressList& list) {
    std::vector<std::string> addresses;
    while (const auto address = list.Next()) {
        addresses.push_back(*address);
    }
    return addresses;
}

TEST(AddressList, GivesTheCommandLineThenEachListedAddress) {
    // A # starts a comment only as the first character after any blanks, so the one in #anchor
    // stays part of its address. Blanks and the carriage return around an address are dropped, and
    // the last line counts without a line end.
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
    // Asking again after the end keeps giving nothing.
    EXPECT_FALSE(addresses.Next());

    // A null stream means that there is no list.
    AddressList none({}, nullptr);
    EXPECT_FALSE(none.Next());
}

// A list saved by an editor that starts its files with a byte order mark.
TEST(AddressList, SkipsAByteOrderMarkAtTheStartOfTheList) {
    // In the first case a mark left in place would hide the # behind it, and the comment would be
    // taken for an address. A list of nothing but the mark has no addresses.
    const struct {
        const char* text;
        std::vector<std::string> addresses;
    } cases[] = {
        {"\xEF\xBB\xBF# morning pages\nhttp://a/\n", {"http://a/"}},
        {"\xEF\xBB\xBFhttp://a/\nhttp://b/\n", {"http://a/", "http://b/"}},
        {"\xEF\xBB\xBF", {}},
        // Only the list's first characters can be one.
        {"http://a/\n\xEF\xBB\xBFhttp://b/\n", {"http://a/", "\xEF\xBB\xBFhttp://b/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream list(c.text);
        // The command line's address comes first, so the mark has to be looked for when the list
        // is first read, not at the first call of Next.
        AddressList addresses({"first"}, &list);
        std::vector<std::string> expected = {"first"};
        expected.insert(expected.end(), c.addresses.begin(), c.addresses.end());
        EXPECT_EQ(AllOf(addresses), expected);
    }
}

TEST(AddressList, ReadsTheListOnlyAsAddressesAreAskedFor) {
    std::istringstream list("http://a/\nhttp://b/\nhttp://c/\n");
    AddressList addresses({}, &list);
    ASSERT_EQ(addresses.Next(), "http://a/");
    // The first line is nine characters and its line end, so exactly one line was consumed;
    // reading ahead would have moved the position to 20 or 30.
    EXPECT_EQ(list.tellg(), std::streampos(10));
}

TEST(BatchRecord, ResumesOnlyAddressesWhoseFileIsStillInTheFolder) {
    test::TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    {
        // The block ends this record's life before the file is edited and read below.
        BatchRecord record(folder);
        record.Add("A.png", "http://a/");
        // A tab separates file name and address, so only the first one in a line may split it;
        // this address has to come back with its own tab.
        record.Add("B.png", "http://b/\tpage");
        record.Add("Gone.png", "http://gone/");
        record.Add("Never.png", "http://line\nbreak/");
    }
    // Gone.png is recorded but never created, so its address has to count as not yet captured.
    test::WriteBytes(dir.File("A.png"), "png");
    test::WriteBytes(dir.File("B.png"), "png");
    // This file and sub/x.png do exist, so their entries below must be refused for the name alone,
    // not because the file is missing.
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

    // Opening the record again must keep the earlier entries, and ReadEarlierBatches has to run
    // before WrittenFile is asked about them.
    BatchRecord record(folder);
    record.ReadEarlierBatches();
    EXPECT_EQ(record.WrittenFile("http://a/"), "A.png");
    EXPECT_EQ(record.WrittenFile("http://b/\tpage"), "B.png");
    for (const char* address : {"http://gone/", "http://line", "http://hidden/", "http://sub/",
                                "http://up/", "http://new/"}) {
        EXPECT_FALSE(record.WrittenFile(address)) << address;
    }
}

TEST(BatchRecord, RefusesAFolderItCannotWriteIn) {
    // The constructor itself throws, so the failure shows before any entry is added.
    EXPECT_THROW(BatchRecord("/nonexistent-folder-of-orbisk/"), std::runtime_error);
}

}  // namespace
}  // namespace orbisk::capture
