#pragma once

#include <QString>

#include <memory>

namespace quillbox {

// A library that only one feature uses, opened when that feature is first used rather than at
// start-up, so that the program starts without it and all it depends on. A system library is opened
// by its versioned file name, which the dynamic linker looks up in the system's own folders; a module
// of the program's own (one that wraps a system library whose interface is C++) by its file name in
// the folder the running program's file is in, where it is built and installed beside it. Never a path
// from anywhere else. Either stays loaded for the life of the process.
//
// A library that does not open, or lacks an entry point, is logged once with the feature it
// leaves unavailable; the object is then unusable. entryPoints() keeps one per library.
class SharedLibrary
{
public:
    enum class Location { system, besideProgram };

    // fileName such as "libhunspell-1.7.so.0"; feature names what the library is for ("Spell checking").
    SharedLibrary(const char *fileName, const char *feature, Location location = Location::system);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    // Sets the function to the entry point of that name; nullptr, making the library unusable,
    // when it is missing.
    template<typename Function>
    void resolve(Function *&function, const char *name)
    {
        function = reinterpret_cast<Function *>(symbol(name));
    }

    // The table of a system library's entry points, filled by resolveAll on the first call from any
    // thread and kept for the process; nullptr when the library or one of them is missing (logged
    // once). A module of the program's own has one entry point: ModuleEntryPoint.
    template<typename Api>
    static const Api *entryPoints(const char *fileName, const char *feature,
                                  void (*resolveAll)(SharedLibrary &library, Api &api))
    {
        static const std::unique_ptr<const Api> loaded = [&]() -> std::unique_ptr<const Api> {
            static SharedLibrary library(fileName, feature);
            auto api = std::make_unique<Api>();
            resolveAll(library, *api);
            if (!library.isUsable())
                return nullptr;
            return api;
        }();
        return loaded.get();
    }

    // Opened with every entry point resolved so far found.
    bool isUsable() const;
    // Why it is not usable; empty while it is.
    QString errorString() const;

private:
    void *symbol(const char *name);
    void fail(const QString &reason);

    void *m_handle = nullptr;
    QString m_fileName;
    QString m_feature;
    QString m_error;
};

} // namespace quillbox
