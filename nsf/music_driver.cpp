/*
 * Assembles a short 6502 program byte by byte into a 256-byte page. writeDriver fills the page
 * first, then appends instructions through an Assembler, whose cursor gives both the next byte's
 * place and, as here(), its address in the machine. Loop targets are taken from here() before the
 * loop's code is appended, so the order of the calls is the order of the program.
 */
#include "nsf/music_driver.h"

#include <cstring>
#include <initializer_list>

namespace {

class Assembler {
 public:
  explicit Assembler(uint8_t (&page)[256]) : page_(page) {}
  Assembler& bytes(std::initializer_list<uint8_t> code) {
    for (uint8_t b : code) page_[at_++] = b;
    return *this;
  }
  // Low byte first, as the 6502 reads addresses: $4015 goes in as $15 $40.
  Assembler& word(uint16_t value) {
    return bytes({static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
  }
  uint16_t here() const { return static_cast<uint16_t>(driverAddress + at_); }

 private:
  uint8_t (&page_)[256];
  int at_ = 0;
};

constexpr uint8_t sei = 0x78, cld = 0xD8, ldxImmediate = 0xA2, txs = 0x9A, ldaImmediate = 0xA9,
                  staAbsoluteX = 0x9D, inx = 0xE8, cpxImmediate = 0xE0, bne = 0xD0,
                  staAbsolute = 0x8D, ldaAbsolute = 0xAD, bpl = 0x10, jsr = 0x20, jmp = 0x4C;

}  // namespace

void writeDriver(uint8_t (&page)[256], const DriverCall& call) {
  std::memset(page, 0x41, sizeof page);  // the open bus of $41xx
  Assembler a(page);
  a.bytes({sei, cld, ldxImmediate, 0xFF, txs});
  // $4000-$4013 to 0, $4015 to 0 then $0F, $4017 to $40.
  a.bytes({ldaImmediate, 0x00, ldxImmediate, 0x00});
  const uint16_t clear = a.here();
  a.bytes({staAbsoluteX}).word(0x4000).bytes({inx, cpxImmediate, 0x14, bne});
  // A branch's offset counts from the byte after it.
  a.bytes({static_cast<uint8_t>(clear - (a.here() + 1))});
  // A still holds the loop's 0.
  a.bytes({staAbsolute}).word(0x4015);
  a.bytes({ldaImmediate, 0x0F, staAbsolute}).word(0x4015);
  a.bytes({ldaImmediate, 0x40, staAbsolute}).word(0x4017);
  a.bytes({ldaImmediate, call.song, ldxImmediate, call.tv, jsr}).word(call.initAddress);
  const uint16_t wait = a.here();
  if (!call.callsPlay) {
    a.bytes({jmp}).word(wait);
    return;
  }
  a.bytes({ldaAbsolute}).word(playTimerRegister);
  a.bytes({bpl});
  // The next instruction starts 5 bytes after `wait`, so the offset is -5, $FB.
  a.bytes({static_cast<uint8_t>(wait - (a.here() + 1))});
  a.bytes({jsr}).word(call.playAddress);
  a.bytes({jmp}).word(wait);
}
