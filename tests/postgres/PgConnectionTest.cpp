// One libpq connection driven through its waiter: the caller's loop gets the thread back while
// a query runs, a stop request cancels the query on the server, and no wait outlasts its limit.
#include "common/archive/PgConnection.h"
#include "common/transfer/EasyHandle.h"
#include "common/transfer/TransferLoop.h"
#include "tests/postgres/PgArchiveFixtures.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

using ag::archive::EPgFailure;
using ag::archive::PgConnection;
using ag::archive::PgLimits;
using Clock = std::chrono::steady_clock;

/// A PollWaiter that counts its calls and the sockets it was given.
class CountingWaiter final : public ag::archive::SocketWaiter {
public:
    bool Wait(int fd, bool forWrite, Clock::time_point until) override {
        ++calls;
        lastFd = fd;
        return poll_.Wait(fd, forWrite, until);
    }
    int calls = 0;
    int lastFd = -1;

private:
    ag::archive::PollWaiter poll_;
};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(PgConnection, TheWaiterHasTheThreadWhileAQueryRuns) {
    const pgtest::FreshDatabase database;
    CountingWaiter waiter;
    PgConnection connection(database.Address(), PgLimits{}, waiter, {});
    connection.Connect();
    const int afterConnect = waiter.calls;
    const PgConnection::Rows rows = connection.Run("SELECT pg_sleep(0.3), $1::int + 1", {"41"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(1), "42");
    // A 0.3 s answer waited for in slices of at most 25 ms.
    EXPECT_GE(waiter.calls - afterConnect, 5);
    EXPECT_GE(waiter.lastFd, 0);
}

/// Waits on the transfer loop, as the command line's waiter does on its request engine.
class LoopWaiter final : public ag::archive::SocketWaiter {
public:
    explicit LoopWaiter(ag::TransferLoop& loop) : loop_(loop) {}
    bool Wait(int fd, bool forWrite, Clock::time_point until) override {
        return loop_.WaitForSocket(fd, forWrite, until);
    }

private:
    ag::TransferLoop& loop_;
};

TEST(PgConnection, APhotoUnderWayGoesOnWhileAQueryWaitsOnTheTransferLoop) {
    agtest::LoopbackServer site;
    agtest::LoopbackServer::Reply slow = agtest::LoopbackServer::Reply::Ok("photo bytes");
    slow.stall = std::chrono::milliseconds(100);
    site.Add("/photo", slow);
    const pgtest::FreshDatabase database;
    ag::TransferLoop loop;
    LoopWaiter waiter(loop);
    PgConnection connection(database.Address(), PgLimits{}, waiter, {});
    connection.Connect();

    ag::EasyHandle easy;
    agtest::StringSink sink;
    ag::Transfer photo(easy, sink, {});
    curl_easy_setopt(easy.get(), CURLOPT_URL, (site.Base() + "/photo").c_str());
    loop.Start(photo);
    connection.Run("SELECT pg_sleep(0.6)");
    // The photo ended while the query ran, not after it.
    EXPECT_EQ(loop.Running(), 0u);
    EXPECT_EQ(photo.Ended(), ag::Transfer::End::Done);
    EXPECT_EQ(sink.text, "photo bytes");
}

TEST(PgConnection, AStopRequestCancelsTheQueryOnTheServer) {
    const pgtest::FreshDatabase database;
    ag::archive::PollWaiter waiter;
    const auto start = Clock::now();
    PgConnection connection(database.Address(), PgLimits{}, waiter,
                            [&] { return Clock::now() - start > std::chrono::milliseconds(300); });
    connection.Connect();
    EXPECT_THROW(connection.Run("SELECT pg_sleep(30) /* cancelled */"), ag::EInterrupted);
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_FALSE(connection.Connected());
    // The server ended the query: no session of the database still runs it.
    std::string running = "1";
    for (int i = 0; i < 50 && running != "0"; ++i) {
        running = database.Value("SELECT count(*) FROM pg_stat_activity WHERE query LIKE "
                                 "'%cancelled */' AND pid <> pg_backend_pid()");
        if (running != "0")
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(running, "0");
}

TEST(PgConnection, AQueryWithoutAnAnswerEndsAtItsLimitAsALostConnection) {
    const pgtest::FreshDatabase database;
    ag::archive::PollWaiter waiter;
    PgConnection connection(database.Address(),
                            PgLimits{std::chrono::seconds(5), std::chrono::seconds(1)}, waiter, {});
    connection.Connect();
    const auto start = Clock::now();
    try {
        connection.Run("SELECT pg_sleep(10)");
        FAIL() << "the query ended";
    } catch (const EPgFailure& failure) {
        EXPECT_TRUE(failure.Lost());
        EXPECT_STREQ(failure.what(), "no answer within 1 s");
    }
    EXPECT_LT(SecondsSince(start), 4.0);
    EXPECT_FALSE(connection.Connected());
}

TEST(PgConnection, AServerThatNeverAnswersTheLoginEndsAtTheConnectLimit) {
    // Connections land in the backlog of a socket that never accepts: TCP stands, no answer.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    ag::archive::PollWaiter waiter;
    PgConnection connection("postgresql://agtest:secret@127.0.0.1:" + std::to_string(port) +
                                "/silent?sslmode=disable",
                            PgLimits{std::chrono::seconds(1), std::chrono::seconds(5)}, waiter, {});
    const auto start = Clock::now();
    try {
        connection.Connect();
        FAIL() << "connected";
    } catch (const EPgFailure& failure) {
        EXPECT_FALSE(failure.Lost());
        EXPECT_STREQ(failure.what(), "no connection within 1 s");
    }
    EXPECT_LT(SecondsSince(start), 3.0);
    EXPECT_EQ(connection.Where(),
              "host 127.0.0.1 port " + std::to_string(port) + " database silent");
    ::close(listener);
}

} // namespace
