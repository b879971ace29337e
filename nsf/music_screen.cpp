/*
 * Paints the music player's screen into the frame buffer, over whatever the console drew.
 * drawMusicScreen reads the loaded file and the player's state afresh on each call and keeps
 * nothing between pictures. Text and bars all go through Canvas, which turns console colour
 * numbers into pixels of the current depth. The meters are worked out from the APU's registers and
 * the chips' peaks, then drawn as a centred row of bars.
 */
#include "nsf/music_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "apu/apu_channels.h"
#include "apu/sound_mixer.h"
#include "nsf/music_board.h"
#include "nsf/music_player.h"
#include "ppu/colour_table.h"
#include "ppu/frame_picture.h"
#include "ppu/text_font.h"

namespace {

// Colours by the console's colour numbers.
constexpr uint8_t backdrop = 0x0F;
constexpr uint8_t white = 0x30;
constexpr uint8_t grey = 0x10;
constexpr uint8_t meterBackground = 0x01;
constexpr uint8_t highlight = 0x2C;

// One empty column separates neighbouring characters.
constexpr int characterWidth = glyphColumns + 1;
constexpr int lineHeight = 11;
constexpr int leftMargin = 8;
// Whole characters that fit between the two margins; text() cuts longer lines to this.
constexpr int columns = (pictureWidth - 2 * leftMargin) / characterWidth;

class Canvas {
 public:
  explicit Canvas(FrameBuffer frame) : frame_(frame) {}

  // Clips to the picture on all four sides, so a rectangle partly outside is cut, and one with no
  // width or height draws nothing.
  void fill(int x, int y, int width, int height, uint8_t colour) {
    const int right = std::min(x + width, pictureWidth),
              bottom = std::min(y + height, pictureHeight);
    for (int row = std::max(y, 0); row < bottom; ++row)
      for (int column = std::max(x, 0); column < right; ++column) put(column, row, colour);
  }

  // A line that is too long keeps its first columns - 3 characters and ends in "...", which makes
  // exactly `columns`. The cut assumes a start at the left margin, and the caller keeps y inside
  // the picture.
  void text(int x, int y, const std::string& line, uint8_t colour) {
    const std::string shown =
        line.size() > size_t(columns) ? line.substr(0, columns - 3) + "..." : line;
    for (char c : shown) {
      const uint8_t* glyph = descendingGlyph(c);
      // A glyph is stored by columns, with bit 0 as the top row. The row loop includes glyphRows
      // itself, one row more for letters that reach below the line.
      for (int column = 0; column < glyphColumns; ++column)
        for (int row = 0; row <= glyphRows; ++row)
          if (glyph[column] >> row & 1) put(x + column, y + row, colour);
      x += characterWidth;
    }
  }

 private:
  // Has no bounds check of its own: x and y must already lie in the picture.
  void put(int x, int y, uint8_t colour) {
    // The pitch counts pixels, not bytes, since the index is applied after the cast to the pixel
    // type.
    const size_t at = static_cast<size_t>(y) * frame_.pitch + x;
    if (colourTable32)
      static_cast<uint32_t*>(frame_.base)[at] = colourTable32[colour];
    else if (colourTable16)
      static_cast<uint16_t*>(frame_.base)[at] = colourTable16[colour];
  }

  FrameBuffer frame_;
};

// Whole seconds, with the rest cut off: 125000 ms gives "2:05". Minutes are not split into hours,
// so 3725000 ms gives "62:05".
std::string clock(int64_t milliseconds) {
  const int64_t seconds = milliseconds / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

struct Meter {
  SoundChannel channel;
  const char* label;
  uint8_t colour;
  // Does not take muting into account: a muted channel's bar still moves, drawn in grey.
  double level;  // 0-1
};

double fraction(double value, double full) { return std::clamp(value / full, 0.0, 1.0); }

// How loud each channel is now, from its registers: enough to see which
// channels play and how strongly.
std::vector<Meter> meters() {
  const ApuState& a = apuState;
  // A period below 8 silences a pulse channel on the 2A03, whatever its volume.
  auto pulse = [](const PulseChannel& p) {
    return p.lengthCounter && p.period >= 8 ? fraction(p.volume, 15) : 0.0;
  };
  // The triangle has no volume, so its meter is either full or empty.
  const bool triangle =
      a.triangle.lengthCounter && a.triangle.linearCounter && a.triangle.period >= 2;
  std::vector<Meter> shown = {
      {SoundChannel::pulse1, "P1", 0x21, pulse(a.pulse1)},
      {SoundChannel::pulse2, "P2", 0x21, pulse(a.pulse2)},
      {SoundChannel::triangle, "TR", 0x27, triangle ? 1.0 : 0.0},
      {SoundChannel::noise, "NO", 0x2A, a.noise.lengthCounter ? fraction(a.noise.volume, 15) : 0.0},
      {SoundChannel::dmc, "DM", 0x25, a.dmc.lengthCounter ? 1.0 : fraction(a.dmc.dac, 127)},
  };
  // Each chip's loudest output since the last picture against a loud one of its own.
  struct ChipMeter {
    uint8_t bit;
    const char* label;
    double full;
  };
  // The order matters: index i also picks the chip's entry in levels.levels and its SoundChannel,
  // counted from firstSoundChip.
  constexpr ChipMeter chips[6] = {{chipVrc6, "V6", 61},  {chipVrc7, "V7", 1020},
                                  {chipFds, "FD", 2016}, {chipMmc5, "M5", 405},
                                  {chipN163, "N1", 105}, {chipSunsoft5b, "5B", 765}};
  const ChipLevels levels = musicChipPeaks();
  for (int i = 0; i < 6; ++i)
    if (loadedMusic().chips & chips[i].bit)
      shown.push_back({static_cast<SoundChannel>(firstSoundChip + i), chips[i].label, 0x28,
                       fraction(std::abs(levels.levels[i]), chips[i].full)});
  return shown;
}

void drawMeters(Canvas& canvas, int top, int height) {
  const std::vector<Meter> shown = meters();
  const int width = 14, gap = 6;
  // The last meter has no gap after it, hence the + gap: five meters are 5 * 20 - 6 = 94 pixels
  // wide.
  int x = (pictureWidth - int(shown.size()) * (width + gap) + gap) / 2;
  for (const Meter& m : shown) {
    const bool muted = channelMix(m.channel).muted;
    // Rounded to the nearest pixel: volume 8 of 15 fills 34 of 64, and the background takes the 30
    // above.
    const int filled = static_cast<int>(m.level * height + 0.5);
    canvas.fill(x, top, width, height - filled, meterBackground);
    canvas.fill(x, top + height - filled, width, filled, muted ? grey : m.colour);
    canvas.text(x + 1, top + height + 4, m.label, muted ? grey : white);
    if (muted) canvas.text(x + 4, top + height + 4 + lineHeight, "M", grey);
    x += width + gap;
  }
}

}  // namespace

void drawMusicScreen(FrameBuffer frame) {
  // No buffer to draw in, or no music loaded: the picture stays as it is.
  if (!frame.base || !musicLoaded()) return;
  Canvas canvas(frame);
  const MusicFile& music = loadedMusic();
  canvas.fill(0, 0, pictureWidth, pictureHeight, backdrop);
  // The top rows stay clear for the window's notices ("State 0 saved").
  int y = 28;
  canvas.text(leftMargin, y, music.title.empty() ? "(no title)" : music.title, white);
  canvas.text(leftMargin, y += lineHeight, music.artist, grey);
  canvas.text(leftMargin, y += lineHeight, music.copyright, grey);
  y += lineHeight / 2;
  const int song = currentSong();
  canvas.text(leftMargin, y += lineHeight,
              "Song " + std::to_string(song) + " of " + std::to_string(music.songCount), highlight);
  // In range because checkPlayable gives `tracks` one entry for each song, and songs count from 1.
  const std::string& title = music.tracks[static_cast<size_t>(song - 1)].title;
  // Without a title the time moves up a line. Even with one, it starts at y = 88, above the meters
  // at 108.
  if (!title.empty()) canvas.text(leftMargin, y += lineHeight, title, white);
  std::string time = clock(songMilliseconds());
  if (const int64_t length = songLengthMilliseconds(); length >= 0) time += " / " + clock(length);
  if (musicPaused()) time += "  Paused";
  canvas.text(leftMargin, y += lineHeight, time, white);
  drawMeters(canvas, 108, 64);
  canvas.text(leftMargin, 208, "Left/Right: song   Space: pause", grey);
  canvas.text(leftMargin, 208 + lineHeight, "Home: the song again", grey);
}
