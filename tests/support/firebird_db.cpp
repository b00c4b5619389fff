#include "support/firebird_db.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "db/finish_program.h"

namespace qv::test {

namespace {

// Runs isql on a script file and returns its combined output; exit status in rc.
std::string RunIsqlFile(const std::string& script, int& rc) {
    CommandResult r = RunCommand("isql-fb -q -b -m -i '" + script + "' 2>&1");
    rc = r.exit_code;
    return r.output;
}

// The schema database built once for the process and copied by every fixture.
class Template {
public:
    static const std::string& Path() {
        static Template t;
        return t.path_;
    }

private:
    Template() {
        path_ = dir_.file("template.fdb");
        std::string script = dir_.file("create.sql");
        WriteFile(script, "SET SQL DIALECT 3;\nCREATE DATABASE '" + path_ + "' USER '" +
                              FirebirdDb::user() + "' PASSWORD '" + FirebirdDb::password() +
                              "' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;\nINPUT '" +
                              std::string(QV_SOURCE_DIR) + "/sql/schema.sql';\nCOMMIT;\n");
        int rc = 0;
        std::string out = RunIsqlFile(script, rc);
        if (rc != 0) throw std::runtime_error("building the schema database failed:\n" + out);
    }
    TempDir dir_;
    std::string path_;
};

// The leak check runs when the last test has run and every connection is closed, after the
// embedded engine has been shut down: none of its threads is then running or ending while
// the checker stops the process to scan it.
class LeakCheckAfterTheTests : public ::testing::Environment {
public:
    void TearDown() override { FinishDatabaseProgram(); }
};

[[maybe_unused]] const ::testing::Environment* const kLeakCheckAfterTheTests =
    ::testing::AddGlobalTestEnvironment(new LeakCheckAfterTheTests);

}  // namespace

FirebirdDb::FirebirdDb() : path_(dir_.file("quorvane.fdb")) {
    std::filesystem::copy_file(Template::Path(), path_);
}

std::vector<std::string> FirebirdDb::ConnectionParams() const {
    return {"DataBase=" + path_, std::string("User_Name=") + user(),
            std::string("Password=") + password()};
}

std::string FirebirdDb::Isql(const std::string& sql) const {
    std::string script = dir_.file("isql-" + std::to_string(::getpid()) + ".sql");
    WriteFile(script, "SET NAMES UTF8;\nCONNECT '" + path_ + "' USER '" + user() + "' PASSWORD '" +
                          password() + "';\n" + sql + "\nCOMMIT;\n");
    int rc = 0;
    std::string out = RunIsqlFile(script, rc);
    std::filesystem::remove(script);
    EXPECT_EQ(rc, 0) << "isql failed:\n" << out;
    return out;
}

}  // namespace qv::test

// The Firebird client keeps a few process-wide allocations from its first attachment (the
// authentication plugin's big-number constants) until exit; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\nleak:libtommath.so\n";
}

// The embedded engine is not built for the thread sanitizer and synchronises with its own
// primitives, which the sanitizer cannot see; reports inside it are not about our code.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libEngine12.so\ndeadlock:libEngine12.so\n"
           "race:libfbclient.so\ndeadlock:libfbclient.so\n";
}
