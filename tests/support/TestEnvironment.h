#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace quillbox::test {

// Points HOME and every XDG folder at a private temporary folder, so no test touches a real home.
// Each test case gets folders of its own (TestMain calls beginCase and endCase around it): a fresh
// home, so its embedded cloud, local stores, user defaults and files start empty whatever ran before
// it; at its end the environment variables it changed are put back, the user defaults are forgotten
// and the resets registered with afterEachCase run.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    // The running case's private folder; outside a case, the process's.
    static QString root();

    static void beginCase();
    static void endCase();
    // Runs at the end of every later case, last registered first: how a fixture puts back a shared
    // object (a shared() instance, a static cache) that outlives its case.
    static void afterEachCase(std::function<void()> reset);

private:
    QTemporaryDir m_dir;
};

} // namespace quillbox::test
