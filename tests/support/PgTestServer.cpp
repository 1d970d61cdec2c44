#include "tests/support/PgTestServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/TestFiles.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace agtest {

namespace {

/// Tries at a port found free before giving up: another process may take it meanwhile.
constexpr int kPortTries = 5;

/// The owner of `folder` becomes kRunAs when this process is root; gives whether it ran as
/// root.
bool HandOver(const std::filesystem::path& folder) {
    if (::geteuid() != 0)
        return false;
    const passwd* user = ::getpwnam(PgTestServer::kRunAs);
    if (!user || ::chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0)
        throw std::runtime_error(std::string("cannot give the test server's folder to ") +
                                 PgTestServer::kRunAs);
    return true;
}

} // namespace

PgTestServer::PgTestServer(std::filesystem::path folder, int port)
    : folder_(std::move(folder)), port_(port), running_(true) {}

PgTestServer::PgTestServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ag-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make the test server's folder");
    folder_ = pattern;
    HandOver(folder_);
    const std::string passwordFile = (folder_ / "password").string();
    if (!WriteFile(passwordFile, std::string(kPassword) + "\n"))
        throw std::runtime_error("cannot write " + passwordFile);
    HandOver(passwordFile);
    RunTool("initdb", "initdb",
            {"-D", (folder_ / "data").string(), "-U", kUser, "--pwfile=" + passwordFile,
             "--auth-host=scram-sha-256", "--auth-local=trust", "--no-sync", "-E", "UTF8",
             "--locale=C"});
    Start();
}

PgTestServer::~PgTestServer() {
    if (released_)
        return;
    try {
        if (running_)
            Stop();
    } catch (const std::exception&) {
        // Removing the folder below ends what is left: its socket and its data.
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::unique_ptr<PgTestServer> PgTestServer::Adopt(const std::string& state) {
    std::istringstream in(state);
    std::string folder;
    int port = 0;
    if (!(in >> folder >> port))
        throw std::runtime_error("no test server in \"" + state + "\"");
    return std::unique_ptr<PgTestServer>(new PgTestServer(folder, port));
}

std::string PgTestServer::State() const {
    return folder_.string() + " " + std::to_string(port_);
}

void PgTestServer::RunTool(const std::string& step, const std::string& name,
                           const std::vector<std::string>& arguments) const {
    const std::string tool = std::string(kBinaries) + "/" + name;
    ChildOptions options;
    options.captureError = true;
    options.timeLimit = std::chrono::seconds(60);
    std::string program = tool;
    if (::geteuid() == 0) {
        program = "/usr/sbin/runuser";
        options.arguments = {"-u", kRunAs, "--", tool};
    }
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    const ChildRun run = RunChild(program, options);
    if (!run.started || run.exitCode != 0)
        throw std::runtime_error("test server: " + step + " failed: " + run.output + run.error);
}

void PgTestServer::Start() {
    const bool samePort = port_ != 0;
    for (int attempt = 0;; ++attempt) {
        if (!samePort)
            port_ = ClosedPort();
        const std::string settings =
            "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port_) +
            " -c unix_socket_directories=" + folder_.string() +
            " -c fsync=off -c max_connections=60";
        try {
            RunTool("start", "pg_ctl",
                    {"-D", (folder_ / "data").string(), "-l", (folder_ / "log").string(), "-w",
                     "-t", "60", "-o", settings, "start"});
            running_ = true;
            return;
        } catch (const std::runtime_error&) {
            if (samePort || attempt + 1 == kPortTries)
                throw;
        }
    }
}

void PgTestServer::Stop() {
    RunTool("stop", "pg_ctl", {"-D", (folder_ / "data").string(), "-m", "fast", "-w", "stop"});
    running_ = false;
}

std::string PgTestServer::Address(const std::string& database, const std::string& user,
                                  const std::string& password) const {
    return "postgresql://" + user + ":" + password + "@127.0.0.1:" + std::to_string(port_) + "/" +
           database;
}

std::string PgTestServer::Execute(const std::string& sql, const std::string& database) const {
    PGconn* connection = PQconnectdb(Address(database).c_str());
    std::string failure;
    std::string value;
    if (PQstatus(connection) != CONNECTION_OK) {
        failure = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            failure = PQresultErrorMessage(result);
        else if (PQntuples(result) > 0 && PQnfields(result) > 0)
            value = PQgetvalue(result, 0, 0);
        PQclear(result);
    }
    PQfinish(connection);
    if (!failure.empty())
        throw std::runtime_error("test server: " + sql + ": " + failure);
    return value;
}

std::string PgTestServer::CreateDatabase() const {
    static std::atomic<int> made{0};
    const std::string name =
        "agtest_" + std::to_string(::getpid()) + "_" + std::to_string(made.fetch_add(1));
    Execute("CREATE DATABASE " + name);
    return name;
}

PgTestServer& SharedPgServer() {
    static const std::unique_ptr<PgTestServer> server = [] {
        const char* stateFile = std::getenv("AG_PG_SERVER_STATE");
        if (!stateFile || !*stateFile)
            return std::make_unique<PgTestServer>();
        std::unique_ptr<PgTestServer> adopted = PgTestServer::Adopt(ReadFile(stateFile));
        // The fixture that started it stops it.
        adopted->Release();
        return adopted;
    }();
    return *server;
}

} // namespace agtest
