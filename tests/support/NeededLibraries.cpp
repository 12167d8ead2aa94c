#include "support/NeededLibraries.h"

#include <elf.h>
#include <link.h>

namespace quillbox::test {

namespace {

int readProgram(dl_phdr_info *info, size_t, void *data)
{
    auto &names = *static_cast<QStringList *>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC)
            continue;
        const auto *dynamic = reinterpret_cast<const ElfW(Dyn) *>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        const char *strings = nullptr;
        for (const ElfW(Dyn) *entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
            // The loader has relocated the address of the string table.
            if (entry->d_tag == DT_STRTAB)
                strings = reinterpret_cast<const char *>(entry->d_un.d_ptr);
        }
        for (const ElfW(Dyn) *entry = dynamic; strings && entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_NEEDED)
                names.append(QString::fromLocal8Bit(strings + entry->d_un.d_val));
        }
    }
    // The program is the first object; the rest are its libraries.
    return 1;
}

} // namespace

QStringList neededLibraries()
{
    QStringList names;
    dl_iterate_phdr(readProgram, &names);
    return names;
}

} // namespace quillbox::test
