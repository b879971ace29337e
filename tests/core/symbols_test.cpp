// Symbol files read from small fixtures (good lines and skipped bad ones), the
// user's label list written and read back, and the names of the loaded
// image: banked labels follow their bank, source lines come from the
// linker's debug file.
#include "core/symbols.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/bus.h"
#include "core/image_symbols.h"
#include "core/symbol_files.h"
#include "platform/command_ids.h"
#include "tests/support/fifo.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// One symbol a parser should have placed. The size defaults to one byte, so only labels that cover
// more name it.
struct Expected {
  SymbolPlace place;
  std::string name;
  std::string comment;
  uint16_t size = 1;
};

// Compares whole sets: the count first, then each expected place looked up by key. As the places
// in a list differ, equal counts and successful lookups leave no room for an extra symbol. A
// failed ASSERT here ends only this helper, and the calling test goes on.
void expectSymbols(const SymbolSet& set, const std::vector<Expected>& expected) {
  ASSERT_EQ(set.symbols.size(), expected.size());
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    auto found = set.symbols.find(e.place);
    // Must stop here when the place is absent, since the lines below dereference the iterator.
    ASSERT_NE(found, set.symbols.end()) << (e.place.inPrg ? "PRG " : "CPU ") << e.place.at;
    EXPECT_EQ(found->second.name, e.name);
    EXPECT_EQ(found->second.comment, e.comment);
    EXPECT_EQ(found->second.size, e.size);
  }
}

// A PRG place is an offset into the PRG ROM, independent of where the bank is mapped; a CPU place
// is the address itself. Two banks seen at the same CPU address thus keep separate symbols.
constexpr SymbolPlace prg(uint32_t at) { return {true, at}; }
constexpr SymbolPlace cpu(uint32_t at) { return {false, at}; }

// What the linker writes, shortened: a ROM segment at $8000 from file offset
// 16, a zero-page one, CHR data (no CPU address), spans and lines into them,
// and labels and equates.
constexpr const char* debugFile =
    "version\tmajor=2,minor=0\n"
    "info\tcsym=0,file=1,lib=0,line=3,mod=1,scope=1,seg=3,span=3,sym=5,type=4\n"
    "file\tid=0,name=\"/src/game, final.s\",size=100,mtime=0x5F5E1000,mod=0\n"
    "line\tid=0,file=0,line=12,span=0\n"
    "line\tid=1,file=0,line=13,span=1+2\n"
    "line\tid=2,file=0,line=40,type=2,span=0\n"
    "line\tid=3,file=7,line=14,span=1\n"  // an unknown file
    "seg\tid=0,name=\"CODE\",start=0x008000,size=0x0100,addrsize=absolute,type=ro,"
    "oname=\"game.nes\",ooffs=16\n"
    "seg\tid=1,name=\"ZEROPAGE\",start=0x000000,size=0x0010,addrsize=zeropage,type=rw\n"
    "seg\tid=2,name=\"HIGH\",start=0x00C000,size=0x0100,addrsize=absolute,type=ro,"
    "oname=\"game.nes\",ooffs=16400\n"
    "span\tid=0,seg=0,start=0,size=3\n"
    "span\tid=1,seg=0,start=3,size=2\n"
    "span\tid=2,seg=2,start=16,size=1\n"
    "seg\tid=3,name=\"CHARS\",start=0x000000,size=0x2000,addrsize=absolute,type=ro,"
    "oname=\"game.nes\",ooffs=32784\n"
    "span\tid=3,seg=3,start=5,size=16\n"
    "line\tid=4,file=0,line=50,span=3\n"
    "sym\tid=7,name=\"tiles\",addrsize=absolute,scope=0,def=4,val=0x0,seg=3,type=lab\n"
    "scope\tid=0,name=\"\",mod=0,size=259\n"
    "sym\tid=0,name=\"reset\",addrsize=absolute,scope=0,def=0,ref=1,val=0x8000,seg=0,type=lab\n"
    "sym\tid=1,name=\"player_x\",addrsize=zeropage,size=2,scope=0,def=1,val=0x3,seg=1,type=lab\n"
    "sym\tid=2,name=\"PPUCTRL\",addrsize=absolute,scope=0,def=2,val=0x2000,type=equ\n"
    "sym\tid=3,name=\"nmi\",addrsize=absolute,scope=0,def=3,val=0xC010,seg=2,type=lab\n"
    "sym\tid=4,name=\"lost\",addrsize=absolute,scope=0,def=3,val=0xC010,seg=9,type=lab\n"
    "sym\tid=5,name=\"1bad\",val=0x10,type=lab\n"
    "sym\tid=6,name=\"broken,val=0x10\n"
    "this line means nothing\n";

TEST(SymbolFiles, DebugFileGivesLabelsWithTheirBanksAndSourceLines) {
  const SymbolSet set = parseDebugFile(debugFile);
  // A PRG place is the segment's file offset less the 16 header bytes, plus the label's distance
  // from the segment start: for nmi, 16400 - 16 + ($C010 - $C000) = $4010. ZEROPAGE has no file
  // offset, so player_x stays a CPU address. The equate PPUCTRL and the CHR label tiles give no
  // symbol, yet are not counted as bad.
  expectSymbols(
      set, {{prg(0), "reset", ""}, {cpu(3), "player_x", "", 2}, {prg(0x4000 + 0x10), "nmi", ""}});
  // The unknown file, the unknown segment, the name, the broken quote, the nonsense.
  EXPECT_EQ(set.badLines, 5);
  // The comma inside the quoted name must not end the field.
  ASSERT_EQ(set.files, std::vector<std::string>{"/src/game, final.s"});
  ASSERT_EQ(set.lines.size(), 3u);
  EXPECT_EQ(set.lines.at(prg(0)).line, 12) << "the source line goes before the macro's";
  EXPECT_EQ(set.lines.at(prg(3)).line, 13);
  EXPECT_EQ(set.lines.at(prg(0x4010)).line, 13);
  // The second argument is the file offset at which PRG ROM begins. With 528, CODE's offset of 16
  // lies before it, so reset can no longer land at PRG 0.
  EXPECT_EQ(parseDebugFile(debugFile, 16 + 512).symbols.count(prg(0)), 0u)
      << "behind a trainer the PRG ROM starts 512 bytes later";
}

// A label file's text with the bank it is read for, the symbols it must give and the number of its
// lines that must be refused.
struct BankCase {
  const char* name;
  int bank;
  const char* text;
  std::vector<Expected> symbols;
  int badLines;
};

// In bank 1 only the offset within 16 KB counts: $C005 becomes $4000 + $0005. Sizes after the
// slash are hexadecimal, so /10 is 16 bytes. Blank lines, CRLF endings and a missing last # are
// accepted. Refused are an address without $, a bad hex digit, a name starting with a digit, a RAM
// address in a ROM bank's file and a ROM address in the RAM file.
const BankCase bankCases[] = {
    {"bank 1 of 16 KB",
     1,
     "$C000#reset#Power on\n$C005/3#table#\n\n$D000##a comment alone\n"
     "C000#nodollar#\n$C00G#badhex#\n$8000#9digit#\n$0300#ramInABank#\n$C001#noEnd\n",
     {{prg(0x4000), "reset", "Power on"},
      {prg(0x4005), "table", "", 3},
      {prg(0x5000), "", "a comment alone"},
      {prg(0x4001), "noEnd", ""}},
     4},
    {"RAM",
     ramBank,
     "$0000#frame#counts NMIs#\r\n$0300/10#buffer#\r\n$6000#save#\r\n$8000#rom#\r\n",
     {{cpu(0), "frame", "counts NMIs"}, {cpu(0x300), "buffer", "", 16}, {cpu(0x6000), "save", ""}},
     1},
};

TEST(SymbolFiles, BankLabelFilesPlaceTheirLabelsInTheirBank) {
  for (const BankCase& c : bankCases) {
    SCOPED_TRACE(c.name);
    const SymbolSet set = parseBankLabels(c.text, c.bank);
    expectSymbols(set, c.symbols);
    EXPECT_EQ(set.badLines, c.badLines);
  }
  // The bank is the hexadecimal part before .nl, so 1f is 31. A name without that part, or with
  // one that is neither hex nor "ram", gives unknownBank.
  EXPECT_EQ(bankOfLabelFile("game.nes.0.nl"), 0);
  EXPECT_EQ(bankOfLabelFile("game.nes.1f.nl"), 31);
  EXPECT_EQ(bankOfLabelFile("game.nes.ram.nl"), ramBank);
  EXPECT_EQ(bankOfLabelFile("game.nl"), unknownBank);
  EXPECT_EQ(bankOfLabelFile("game.nes.x.nl"), unknownBank);
}

// Addresses are hexadecimal and count from the start of their kind of memory.
TEST(SymbolFiles, LabelListsNameEachKindOfMemory) {
  const SymbolSet set = parseLabelList(
      "PRG:4010:nmi:the NMI handler: saves A\\nthen X\n"
      "RAM:3:player_x\n"
      "RAM:300-30F:buffer:sixteen bytes\n"
      "WORKRAM:10:saved\n"
      "SAVERAM:1FFF:last\n"
      "REG:2000:ppu_control\n"
      "P:0:reset\n"
      "PRG:20::a comment alone\n"
      "RAM:800:past_ram\n"
      "WORKRAM:2000:past_work\n"
      "ROM:10:unknown_kind\n"
      "RAM:10-5:backwards\n"
      "RAM:zz:not_hex\n"
      "RAM:10\n"
      "RAM:11:has space\n"
      "PRG:30:\n");
  // WORKRAM and SAVERAM both start at $6000, so 10 becomes $6010 and 1FFF becomes $7FFF, while REG
  // takes the CPU address as it is. A range includes both ends: 300-30F is 16 bytes. Colons after
  // the name belong to the comment, and a written \n in it becomes a line break.
  expectSymbols(set, {{prg(0x4010), "nmi", "the NMI handler: saves A\nthen X"},
                      {cpu(3), "player_x", ""},
                      {cpu(0x300), "buffer", "sixteen bytes", 16},
                      {cpu(0x6010), "saved", ""},
                      {cpu(0x7FFF), "last", ""},
                      {cpu(0x2000), "ppu_control", ""},
                      {prg(0), "reset", ""},
                      {prg(0x20), "", "a comment alone"}});
  // The last eight lines: two addresses past the end of their memory, an unknown kind, a reversed
  // range, bad hex, a missing name field, a name with a space, and an entry with neither name nor
  // comment.
  EXPECT_EQ(set.badLines, 8);
}

// The line break in a comment has to be escaped on writing, or it would split the entry in two and
// the rest would count as a bad line. The two-byte size and the symbol without a name must survive
// as well.
TEST(SymbolFiles, LabelListTextReadsBackAsTheSameSymbols) {
  SymbolSet set;
  set.symbols[prg(0x1234)] = Symbol{"routine", "two\nlines: here", 0x9234, 1};
  set.symbols[cpu(0x10)] = Symbol{"pointer", "", 0x10, 2};
  set.symbols[cpu(0x6100)] = Symbol{"", "just a note", 0x6100, 1};
  set.symbols[cpu(0x4016)] = Symbol{"pad", "", 0x4016, 1};
  const SymbolSet again = parseLabelList(labelListText(set));
  EXPECT_EQ(again.badLines, 0);
  expectSymbols(again, {{prg(0x1234), "routine", "two\nlines: here"},
                        {cpu(0x10), "pointer", "", 2},
                        {cpu(0x6100), "", "just a note"},
                        {cpu(0x4016), "pad", ""}});
}

class ImageSymbols : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }

  // debug_targets.nes with its debug file beside it under the same name.
  void loadDebugTargets() {
    // The debug file has to be in place before the image is loaded, as loading is what picks it
    // up. Overwriting lets a test call this more than once.
    fs::copy_file(testRom("debug_targets.dbg"), fs::path(folder) / "targets.dbg",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(loadImageFile("targets.nes", readFileBytes(testRom("debug_targets.nes"))), 0);
  }
};

TEST_F(ImageSymbols, LabelsBesideTheImageFollowTheirBank) {
  loadDebugTargets();
  ASSERT_TRUE(addressOfSymbol("bankTable"));
  const uint16_t table = *addressOfSymbol("bankTable");
  // The value comes first, then the address. Writing 0 to the table's first byte maps bank 0 at
  // $8000; the write of 1 to the next byte below maps bank 1.
  busWrite(0, table);
  ASSERT_NE(symbolAt(0x8000), nullptr);
  EXPECT_EQ(symbolAt(0x8000)->name, "bankRoutine0");
  EXPECT_EQ(operandName(0x0003), "calls");
  busWrite(1, static_cast<uint16_t>(table + 1));
  ASSERT_NE(symbolAt(0x8000), nullptr);
  EXPECT_EQ(symbolAt(0x8000)->name, "bankRoutine1") << "bank 1's routine, now seen at $8000";
  EXPECT_EQ(addressOfSymbol("bankRoutine0"), 0x8000) << "unmapped: where it was assembled";
  EXPECT_EQ(operandName(0x2007), "PPUDATA");
  EXPECT_EQ(operandName(0x4014), "OAMDMA");
  // $0803 AND $07FF is $0003, the address named "calls" above.
  EXPECT_EQ(operandName(0x0803), "calls") << "a mirror of internal RAM";
}

TEST_F(ImageSymbols, SourceLinesComeFromTheDebugFileWithTheirText) {
  loadDebugTargets();
  const std::optional<uint16_t> reset = addressOfSymbol("reset");
  ASSERT_TRUE(reset);
  // One byte past reset, where the cld stands. Its text keeps the indentation, and the place names
  // the file without its folder.
  const std::optional<SourceText> source = sourceAt(static_cast<uint16_t>(*reset + 1));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->where.substr(0, 16), "debug_targets.s:");
  EXPECT_EQ(source->text, "  cld");
}

TEST_F(ImageSymbols, UserLabelsAreKeptInTheirFileAndLoadedAgain) {
  loadDebugTargets();
  setUserLabelAndSave(0x0001, "readMe", "read once a frame");
  EXPECT_EQ(symbolAt(0x0001)->name, "readMe") << "the user's name goes before the file's";
  // The tests keep no label files; the desktop program does.
  EXPECT_FALSE(fs::exists(fs::path(folder) / "debug" / "targets.mlb"));
  // From here on the label list is kept on disk, so the image is loaded again and the label set
  // once more.
  useUserLabelFile(true);
  loadDebugTargets();
  setUserLabelAndSave(0x0001, "readMe", "read once a frame");
  std::ifstream in(fs::path(folder) / "debug" / "targets.mlb");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "RAM:1:readMe:read once a frame");
  // Closed before the list is removed further down, as some systems refuse to delete an open file.
  in.close();
  ASSERT_EQ(loadImageFile("targets.nes", readFileBytes(testRom("debug_targets.nes"))), 0);
  EXPECT_EQ(symbolAt(0x0001)->name, "readMe");
  // An empty name and comment remove the user's label. The debug file's own name shows again, and
  // with no label left the list file goes too.
  setUserLabelAndSave(0x0001, "", "");
  EXPECT_EQ(symbolAt(0x0001)->name, "value");
  EXPECT_FALSE(fs::exists(fs::path(folder) / "debug" / "targets.mlb"));
}

TEST_F(ImageSymbols, LoadingAFileAddsItsSymbolsAndCountsItsBadLines) {
  loadDebugTargets();
  const std::string list = writeFile("extra.mlb", {});
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load. Two lines are bad: the nonsense, and $900, which is past the 2 KB of internal RAM.
  std::ofstream(list) << "RAM:7F0:scratch\nnonsense\nRAM:900:far\n";
  std::string error;
  ASSERT_TRUE(loadSymbolFile(list, error));
  EXPECT_EQ(symbolAt(0x07F0)->name, "scratch");
  EXPECT_EQ(symbolAt(0x8000)->name, "bankRoutine0") << "the image's own stay";
  EXPECT_EQ(host.notices().back(), "extra.mlb: 1 symbols, 2 bad lines skipped");
  // The extension decides: this file exists and can be read, but is refused. The missing .dbg
  // below passes that check and fails on reading.
  EXPECT_FALSE(loadSymbolFile(writeFile("notes.txt", {'x'}), error));
  EXPECT_EQ(error, "it is no symbol file (.dbg, .nl or .mlb)");
  EXPECT_FALSE(loadSymbolFile((fs::path(folder) / "missing.dbg").string(), error));
  EXPECT_EQ(error, "it could not be read");
}

TEST_F(ImageSymbols, TheLoadSymbolsCommandAsksForAFileAndNeedsAnImage) {
  runCommand(cmdLoadSymbols);
  EXPECT_EQ(boxTexts(),
            std::vector<std::string>{"Load an image first: symbols belong to an image."});
  loadDebugTargets();
  const std::string list = writeFile("more.mlb", {});
  std::ofstream(list) << "RAM:7F0:scratch\n";
  // The dialog's answer must be set before the command runs, since the command asks for it at
  // once.
  host.answerOpenPath(list);
  runCommand(cmdLoadSymbols);
  ASSERT_FALSE(host.lastFilters.empty());
  EXPECT_EQ(host.lastFilters[0].pattern, "*.dbg *.nl *.mlb");
  ASSERT_NE(symbolAt(0x07F0), nullptr);
  EXPECT_EQ(symbolAt(0x07F0)->name, "scratch");
  host.answerOpenPath(folder + "/gone.mlb");
  runCommand(cmdLoadSymbols);
  EXPECT_EQ(boxTexts().back(),
            "Could not load the symbols of " + folder + "/gone.mlb: it could not be read.");
}

// A file read again and again while a pipe takes its place and gives it back:
// each read takes what it opened for what it is, so a read that looked at a
// regular file and then opened the pipe never waits on it. `read` gives
// whether it found the file's text.
void expectNoWaitWhileFlipping(const FlippingPath& path, const std::function<bool()>& read) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
  int found = 0;
  // Ends after 20000 reads, after two seconds or as soon as the pipe had to release a waiting
  // reader, whichever comes first.
  for (int i = 0; i < 20000 && path.pipe().readersReleased() == 0 && Clock::now() < end; ++i)
    found += read();
  EXPECT_EQ(path.pipe().readersReleased(), 0) << "a read waited on the pipe";
  // Reads that meet the pipe may fail, but if all did, the check above would pass without having
  // shown anything.
  EXPECT_GT(found, 0) << "the file was never read";
}

TEST_F(ImageSymbols, APipeSwappedInForASymbolOrSourceFileIsNeverWaitedOn) {
  const FlippingPath labels(folder + "/more.mlb", "RAM:7F0:scratch\n");
  expectNoWaitWhileFlipping(labels, [&] {
    std::string error;
    return loadSymbolFile(labels.path(), error);
  });

  const FlippingPath source(folder + "/game.s", "  lda #1\n");
  SymbolSet set;
  set.files = {source.path()};
  set.lines[SymbolPlace{false, 0x0010}] = SourcePlace{0, 1};
  setFileSymbols(set);
  // Each pass has to open the file anew; text kept from an earlier pass would hide the pipe.
  expectNoWaitWhileFlipping(source, [] {
    setSourceFolder("");  // forgets the text read before
    const std::optional<SourceText> text = sourceAt(0x0010);
    return text && text->text == "  lda #1";
  });
}

}  // namespace
