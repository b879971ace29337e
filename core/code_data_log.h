// The code/data log in the form other tools read (.cdl): one byte per byte of
// the PRG ROM, then one per byte of the CHR ROM, in image order.
//
//   PRG  0x01 executed (opcode or operand)   0x02 read as data
//        0x0C the 8 KB slot of $8000-$FFFF it was seen through (bits 2-3)
//        0x10 reached by an indirect jump     0x20 read through (zp,X) or (zp),Y
//        0x40 read by the sample channel (DMC)
//   CHR  0x01 drawn (the tiles of the name tables and sprites as each frame ends)
//        0x02 read through $2007
//
// It records through the machine's observers while started, beside the CPU
// log of the program's own form; a file read in adds its marks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cdl {
constexpr uint8_t code = 0x01;
constexpr uint8_t data = 0x02;
constexpr uint8_t slotBits = 0x0C;
constexpr uint8_t indirectCode = 0x10;
constexpr uint8_t indirectData = 0x20;
constexpr uint8_t sampleData = 0x40;
constexpr uint8_t drawn = 0x01;
constexpr uint8_t readByCpu = 0x02;
}  // namespace cdl

// Starts recording for the loaded image (the marks so far are kept when it
// is the same image); false without one.
bool startCodeDataLog();
void stopCodeDataLog();
bool codeDataLogActive();
// The marks, PRG ROM then CHR ROM; empty when none were made for this image.
std::vector<uint8_t> codeDataLogBytes();
// Writes them to the file, put in place when complete; false, with the reason.
bool writeCodeDataLog(const std::string& path, std::string& error);
// Adds the marks of a file (the PRG part alone, or PRG and CHR) to the log
// of the loaded image; false, with the reason, for a file of another size.
bool readCodeDataLog(const std::string& path, std::string& error);
bool addCodeDataLog(const std::vector<uint8_t>& bytes, std::string& error);
// A file's marks for an image of these sizes, the bits the form does not
// know left out; false, with the reason, for a file of another size.
struct CodeDataMarks {
  std::vector<uint8_t> prg, chr;
};
bool parseCodeDataLog(const std::vector<uint8_t>& bytes, size_t prgBytes, size_t chrBytes,
                      CodeDataMarks& marks, std::string& error);
// What the log knows of a CPU address, as flags of the CPU log's form
// (core/cpu_instructions.h): opcode and operand bytes, data; 0 for nothing.
uint16_t codeDataLogFlagsAt(uint16_t address);
// Whether an instruction was seen to begin at this PRG ROM position.
bool codeDataLogSawInstructionAt(uint32_t prgPosition);
// Forgets everything (another image, a new session).
void resetCodeDataLog();
