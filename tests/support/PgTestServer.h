#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace agtest {

/// A PostgreSQL 15 server of the tests' own, from Debian's postgresql-15: a cluster made by
/// initdb in a private scratch folder, run by pg_ctl on 127.0.0.1 at a port found free at its
/// start, its socket in that folder. A login over TCP takes a password (scram-sha-256); the
/// superuser is kUser with kPassword. When the tests run as root, the cluster belongs to and
/// runs as the unprivileged user kRunAs, as PostgreSQL requires. Throws std::runtime_error
/// naming the step and giving its output when a step fails.
class PgTestServer {
public:
    static constexpr const char* kUser = "agtest";
    static constexpr const char* kPassword = "agtest-secret";
    static constexpr const char* kRunAs = "nobody";
    static constexpr const char* kBinaries = "/usr/lib/postgresql/15/bin";

    /// Makes a cluster in a new scratch folder under the system's temporary folder and starts
    /// it.
    PgTestServer();
    /// Stops the server (when it runs) and removes its folder, unless Release() came first.
    ~PgTestServer();
    PgTestServer(const PgTestServer&) = delete;
    PgTestServer& operator=(const PgTestServer&) = delete;

    /// The server whose folder and port `state` gives (what State() gave in another process),
    /// which this object then owns as if it had made it.
    static std::unique_ptr<PgTestServer> Adopt(const std::string& state);

    /// "FOLDER PORT": enough for Adopt in another process.
    std::string State() const;
    /// Leaves the server running and its folder in place at destruction.
    void Release() { released_ = true; }

    /// Stops the server at once (fast shutdown: the sessions are ended), or starts it again at
    /// the same port.
    void Stop();
    void Start();
    bool Running() const { return running_; }

    int Port() const { return port_; }
    const std::filesystem::path& Folder() const { return folder_; }

    /// "postgresql://USER:PASSWORD@127.0.0.1:PORT/DATABASE", `user` and `password` put in as
    /// they are (percent-encode them first when they hold what an address reserves).
    std::string Address(const std::string& database, const std::string& user = kUser,
                        const std::string& password = kPassword) const;

    /// Runs `sql` (one or more statements) as the superuser on `database`; gives the first
    /// column of the last statement's first row ("" for none). Throws std::runtime_error with
    /// the server's message.
    std::string Execute(const std::string& sql, const std::string& database = "postgres") const;

    /// A database of its own, empty, for one test: its name.
    std::string CreateDatabase() const;

private:
    PgTestServer(std::filesystem::path folder, int port);
    /// Runs the server's program `name` with `arguments`, as kRunAs when this process is
    /// root; throws naming `step` with its output when it does not end with status 0.
    void RunTool(const std::string& step, const std::string& name,
                 const std::vector<std::string>& arguments) const;

    std::filesystem::path folder_;
    int port_ = 0;
    bool running_ = false;
    bool released_ = false;
};

/// The server that the tests of one run share: the one that the ctest fixture started (its
/// state in the file that AG_PG_SERVER_STATE names), or else one of this process's own,
/// stopped at its exit.
PgTestServer& SharedPgServer();

} // namespace agtest
