/*
 * Loads the mapper plug-in, creates the mapper for an image and tears both down through the shared
 * mapperPlugin. loadMapperPlugin must succeed before createMapperInstance can use a plug-in board;
 * a built-in board needs no plug-in. Shutdown runs in reverse, the instance before the library
 * that holds its code.
 */
#include "cart/mapper_plugin.h"

#include <string>

#include "cart/board_extension.h"
#include "cart/host_table.h"
#include "cart/image.h"
#include "core/front_end.h"

MapperPlugin mapperPlugin;

namespace {
constexpr const char* pluginPath = "Mappers/INES.so";
const BuiltInBoard* builtIn = nullptr;
}  // namespace

// Only the pointer is kept, so the board must stay alive until another one or null is set.
void useBuiltInBoard(const BuiltInBoard* board) { builtIn = board; }

const BuiltInBoard* builtInBoard() { return builtIn; }

// Returns 0 on success, or 1 to 3 for the step that failed. After 2 or 3 the library handle stays
// set, and shutdownCore releases it.
int loadMapperPlugin() {
  mapperPlugin.library = platform().loadLibrary(pluginPath);
  if (!mapperPlugin.library) {
    reportError("couldn't LoadLibrary");
    return 1;
  }
  auto load =
      reinterpret_cast<LoadDllFn>(platform().librarySymbol(mapperPlugin.library, "Load_DLL"));
  auto unload = platform().librarySymbol(mapperPlugin.library, "Unload_DLL");
  if (!load || !unload) {
    reportError("couldn't GetProcAddress");
    return 2;
  }
  mapperPlugin.mapperLibrary = load(MAPPER_INTERFACE_VERSION);
  if (!mapperPlugin.mapperLibrary) {
    reportError("couldn't load Mapper Interface (varlowMapLoad())");
    return 3;
  }
  loadPluginExtension(mapperPlugin.library);
  return 0;
}

bool createMapperInstance(uint16_t mapperNumber) {
  // A built-in board takes precedence and ignores mapperNumber. On both paths the image facts are
  // prepared first, and the board is connected only once the instance is set.
  if (builtIn) {
    prepareImageFacts();
    mapperPlugin.instance = builtIn->instance;
    setHostImageWords();
    connectBoard();
    return true;
  }
  if (!mapperPlugin.mapperLibrary) return false;
  auto create =
      reinterpret_cast<MapperCreateInstance>(mapperPlugin.mapperLibrary[libraryCreateInstance]);
  prepareImageFacts();
  mapperPlugin.instance = create ? create(mapperNumber) : nullptr;
  if (!mapperPlugin.instance) {
    // The image stays unloaded; say why instead of leaving the user guessing.
    std::string board = "Mapper " + std::to_string(mapperNumber);
    if (imageInfo.nes2.present) board += " submapper " + std::to_string(imageInfo.nes2.submapper);
    reportError(board + " is not supported, so this image cannot be run");
    return false;
  }
  setHostImageWords();
  connectBoard();
  return true;
}

void shutdownMapperInstance() {
  // Must come before the instance is cleared, since instanceEntry looks the function up in it.
  // With no instance, the call is skipped.
  if (auto shutdown = instanceEntry<MapperShutdown>(instanceShutdown)) shutdown();
  mapperPlugin.instance = nullptr;
  disconnectBoard();
}

void shutdownCore() {
  shutdownMapperInstance();
  if (!mapperPlugin.library) return;
  auto unload =
      reinterpret_cast<UnloadDllFn>(platform().librarySymbol(mapperPlugin.library, "Unload_DLL"));
  // The plug-in's own unload function has to run while its code is still mapped.
  if (unload) unload();
  forgetPluginExtension();
  platform().freeLibrary(mapperPlugin.library);
  mapperPlugin.library = nullptr;
  mapperPlugin.mapperLibrary = nullptr;
}

std::string mapperBoardNames() {
  using BoardNamesFn = const char* (*)();
  auto names =
      reinterpret_cast<BoardNamesFn>(platform().librarySymbol(mapperPlugin.library, "Board_Names"));
  const char* text = names ? names() : nullptr;
  // Returned as a copy, so the text does not depend on the library staying loaded.
  return text ? text : "";
}
