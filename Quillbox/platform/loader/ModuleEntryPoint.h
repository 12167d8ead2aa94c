#pragma once

#include "Quillbox/platform/loader/SharedLibrary.h"

#include <mutex>

namespace quillbox {

// The entry function of a module of the program's own: a library built and installed beside the
// program that wraps a system library whose interface is C++ behind one plain extern "C" function.
// The module is opened and the function looked up on the first call from any thread and kept for
// the process; a module that does not open, or lacks the function, is logged once with the feature
// it leaves unavailable, and the entry point is then null.
//
// Each module's entry point is named once, at namespace scope:
//     constinit ModuleEntryPoint<decltype(quillbox_create_speech_service)> createSpeechService(
//         "libquillbox-speech.so", "Speech", "quillbox_create_speech_service");
template<typename Function>
class ModuleEntryPoint
{
public:
    // fileName such as "libquillbox-speech.so"; feature names what the module is for ("Speech");
    // name is the entry function's symbol.
    constexpr ModuleEntryPoint(const char *fileName, const char *feature, const char *name)
        : m_fileName(fileName)
        , m_feature(feature)
        , m_name(name)
    {
    }
    ModuleEntryPoint(const ModuleEntryPoint &) = delete;
    ModuleEntryPoint &operator=(const ModuleEntryPoint &) = delete;

    // The entry function; nullptr when the module is unavailable.
    Function *get()
    {
        std::call_once(m_once, [this] {
            // Never closed, so the function stays valid once the library object is gone.
            SharedLibrary library(m_fileName, m_feature, SharedLibrary::Location::besideProgram);
            Function *function = nullptr;
            library.resolve(function, m_name);
            if (library.isUsable())
                m_function = function;
        });
        return m_function;
    }

private:
    const char *m_fileName;
    const char *m_feature;
    const char *m_name;
    std::once_flag m_once;
    Function *m_function = nullptr;
};

} // namespace quillbox
