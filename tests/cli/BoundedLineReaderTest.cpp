#include "common/cli/BoundedLineReader.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using ag::cli::BoundedLineReader;
using Result = BoundedLineReader::Result;

/// What one call of Next gives.
struct Step {
    Result result;
    std::string text;
    std::int64_t line;
    bool operator==(const Step&) const = default;
};

void PrintTo(const Step& s, std::ostream* os) {
    *os << "{" << static_cast<int>(s.result) << ", " << s.text.size() << " bytes \""
        << s.text.substr(0, 20) << "\", line " << s.line << "}";
}

struct ReaderCase {
    const char* name;
    std::string input;
    std::size_t cap;
    std::vector<Step> steps; ///< up to End, which is given twice
};

using agtest::PrintTo;

const std::string kBom = "\xEF\xBB\xBF";
/// A line of `n` bytes.
std::string Bytes(std::size_t n, char c = 'x') {
    return std::string(n, c);
}

/// Each case is read from a regular file and from a pipe.
class BoundedLineReaderTest
    : public testing::TestWithParam<std::tuple<ReaderCase, agtest::Named<bool>>> {
protected:
    /// A descriptor that reads `input`: a file, or a pipe written by a thread.
    int Open(const std::string& input, bool pipe) {
        if (!pipe) {
            char path[] = "/tmp/line-reader-XXXXXX";
            const int fd = mkstemp(path);
            unlink(path);
            EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
            lseek(fd, 0, SEEK_SET);
            return fd;
        }
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        writer_ = std::thread([input, fd = ends[1]] {
            // Small writes, so that a read may end anywhere, the byte order mark's middle too.
            for (std::size_t at = 0; at < input.size(); at += 2)
                (void)!write(fd, input.data() + at, std::min<std::size_t>(2, input.size() - at));
            close(fd);
        });
        return ends[0];
    }
    void TearDown() override {
        if (writer_.joinable())
            writer_.join();
    }
    std::thread writer_;
};

TEST_P(BoundedLineReaderTest, GivesEachLineWithinTheCap) {
    const auto& [c, source] = GetParam();
    const bool pipe = source.value;
    const int fd = Open(c.input, pipe);
    BoundedLineReader reader(fd, c.cap);
    std::vector<Step> steps;
    for (std::size_t i = 0; i < c.steps.size() + 1; ++i) {
        const Result result = reader.Next();
        steps.push_back({result, result == Result::End ? "" : reader.Text(), reader.LineNumber()});
    }
    // End stays End.
    std::vector<Step> expected = c.steps;
    expected.push_back(expected.back());
    EXPECT_EQ(steps, expected);
    close(fd);
}

const std::size_t kCap = 16;

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedLineReaderTest,
    testing::Combine(
        testing::Values(
            ReaderCase{"Empty", "", kCap, {{Result::End, "", 0}}},
            ReaderCase{"LinesWithAndWithoutEnd",
                       "a\nbb\n\nccc",
                       kCap,
                       {{Result::Line, "a", 1},
                        {Result::Line, "bb", 2},
                        {Result::Line, "", 3},
                        {Result::Line, "ccc", 4},
                        {Result::End, "", 4}}},
            ReaderCase{"CarriageReturnEndsOnlyBeforeLineFeed",
                       "a\r\nb\rc\r\n",
                       kCap,
                       {{Result::Line, "a", 1}, {Result::Line, "b\rc", 2}, {Result::End, "", 2}}},
            ReaderCase{
                "ByteOrderMarkAtTheStartOnly",
                kBom + "a\n" + kBom + "b\n",
                kCap,
                {{Result::Line, "a", 1}, {Result::Line, kBom + "b", 2}, {Result::End, "", 2}}},
            ReaderCase{
                "ByteOrderMarkAlone", kBom, kCap, {{Result::Line, "", 1}, {Result::End, "", 1}}},
            ReaderCase{"StartLikeAByteOrderMark",
                       "\xEF\xBB\n",
                       kCap,
                       {{Result::Line, "\xEF\xBB", 1}, {Result::End, "", 1}}},
            // The cap counts the line alone: no byte order mark, no line end.
            ReaderCase{"LinesOfTheCap",
                       kBom + Bytes(kCap) + "\r\n" + Bytes(kCap, 'y'),
                       kCap,
                       {{Result::Line, Bytes(kCap), 1},
                        {Result::Line, Bytes(kCap, 'y'), 2},
                        {Result::End, "", 2}}},
            // A long line gives its start; the next line is read after it.
            ReaderCase{"LineOneByteTooLong",
                       "a\n" + Bytes(kCap + 1) + "\nb\n",
                       kCap,
                       {{Result::Line, "a", 1},
                        {Result::TooLong, Bytes(kCap), 2},
                        {Result::Line, "b", 3},
                        {Result::End, "", 3}}},
            ReaderCase{"CarriageReturnOfTheLineEndIsNotCounted",
                       Bytes(kCap) + "\r" + "\n",
                       kCap,
                       {{Result::Line, Bytes(kCap), 1}, {Result::End, "", 1}}},
            ReaderCase{"CarriageReturnInsideTheLineCounts",
                       Bytes(kCap) + "\rz\n",
                       kCap,
                       {{Result::TooLong, Bytes(kCap), 1}, {Result::End, "", 1}}},
            ReaderCase{"ByteOrderMarkAndLongFirstLine",
                       kBom + Bytes(kCap + 1),
                       kCap,
                       {{Result::TooLong, Bytes(kCap), 1}, {Result::End, "", 1}}},
            ReaderCase{"LongLineAcrossManyReads",
                       Bytes(200000) + "\nlast",
                       kCap,
                       {{Result::TooLong, Bytes(kCap), 1},
                        {Result::Line, "last", 2},
                        {Result::End, "", 2}}},
            // Lines that cross the reader's buffer keep every byte.
            ReaderCase{"LinesAcrossTheBuffer",
                       Bytes(65535) + "\n" + Bytes(70000, 'y') + "\n",
                       80000,
                       {{Result::Line, Bytes(65535), 1},
                        {Result::Line, Bytes(70000, 'y'), 2},
                        {Result::End, "", 2}}}),
        testing::Values(agtest::Named<bool>{"File", false}, agtest::Named<bool>{"Pipe", true})),
    agtest::CaseName<BoundedLineReaderTest::ParamType>);

/// A source that never ends a line is given up at the cap, not read on.
TEST(BoundedLineReader, EndlessLineEndsAtTheCap) {
    const int fd = open("/dev/zero", O_RDONLY);
    ASSERT_GE(fd, 0);
    BoundedLineReader reader(fd, ag::cli::kMaxListLineBytes);
    EXPECT_EQ(reader.Next(), Result::TooLong);
    EXPECT_EQ(reader.Text(), std::string(ag::cli::kMaxListLineBytes, '\0'));
    EXPECT_EQ(reader.LineNumber(), 1);
    close(fd);
}

TEST(BoundedLineReader, DescriptorThatCannotBeReadFails) {
    for (const auto& [what, path, error] :
         {std::tuple{"a folder", "/", EISDIR}, std::tuple{"a closed descriptor", "", EBADF}}) {
        const int fd = *path ? open(path, O_RDONLY) : 1000;
        BoundedLineReader reader(fd, kCap);
        EXPECT_EQ(reader.Next(), Result::Failed) << what;
        EXPECT_EQ(reader.Error(), error) << what;
        EXPECT_EQ(reader.Next(), Result::Failed) << what;
        if (*path)
            close(fd);
    }
}

} // namespace
