// SPDX-License-Identifier: Apache-2.0
#include "program_build.h"

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>

namespace {

// The notes are 4-byte aligned in the executables GNU ld writes.
size_t Aligned(size_t size) {
  return (size + 3) & ~size_t{3};
}

// The build ID note among the program headers of the first object dl_iterate_phdr gives:
// the executable.
int FindBuildId(dl_phdr_info* info, size_t /*size*/, void* data) {
  auto& id = *static_cast<std::optional<std::string>*>(data);
  for (ElfW(Half) h = 0; h < info->dlpi_phnum; ++h) {
    const ElfW(Phdr)& header = info->dlpi_phdr[h];
    if (header.p_type != PT_NOTE) {
      continue;
    }
    // The loader gives the object's base as a number.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto* note = reinterpret_cast<const unsigned char*>(info->dlpi_addr + header.p_vaddr);
    const unsigned char* const end = note + header.p_memsz;
    while (note + sizeof(ElfW(Nhdr)) <= end) {
      ElfW(Nhdr) nhdr;
      std::memcpy(&nhdr, note, sizeof(nhdr));
      const unsigned char* const name = note + sizeof(nhdr);
      const unsigned char* const desc = name + Aligned(nhdr.n_namesz);
      if (desc + nhdr.n_descsz > end) {
        break;
      }
      if (nhdr.n_type == NT_GNU_BUILD_ID && nhdr.n_namesz == 4 &&
          std::memcmp(name, "GNU", 4) == 0) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        for (ElfW(Word) k = 0; k < nhdr.n_descsz; ++k) {
          text += kDigits[desc[k] >> 4];
          text += kDigits[desc[k] & 15];
        }
        id = std::move(text);
        return 1;
      }
      note = desc + Aligned(nhdr.n_descsz);
    }
  }
  return 1;  // the executable comes first; the shared libraries' IDs are not the program's
}

}  // namespace

std::optional<std::string> ProgramBuildId() {
  static const std::optional<std::string> id = [] {
    std::optional<std::string> found;
    dl_iterate_phdr(FindBuildId, &found);
    return found;
  }();
  return id;
}
