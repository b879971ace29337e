// A started machine for the cartridge tests, with helpers that reach the
// host table the way the plug-in does and read the CPU space through the
// page tables.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "cart/host_table.h"
#include "core/machine_state.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/machine_fixture.h"

class CartTest : public MachineTest {
 protected:
  void SetUp() override;

  // Loads the image as the Open command does, then makes sure its mapper has
  // been created and reset with the host table.
  int loadAndBoot(const std::string& name, const std::vector<uint8_t>& bytes);

  template <typename Fn>
  static Fn hostFunction(int word) {
    return reinterpret_cast<Fn>(hostTable[word]);
  }
  static void hostMap(int word, uintptr_t slot, uintptr_t bank) {
    hostFunction<HostMapFn>(word)(slot, bank);
  }
  static void hostCall(int word) { hostFunction<HostActionFn>(word)(); }

  // What the CPU reads at an address through its page tables, and a
  // cartridge-space write delivered to the page's handler as the bus does.
  static uint8_t cpuSees(uint16_t address) {
    return machine.readPages[address >> 11][address & 0x7FF];
  }
  static void cartridgeWrite(uint8_t value, uint16_t address) {
    machine.writeHandlers[address >> 12](address >> 12, address & 0xFFF, value);
  }
  static intptr_t offsetIn(const uint8_t* pointer, const uint8_t* base) {
    return static_cast<intptr_t>(reinterpret_cast<uintptr_t>(pointer) -
                                 reinterpret_cast<uintptr_t>(base));
  }
  void expectAllBoxesOwnedByMainWindow() const;
};

// An image whose PRG and CHR bytes tell where they lie: byte o of PRG ROM is
// (o >> 10) & 0xFF, byte o of CHR ROM is 0x80 | ((o >> 10) & 0x7F).
ImageBuilder markedImage(int prgBanks, int chrBanks, int mapper = 0, uint8_t flags6 = 0);

std::vector<std::string> filesIn(const std::string& folder);
// Files of a folder whose names continue the given name: what an interrupted
// replacement of that file would leave behind.
std::vector<std::string> leftoversOf(const std::string& folder, const std::string& name);
