#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "cli/core/AddressFeed.h"
#include "cli/core/AddressList.h"
#include "cli/core/BatchRecord.h"
#include "files/InputError.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace orbisk::cli {
namespace {

// Drains the list: an empty result from Next ends the loop, so a second call on the same list
// gives nothing.
std::vector<std::string> AllOf(AddressList& list) {
    std::vector<std::string> addresses;
    while (const auto address = list.Next()) {
        addresses.push_back(*address);
    }
    return addresses;
}

TEST(AddressList, GivesTheCommandLineThenEachListedAddress) {
    // The lines cover what has to be stripped or skipped: blanks at either end, a carriage return,
    // empty lines and comments behind blanks. A # later in a line belongs to the address, and the
    // last address counts although no newline follows it.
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

// A list saved by an editor that starts its files with a byte order mark.
TEST(AddressList, SkipsAByteOrderMarkAtTheStartOfTheList) {
    // In these literals \xBF is followed by #, h or the closing quote, none of them a hex digit,
    // so the escape ends there. A letter from a to f in that place would be taken into the number.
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
    // The first line is 9 characters and a newline, so position 10 shows that nothing past it was
    // read.
    EXPECT_EQ(list.tellg(), std::streampos(10));
}

// A line longer than any address stops the list there, naming the line, before it takes more
// memory: a file that is no list of lines (/dev/zero) is never read whole.
TEST(AddressList, ALineLongerThanTheLimitEndsTheListNamingTheLine) {
    const std::string longest(AddressList::kMaxLineBytes, 'a');
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> addresses;  // given before the end
        size_t failingLine;                  // 0 for none
    } cases[] = {
        {"at the limit",
         "http://a/\n" + longest + "\nhttp://b/\n",
         {"http://a/", longest, "http://b/"},
         0},
        {"at the limit, the list's last", "# c\n" + longest, {longest}, 0},
        {"one byte over", "http://a/\n# c\n" + longest + "a\nhttp://b/\n", {"http://a/"}, 3},
        {"over, first", longest + longest, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream text(c.text);
        AddressList list({}, &text);
        std::vector<std::string> given;
        try {
            while (const auto address = list.Next()) {
                given.push_back(*address);
            }
            EXPECT_EQ(c.failingLine, 0u) << "the list was read to its end";
        } catch (const files::InputError& e) {
            EXPECT_EQ(e.GetKind(), files::InputError::Kind::TooLarge);
            EXPECT_EQ(e.Line(), c.failingLine);
            EXPECT_EQ(e.Limit(), AddressList::kMaxLineBytes);
            EXPECT_FALSE(list.Next());
        }
        EXPECT_EQ(given, c.addresses);
        if (c.failingLine > 0) {
            EXPECT_LE(size_t(text.tellg()), c.text.find(longest) + AddressList::kMaxLineBytes + 1);
        }
    }
}

// A list whose text comes only as the test sends it, as from a pipe whose writer pauses.
class HeldList : public std::streambuf {
public:
    void Send(const std::string& text) {
        std::lock_guard lock(mutex_);
        pending_ += text;
        changed_.notify_all();
    }
    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

protected:
    // The stream calls this when its buffer is used up, and it blocks until text or the close
    // comes. Pending text is looked at before the end is reported, so what was sent before Close
    // is still read.
    int_type underflow() override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !pending_.empty() || closed_; });
        if (pending_.empty()) {
            return traits_type::eof();
        }
        // The get area points into current_, and the stream reads it without the lock. Send
        // therefore adds only to pending_; adding to the string being read could reallocate it
        // under the reader.
        current_ = std::exchange(pending_, std::string());
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        return traits_type::to_int_type(current_.front());
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string pending_;
    std::string current_;
    bool closed_ = false;
};

// Counts the feed's calls that an address has come.
class Arrivals {
public:
    // The returned call keeps a pointer to this object, so an Arrivals has to outlive the feed.
    // The tests declare it first, which destroys it last.
    std::function<void()> Call() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++count_;
            changed_.notify_all();
        };
    }
    int Count() {
        std::lock_guard lock(mutex_);
        return count_;
    }
    // Returns false after 30 seconds, so a call that does not come fails a test instead of hanging
    // it.
    bool WaitBeyond(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ > count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// What the feed gives, taking again after each call that an address has come.
AddressFeed::State TakeWhenCome(AddressFeed& feed, Arrivals& arrivals, std::string& address) {
    for (;;) {
        // The count is read before Take. If an address comes between a Waiting answer and the
        // wait, the count is already beyond seen and the wait returns at once; read after Take,
        // that call would be missed.
        const int seen = arrivals.Count();
        const AddressFeed::State state = feed.Take(address);
        if (state != AddressFeed::State::Waiting || !arrivals.WaitBeyond(seen)) {
            return state;
        }
    }
}

TEST(AddressFeed, GivesEveryAddressInOrderThenTheEnd) {
    std::istringstream text("http://a/\n# c\nhttp://b/\n\nhttp://c/\nhttp://d/\n");
    AddressList list({"first"}, &text);
    Arrivals arrivals;
    AddressFeed feed(list, 2, arrivals.Call());
    std::vector<std::string> given;
    std::string address;
    while (TakeWhenCome(feed, arrivals, address) == AddressFeed::State::Given) {
        given.push_back(address);
    }
    EXPECT_EQ(given, (std::vector<std::string>{"first", "http://a/", "http://b/", "http://c/",
                                               "http://d/"}));
    EXPECT_EQ(feed.Take(address), AddressFeed::State::Ended);
}

TEST(AddressFeed, TakingNeverWaitsForTheList) {
    HeldList held;
    std::istream text(&held);
    AddressList list({}, &text);
    Arrivals arrivals;
    AddressFeed feed(list, 4, arrivals.Call());
    std::string address;
    // Nothing has been sent, so the reading thread can get no further than underflow, and Take has
    // to answer without waiting for it.
    EXPECT_EQ(feed.Take(address), AddressFeed::State::Waiting);

    held.Send("http://a/\nhttp://b/\n");
    ASSERT_EQ(TakeWhenCome(feed, arrivals, address), AddressFeed::State::Given);
    EXPECT_EQ(address, "http://a/");
    ASSERT_EQ(TakeWhenCome(feed, arrivals, address), AddressFeed::State::Given);
    EXPECT_EQ(address, "http://b/");
    // The reading thread now waits for the list's next line.
    EXPECT_EQ(feed.Take(address), AddressFeed::State::Waiting);

    const int seen = arrivals.Count();
    held.Send("http://c/\n");
    // Take is called just once after this wait, so the address must be ready by the time the feed
    // makes its call.
    ASSERT_TRUE(arrivals.WaitBeyond(seen));
    ASSERT_EQ(feed.Take(address), AddressFeed::State::Given);
    EXPECT_EQ(address, "http://c/");
    held.Close();
    EXPECT_EQ(TakeWhenCome(feed, arrivals, address), AddressFeed::State::Ended);
}

// The feed ends where the list failed, having given every address before, and keeps the reason.
TEST(AddressFeed, AListThatFailsEndsTheFeedWithTheReason) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        std::istringstream text("http://a/\nhttp://b/\n" +
                                std::string(AddressList::kMaxLineBytes + (fails ? 1 : 0), 'c'));
        AddressList list({"first"}, &text);
        Arrivals arrivals;
        AddressFeed feed(list, 1, arrivals.Call());
        std::vector<std::string> given;
        std::string address;
        while (TakeWhenCome(feed, arrivals, address) == AddressFeed::State::Given) {
            given.push_back(address);
        }
        EXPECT_EQ(given.size(), fails ? 3u : 4u);
        const std::optional<files::InputError> failure = feed.Failure();
        ASSERT_EQ(failure.has_value(), fails);
        if (fails) {
            EXPECT_EQ(failure->Line(), 3u);
        }
    }
}

TEST(BatchRecord, ResumesOnlyAddressesWhoseFileIsStillInTheFolder) {
    test::TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    {
        BatchRecord record(folder);
        record.Add("A.png", "http://a/");
        record.Add("B.png", "http://b/\tpage");
        record.Add("Gone.png", "http://gone/");
        record.Add("Break.png", "http://line\nbreak/\r");
    }
    test::WriteBytes(dir.File("Break.png"), "png");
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
    // Held in one line, so that a batch that resumes knows it too.
    EXPECT_EQ(record.WrittenFile("http://line\nbreak/\r"), "Break.png");
    EXPECT_NE(test::ReadBytes(dir.File(BatchRecord::kFileName))
                  .find("Break.png\thttp://line%0Abreak/%0D\n"),
              std::string::npos);
    for (const char* address : {"http://gone/", "http://line", "http://hidden/", "http://sub/",
                                "http://up/", "http://new/"}) {
        EXPECT_FALSE(record.WrittenFile(address)) << address;
    }
}

// A batch ended outright between a page's line and its file's naming leaves a line whose file is
// not there; the page that later takes that name owns the file, not the address of the old line.
// A file that did not take its name takes its line back.
TEST(BatchRecord, AFileBelongsToTheLastLineThatNamesIt) {
    test::TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    {
        BatchRecord record(folder);
        record.Add("Same.png", "http://never-named/");
        record.Add("Same.png", "http://named/");
        record.BeginAdding("Other.png", "http://taken-back/");
        record.EndAdding(false);
        record.BeginAdding("Other.png", "http://kept/");
        record.EndAdding(true);
    }
    test::WriteBytes(dir.File("Same.png"), "png");
    test::WriteBytes(dir.File("Other.png"), "png");
    EXPECT_EQ(test::ReadBytes(dir.File(BatchRecord::kFileName)),
              "Same.png\thttp://never-named/\nSame.png\thttp://named/\nOther.png\thttp://kept/\n");

    BatchRecord record(folder);
    record.ReadEarlierBatches();
    EXPECT_FALSE(record.WrittenFile("http://never-named/"));
    EXPECT_EQ(record.WrittenFile("http://named/"), "Same.png");
    EXPECT_FALSE(record.WrittenFile("http://taken-back/"));
    EXPECT_EQ(record.WrittenFile("http://kept/"), "Other.png");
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
    // The line to add is 16 bytes: 5 of name, a tab, 9 of address and a newline. With room 0 no
    // byte fits; with room 5 exactly B.png fits, which leaves a part to be taken back. A write
    // past the limit fails with EFBIG.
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
    // The limit ended with its turn of the loop, so this line goes through and must start right
    // after the first one.
    record.Add("C.png", "http://c/");
    EXPECT_EQ(test::ReadBytes(path), before + "C.png\thttp://c/\n");
}

// Someone who can write in the folder could make the record lead to any file of the user's.
// A named pipe at the name would hold the batch for good, waiting for a reader.
TEST(BatchRecord, ARecordThatIsALinkOrNotAFileIsRefusedAndWhatItLeadsToIsLeftAlone) {
    enum class Planted { LinkToAFile, DanglingLink, NamedPipe };
    for (const Planted planted :
         {Planted::LinkToAFile, Planted::DanglingLink, Planted::NamedPipe}) {
        SCOPED_TRACE(int(planted));
        test::TempDir dir;
        const std::string elsewhere = dir.File("notes.txt");
        if (planted == Planted::LinkToAFile) {
            test::WriteBytes(elsewhere, "someone else's");
        }
        std::filesystem::create_directory(dir.File("out"));
        const std::string record = dir.File("out/") + BatchRecord::kFileName;
        if (planted == Planted::NamedPipe) {
            ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink(elsewhere, record);
        }
        try {
            BatchRecord opened(dir.File("out/"));
            opened.Add("A.png", "http://a/");
            ADD_FAILURE() << "the record was opened";
        } catch (const std::runtime_error& e) {
            const std::string why =
                planted == Planted::NamedPipe ? " is not a regular file" : " is a symbolic link";
            EXPECT_NE(std::string(e.what()).find(record + why), std::string::npos) << e.what();
        }
        if (planted == Planted::NamedPipe) {
            EXPECT_TRUE(std::filesystem::is_fifo(record));
        } else {
            EXPECT_TRUE(std::filesystem::is_symlink(record));
        }
        if (planted == Planted::LinkToAFile) {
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
}  // namespace orbisk::cli
