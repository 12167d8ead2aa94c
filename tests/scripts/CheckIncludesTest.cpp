/*
 * Runs the include checking script on small made-up source trees and looks at its exit code and
 * output. Most cases plant a header in one folder and a source file including it in another, then
 * expect either a failure that names the place or silence. The folder pairs in the two tables pin
 * down which folder may include which, so a change to the script's tiers may need a change here
 * too.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

struct Outcome {
    int exitCode = -1;
    QString output;
};

// scripts/check-includes run over the tree under root.
Outcome checkIncludes(const QString &root)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {QStringLiteral(QUILLBOX_CHECK_INCLUDES), root});
    process.waitForFinished(60'000);
    // A script that crashed gives -1, which matches neither the 0 of a pass nor the 1 of a found
    // fault.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

// A tree of two files: Quillbox/<from>/Planting.cpp including Quillbox/<to>/Planted.h.
void plant(const QString &root, const char *from, const char *to)
{
    write(root + "/Quillbox/" + to + "/Planted.h", "#pragma once\n");
    write(root + "/Quillbox/" + from + "/Planting.cpp", QByteArray("#include \"Quillbox/") + to + "/Planted.h\"\n");
}

struct Include {
    const char *from;
    const char *to;
};

TEST(CheckIncludes, AnIncludeOfAHigherTierOrOfAnUnlistedFolderOfTheSameTierFails)
{
    // Permission runs one way: translator/model may not include insight/model, although the
    // reverse is in the passing table below. The same holds for settings and app, and for
    // insight/ui and library/ui.
    const Include cases[] = {
        {"platform/concurrency", "core"},
        {"platform/network", "platform/cloud"},
        {"platform/loader", "platform/language"},
        {"core", "store"},
        {"store", "design"},
        {"design", "shell"},
        {"library/model", "library/ui"},
        {"shell", "translator/model"},
        {"translator/model", "insight/model"},
        {"settings", "app"},
        {"insight/ui", "library/ui"},
        {"checker/ui", "settings"},
        {"chrome", "translator/ui"},
    };
    for (const Include &include : cases) {
        SCOPED_TRACE(std::string(include.from) + " -> " + include.to);
        // A new tree for each pair, so that a forbidden include from an earlier round cannot cause
        // this round's failure.
        QTemporaryDir root;
        plant(root.path(), include.from, include.to);
        const Outcome outcome = checkIncludes(root.path());
        EXPECT_EQ(outcome.exitCode, 1) << outcome.output.toStdString();
        EXPECT_TRUE(outcome.output.contains(QStringLiteral("Quillbox/%1/Planting.cpp:1: ").arg(include.from)))
            << outcome.output.toStdString();
    }
}

TEST(CheckIncludes, AnIncludeOfALowerTierOrOfAListedFolderOfTheSameTierPasses)
{
    const Include cases[] = {
        {"core", "platform/cloud"},
        {"platform/cloud", "platform/network"},
        {"insight/model", "translator/model"},
        {"checker/ui", "checker/model"},
        {"library/ui", "insight/ui"},
        {"translator/ui", "insight/ui"},
        {"settings", "chrome"},
        {"app", "settings"},
    };
    for (const Include &include : cases) {
        SCOPED_TRACE(std::string(include.from) + " -> " + include.to);
        QTemporaryDir root;
        plant(root.path(), include.from, include.to);
        const Outcome outcome = checkIncludes(root.path());
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
        // Error output is merged into this text, so a pass must also be free of warnings from the
        // shell.
        EXPECT_TRUE(outcome.output.isEmpty()) << outcome.output.toStdString();
    }
}

TEST(CheckIncludes, AFileInAFolderOutsideTheTiersFails)
{
    QTemporaryDir root;
    // The folders library/model and library/ui have their tiers, but library itself has none. The
    // header includes nothing, so the failure comes from its place alone.
    write(root.path() + "/Quillbox/library/Stray.h", "#pragma once\n");
    const Outcome outcome = checkIncludes(root.path());
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.output.contains(QStringLiteral("Quillbox/library/Stray.h: the folder library has no place")))
        << outcome.output.toStdString();
}

} // namespace
} // namespace quillbox
