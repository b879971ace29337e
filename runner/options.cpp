/*
 * Turns the command line into a RunnerOptions record and holds the usage text that describes it.
 * parseOptions walks the arguments once from left to right, checks numbers, names and codes as it
 * meets them, and stops at the first mistake with a message in error. File names and breakpoint
 * texts are stored unread, so problems with them show up later in the run. Single-valued options
 * given twice keep the last value, while the repeatable ones collect theirs in order.
 */
#include "runner/options.h"

#include <charconv>
#include <cstring>

#include "apu/sound_mixer.h"
#include "cart/cheat_codes.h"

namespace {

// Accepts the text only when the whole of it is a decimal number within low to high. from_chars
// stops at the first character it can't use, so "12x" leaves last short of end and is refused, as
// are an empty text, a leading space and a plus sign. A number out of range may already be in out
// when this returns false, so callers must not use out after a failure.
bool parseInt(const char* text, int low, int high, int& out) {
  const char* end = text + std::strlen(text);
  auto [last, problem] = std::from_chars(text, end, out);
  return problem == std::errc() && last == end && out >= low && out <= high;
}

// Reads up to eight hexadecimal digits, with or without 0x in front: "0x1A2B" and "1a2b" both give
// 0x1A2B.
bool parseCrc(const char* text, uint32_t& out) {
  const char* end = text + std::strlen(text);
  // from_chars does not take a prefix in base 16, so it is skipped here. A lone "0x" is too short
  // for that and fails below, where parsing stops at the x.
  if (end - text > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  auto [last, problem] = std::from_chars(text, end, out, 16);
  // Leading zeros count as digits, so nine characters are refused even when their value would fit.
  return problem == std::errc() && last == end && end - text <= 8;
}

}  // namespace

// One string literal, so the pointer stays valid for the whole program. parseOptions does not read
// it: a new option or a changed default has to be entered in both places by hand.
const char* usageText() {
  return "usage: orvandine-run [options] IMAGE\n"
         "  --frames N          frames to run (default 60, or as many as the input\n"
         "                      file's recording ran)\n"
         "  --pal, --ntsc       TV system\n"
         "  --timing MODEL      classic (the default, or a recording's own model) or exact:\n"
         "                      the cycle-stepped machine\n"
         "  --input FILE        pad script: lines FRAME PAD BUTTON... (frames counted from 0,\n"
         "                      PAD 1 or 2, buttons A B Select Start Up Down Left Right, or -);\n"
         "                      each line holds from its frame on; FRAME reset presses\n"
         "                      the Reset button at that frame\n"
         "  --expect-crc HEX    fail unless the last picture's CRC is HEX (a recording's\n"
         "                      last line \"# frames N crc HEX\" expects it too)\n"
         "  --screenshot FILE   the last frame as a 256 x 240 PNG\n"
         "  --wav FILE          the sound of the run, 16-bit mono 44100 Hz\n"
         "  --dump-ram FILE     the 2 KB internal RAM after the run\n"
         "  --dump-wram FILE    the 8 KB at $6000-$7FFF after the run\n"
         "  --answer yes|no     the answer to header questions (default no)\n"
         "  --realtime          run at the console's own speed\n"
         "  --save-state N      save the state into slot N (0-9) after the run\n"
         "  --load-state N      load the state of slot N (0-9) before the run\n"
         "  --break WHERE       stop at the first execution of WHERE (hexadecimal address or\n"
         "                      label), or at a breakpoint as the debugger writes it\n"
         "                      (\"write 0003 if value > $40\"); print the registers and where\n"
         "                      in which frame; exit 3 when never reached\n"
         "  --trace FILE        one line per executed instruction, in the CPU log line form\n"
         "  --cdl FILE          the code/data log of the run in the .cdl form\n"
         "  --symbols FILE      labels from a symbol file (.dbg, .nl, .mlb) besides those\n"
         "                      beside the image; may be given more than once\n"
         "  --patch FILE        apply an IPS, BPS or UPS patch to the image (after the one\n"
         "                      beside it); repeatable, applied in the order given\n"
         "  --palette FILE      the colours of a .pal file (192 or 1536 bytes); a NAME.pal\n"
         "                      beside the image wins\n"
         "  --cheat CODE        a Game Genie code (6 or 8 letters), a Pro Action Replay code\n"
         "                      (00AAAAVV) or a RAM cheat ADDRESS:VALUE[:COMPARE]; repeatable\n"
         "  --script FILE       run a Lua script: each emu.frameadvance() runs one frame; the\n"
         "                      run ends when the script does (status: its emu.exit code, 2\n"
         "                      on a Lua error) or after --frames (no limit by default)\n"
         "  --script-draws      the script's gui drawing goes into --screenshot too\n"
         "  --until-result      run until the test program reports at $6000 (Reset pressed when\n"
         "                      it asks), print its text; status 0 passed, 1 failed, 4 no\n"
         "                      result within --frames (default 36000)\n"
         "  --boards            list the boards the mapper plug-in knows, one a line:\n"
         "                      mapper number, submapper (- for any) and name; no IMAGE\n"
         "  --home DIR          keep states/, save/ and the other files kept per image in\n"
         "                      DIR, not beside the program\n"
         "  --track N           of a music file (NSF, NSFe), play song N (1 up; 0: the file's\n"
         "                      starting song) for the whole run\n"
         "  --mute CHANNEL      leave a channel out of the sound: pulse1 pulse2 triangle noise\n"
         "                      dmc vrc6 vrc7 fds mmc5 n163 5b; repeatable\n"
         "  --help              this text\n"
         "IMAGE may be a zip, 7z or gz archive, or ARCHIVE#member for one image inside it,\n"
         "or a music file (.nsf, .nsfe).\n";
}

std::optional<RunnerOptions> parseOptions(int argc, char** argv, std::string& error) {
  RunnerOptions options;
  bool haveImage = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    // Fetches the argument after the current option and moves i past it, so that the loop does not
    // take the value for an option or an image. The next argument is taken whatever it looks like:
    // in "--cdl --pal" the log file is named "--pal". At the end of the line it sets error and the
    // caller returns nothing.
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        error = option + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    const char* text = nullptr;
    if (option == "--boards") {
      options.listBoards = true;
    } else if (option == "--help" || option == "-h") {
      // Parsing goes on after this, so a mistake later on the line is still reported instead of
      // the usage being printed.
      options.help = true;
    } else if (option == "--home") {
      if (!value(text)) return std::nullopt;
      options.homeFolder = text;
    } else if (option == "--frames") {
      if (!value(text)) return std::nullopt;
      // 0 frames is a valid count.
      if (!parseInt(text, 0, 100000000, options.frames)) {
        error = std::string("bad frame count: ") + text;
        return std::nullopt;
      }
      // Needed because a given 60 looks the same as the default 60, and only the default may yield
      // to a recording's count.
      options.framesGiven = true;
    } else if (option == "--expect-crc") {
      if (!value(text)) return std::nullopt;
      uint32_t crc = 0;
      if (!parseCrc(text, crc)) {
        error = std::string("bad CRC (8 hexadecimal digits): ") + text;
        return std::nullopt;
      }
      // Stored only after parsing succeeded; an unset value means that no CRC was asked for, which
      // 0 could not express.
      options.expectedCrc = crc;
    } else if (option == "--pal") {
      options.tvSystem = 1;
    } else if (option == "--ntsc") {
      // This and --pal write the same field, so the later of the two wins.
      options.tvSystem = 0;
    } else if (option == "--timing") {
      if (!value(text)) return std::nullopt;
      // Any word but these two is refused here; otherwise the comparison below would take a
      // misspelt "exact" for classic.
      if (std::strcmp(text, "classic") != 0 && std::strcmp(text, "exact") != 0) {
        error = std::string("--timing takes classic or exact, not ") + text;
        return std::nullopt;
      }
      options.exactTiming = std::strcmp(text, "exact") == 0;
    } else if (option == "--realtime") {
      options.realtime = true;
    } else if (option == "--answer") {
      if (!value(text)) return std::nullopt;
      if (std::strcmp(text, "yes") != 0 && std::strcmp(text, "no") != 0) {
        error = std::string("--answer takes yes or no, not ") + text;
        return std::nullopt;
      }
      options.answerYes = std::strcmp(text, "yes") == 0;
    } else if (option == "--save-state" || option == "--load-state") {
      if (!value(text)) return std::nullopt;
      // Binding the slot by reference lets both options share one check. Slots run from 0 to 9,
      // and the default -1 lies outside that range, so it can stand for no slot.
      int& slot = option == "--save-state" ? options.saveStateSlot : options.loadStateSlot;
      if (!parseInt(text, 0, 9, slot)) {
        error = std::string("bad save slot: ") + text;
        return std::nullopt;
      }
    } else if (option == "--break") {
      if (!value(text)) return std::nullopt;
      options.breakText = text;
    } else if (option == "--symbols") {
      if (!value(text)) return std::nullopt;
      options.symbolFiles.emplace_back(text);
    } else if (option == "--cdl") {
      if (!value(text)) return std::nullopt;
      options.cdlFile = text;
    } else if (option == "--input" || option == "--screenshot" || option == "--wav" ||
               option == "--dump-ram" || option == "--dump-wram" || option == "--trace") {
      if (!value(text)) return std::nullopt;
      // The last arm takes whatever the others did not match, which is --dump-wram for now. A name
      // added to the condition above needs its own arm here, or its file name would land in
      // wramDumpFile.
      std::string& target = option == "--input"        ? options.inputFile
                            : option == "--screenshot" ? options.screenshotFile
                            : option == "--wav"        ? options.wavFile
                            : option == "--dump-ram"   ? options.ramDumpFile
                            : option == "--trace"      ? options.traceFile
                                                       : options.wramDumpFile;
      target = text;
    } else if (option == "--script") {
      if (!value(text)) return std::nullopt;
      options.scriptFile = text;
    } else if (option == "--script-draws") {
      options.scriptDraws = true;
    } else if (option == "--until-result") {
      options.untilResult = true;
    } else if (option == "--cheat") {
      if (!value(text)) return std::nullopt;
      Cheat cheat;
      std::string why;
      // Decoded only to catch a bad code before the run starts; the result is dropped and the text
      // itself is kept for later.
      if (!decodeCheat(text, cheat, why)) {
        error = std::string("bad --cheat ") + text + ": " + why;
        return std::nullopt;
      }
      options.cheatCodes.push_back(text);
    } else if (option == "--palette") {
      if (!value(text)) return std::nullopt;
      options.paletteFile = text;
    } else if (option == "--track") {
      if (!value(text)) return std::nullopt;
      // 0 is allowed and differs from the default -1: it asks for the file's starting song, while
      // -1 means that --track was not given.
      if (!parseInt(text, 0, 255, options.track)) {
        error = std::string("bad track number (0-255): ") + text;
        return std::nullopt;
      }
    } else if (option == "--mute") {
      if (!value(text)) return std::nullopt;
      // The name is checked against the mixer's own list, but the text is what gets stored. The
      // message repeats the names, so a new channel has to be added there as well as in the usage
      // text.
      if (!soundChannelNamed(text)) {
        error = std::string("--mute takes pulse1, pulse2, triangle, noise, dmc, vrc6, vrc7, fds, "
                            "mmc5, n163 or 5b, not ") + text;
        return std::nullopt;
      }
      options.mutedChannels.emplace_back(text);
    } else if (option == "--patch") {
      if (!value(text)) return std::nullopt;
      options.patchFiles.push_back(text);
    } else if (option.size() > 1 && option[0] == '-') {
      // A single "-" is too short to count as an option and goes on to be taken as the image name.
      error = "unknown option " + option;
      return std::nullopt;
    } else if (haveImage) {
      // Also reached when an option without a value is followed by a stray word, as in "--pal yes
      // game.nes": "yes" becomes the image and "game.nes" is refused.
      error = "only one image, please: " + option;
      return std::nullopt;
    } else {
      options.image = option;
      // A separate flag, since an empty argument also counts as the image and would leave the name
      // empty.
      haveImage = true;
    }
  }
  // Checked after the loop because --boards or --help may stand anywhere on the line, and neither
  // needs an image.
  if (!haveImage && !options.listBoards && !options.help) {
    error = "no image given";
    return std::nullopt;
  }
  return options;
}
