// Game controllers, made with SDL's virtual joysticks: arriving and leaving,
// buttons, the D-pad and the stick's dead zone, two controllers, changed
// assignments through the dialog, and the assignments kept in the settings.
#include "platform/qt/game_controllers.h"

#include <SDL.h>

#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "platform/qt/controller_dialog.h"
#include "platform/qt/virtual_controllers.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

enum Button { A, B, Select, Start, Up, Down, Left, Right };

constexpr uint8_t bits(std::initializer_list<Button> buttons) {
  uint8_t held = 0;
  for (Button button : buttons) held |= static_cast<uint8_t>(1u << button);
  return held;
}

class ControllerTest : public DesktopTest {
 protected:
  // Runs a command on the virtual controllers and lets SDL see it.
  void run(const std::string& command) {
    ASSERT_TRUE(stand.run(command)) << command;
    controllers.update();
  }
  // What the pad reads now; the read itself clears the taps.
  uint8_t read(int pad) { return controllers.read(pad); }

  std::vector<std::string> notices;
  GameControllers controllers{[this](const std::string& text) { notices.push_back(text); }};
  VirtualControllers stand;
};

TEST_F(ControllerTest, AttachPressReleaseDetach) {
  ASSERT_TRUE(controllers.available());
  run("attach");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("Controller 1 connected: ", 0), 0u) << notices[0];
  EXPECT_FALSE(controllers.name(0).empty());
  EXPECT_TRUE(controllers.name(1).empty());

  // The common layout: right face button A, bottom B, Back Select, Start Start.
  const struct {
    const char* button;
    uint8_t pad;
  } layout[] = {{"b", bits({A})},
                {"a", bits({B})},
                {"back", bits({Select})},
                {"start", bits({Start})},
                {"dpup", bits({Up})},
                {"dpdown", bits({Down})},
                {"dpleft", bits({Left})},
                {"dpright", bits({Right})},
                {"x", 0},
                {"y", 0}};
  for (const auto& entry : layout) {
    SCOPED_TRACE(entry.button);
    run(std::string("press ") + entry.button);
    EXPECT_EQ(read(0), entry.pad);
    EXPECT_EQ(read(1), 0);
    run(std::string("release ") + entry.button);
    EXPECT_EQ(read(0), 0);
  }
  // A tap between two reads still reaches the pad, once.
  ASSERT_TRUE(stand.run("press start"));
  SDL_JoystickUpdate();  // SDL sees the press, the pad has not read it yet
  run("release start");
  EXPECT_EQ(read(0), bits({Start}));
  EXPECT_EQ(read(0), 0);

  run("detach");
  EXPECT_EQ(notices.back(), "Controller 1 removed");
  EXPECT_TRUE(controllers.name(0).empty());
  EXPECT_EQ(read(0), 0);
}

TEST_F(ControllerTest, LeftStickLeansPastTheDeadZone) {
  run("attach");
  const struct {
    int x, y;
    uint8_t pad;
  } leans[] = {
      {0, 0, 0},
      {-GameControllers::stickDeadZone + 1000, 0, 0},
      {GameControllers::stickDeadZone - 1000, -GameControllers::stickDeadZone + 1000, 0},
      {-30000, 0, bits({Left})},
      {30000, 0, bits({Right})},
      {0, -30000, bits({Up})},
      {0, 32767, bits({Down})},
      {-25000, 25000, bits({Left, Down})},
  };
  for (const auto& lean : leans) {
    SCOPED_TRACE(std::to_string(lean.x) + "," + std::to_string(lean.y));
    run("axis leftx " + std::to_string(lean.x));
    run("axis lefty " + std::to_string(lean.y));
    EXPECT_EQ(read(0), lean.pad);
  }
  // The D-pad and the stick add up.
  run("press dpup");
  EXPECT_EQ(read(0), bits({Left, Down, Up}));
}

TEST_F(ControllerTest, TwoControllersDriveTwoPadsAndAFreedPadTakesTheNext) {
  run("attach");
  run("attach");
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].rfind("Controller 2 connected: ", 0), 0u) << notices[1];
  run("press b 2");
  run("press start 1");
  EXPECT_EQ(read(0), bits({Start}));
  EXPECT_EQ(read(1), bits({A}));

  run("detach 1");  // the first one leaves: pad 1 has none, pad 2 keeps its own
  EXPECT_EQ(notices.back(), "Controller 1 removed");
  EXPECT_EQ(read(0), 0);
  EXPECT_EQ(read(1), bits({A}));
  run("attach");  // a new one takes the free pad 1
  EXPECT_EQ(notices.back().rfind("Controller 1 connected: ", 0), 0u) << notices.back();
  run("press back 2");
  EXPECT_EQ(read(0), bits({Select}));
  EXPECT_EQ(read(1), bits({A}));
}

TEST_F(ControllerTest, ChangedMappingIsWhatThePadReads) {
  run("attach");
  ControllerMapping mapping = GameControllers::defaultMapping();
  mapping[A] = SDL_CONTROLLER_BUTTON_X;
  mapping[B] = SDL_CONTROLLER_BUTTON_X;  // one controller button may press two pad buttons
  controllers.setMapping(0, mapping);
  run("press x");
  EXPECT_EQ(read(0), bits({A, B}));
  run("release x");
  run("press b");
  EXPECT_EQ(read(0), 0);
  // Names kept in the settings come back as the same buttons; unknown ones do not.
  for (int button : mapping)
    EXPECT_EQ(GameControllers::buttonFromName(GameControllers::buttonName(button)), button);
  EXPECT_EQ(GameControllers::buttonFromName("no such button"), -1);
  EXPECT_EQ(GameControllers::buttonFromName(""), -1);
}

TEST_F(ControllerTest, DialogAssignsTheButtonPressedNext) {
  run("attach");
  run("attach");
  ControllerDialog dialog(controllers, nullptr);
  dialog.choosePad(1);
  run("press y 2");  // pressed before the field asks: not taken
  dialog.capture(Select);
  EXPECT_EQ(dialog.field(Select)->text(), QStringLiteral("Press a controller button"));
  run("release y 2");
  ASSERT_TRUE(stand.run("press leftshoulder 2"));
  QTRY_COMPARE(dialog.capturing(), -1);
  EXPECT_EQ(dialog.working(1)[Select], SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(dialog.field(Select)->text(), QStringLiteral("Left Shoulder"));
  // Nothing reaches the controllers until OK.
  EXPECT_EQ(controllers.mapping(1), GameControllers::defaultMapping());
  dialog.accept();
  EXPECT_EQ(controllers.mapping(1)[Select], SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(controllers.mapping(0), GameControllers::defaultMapping());

  // Defaults for the chosen pad only.
  ControllerDialog again(controllers, nullptr);
  again.choosePad(1);
  again.restoreDefaults();
  EXPECT_EQ(again.working(1), GameControllers::defaultMapping());
  again.reject();
  EXPECT_EQ(controllers.mapping(1)[Select], SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
}

// The command lines of ORVANDINE_VIRTUAL_CONTROLLER, however the bytes arrive;
// an overlong line is dropped whole with one warning, the next one counts again.
TEST(CommandLines, LinesAreCutWhereverTheBytesEndAndOverlongOnesDropped) {
  CommandLines lines;
  std::vector<std::string> got;
  auto keep = [&](const std::string& line) { got.push_back(line); };
  lines.take("attach\npre", keep);
  lines.take("ss a 1\n", keep);
  EXPECT_EQ(got, (std::vector<std::string>{"attach", "press a 1"}));

  got.clear();
  const std::string overlong(3 * CommandLines::longestLine, 'x');
  testing::internal::CaptureStderr();
  for (size_t at = 0; at < overlong.size(); at += 256) lines.take(overlong.substr(at, 256), keep);
  lines.take("\nrelease a\n", keep);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(got, std::vector<std::string>{"release a"});
  EXPECT_EQ(said, "orvandine: virtual controller: a line longer than 4096 bytes is dropped\n");
  lines.take(std::string(CommandLines::longestLine, 'y') + "\n", keep);
  EXPECT_EQ(got.back().size(), CommandLines::longestLine) << "a line of the limit itself counts";
}

}  // namespace
