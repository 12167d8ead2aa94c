#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quillbox::test {

// Points HOME and every XDG folder at a private temporary folder, so no test touches a real home.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    static QString root();

private:
    QTemporaryDir m_dir;
};

} // namespace quillbox::test
