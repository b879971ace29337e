// The services that every Linux backend shares: shared memory blocks, the
// plug-in library, the clock, paths, starting programs and the window-message
// transport between processes.
#pragma once

#include <map>
#include <string>

#include "platform/platform.h"
#include "platform/posix/message_transport.h"

class PosixPlatform : public Platform {
 public:
  ~PosixPlatform() override;

  bool openSharedBlock(const std::string& name, size_t size, SharedBlock& out) override;
  void releaseSharedBlock(const std::string& name, SharedBlock& block) override;

  void* loadLibrary(const std::string& relativePath) override;
  void* librarySymbol(void* library, const char* name) override;
  void freeLibrary(void* library) override;

  uint32_t tickMs() override;
  void sleepMs(uint32_t ms) override;

  std::string executablePath() override;
  bool createDirectory(const std::string& path) override;
  int startProgram(const std::string& path, const std::string& parameter) override;

  // The registry store and the association record live in $XDG_CONFIG_HOME/orvandine/,
  // the desktop's files under $XDG_DATA_HOME.
  bool createRegistryKey(const std::string& key) override;
  bool setRegistryValue(const std::string& key, const RegistryValue& value) override;
  bool firstRegistryValue(const std::string& key, RegistryValue& out) override;
  bool deleteRegistryKey(const std::string& key) override;
  std::string mirrorFileAssociation(const FileTypeAssociation& association) override;
  void removeFileAssociationMirror() override;

  bool sendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  bool isWindow(WindowHandle window) override;
  void bringToForeground(WindowHandle window) override;

  // Settings kept in memory; a backend with a settings file loads and saves them.
  void loadSettings() override {}
  bool saveSettings() override { return true; }
  std::string setting(const std::string& key) const override;
  void setSetting(const std::string& key, const std::string& value) override;

 protected:
  std::map<std::string, std::string> settings_;

  // Opens the datagram socket on which other processes reach `window`.
  bool openMessageSocket(WindowHandle window) { return socket_.open(window); }
  void closeMessageSocket() { socket_.close(); }
  int messageSocket() const { return socket_.fd(); }
  // Takes one waiting datagram from a sender of the same user; false when none waits.
  bool receiveWindowMessage(WindowMessage& out) { return socket_.receive(out); }

 private:
  MessageSocket socket_;
};
