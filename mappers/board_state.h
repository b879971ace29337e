// A board's state described once, by one function that names its fields in
// order; the same description saves, loads and measures it. Fields are
// stored little-endian in their own width (bool as one byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cart/plugin_abi.h"

class StateIo {
 public:
  enum class Mode { measure, save, load };

  static StateIo measuring() { return StateIo(Mode::measure, nullptr, SIZE_MAX); }
  static StateIo saving(uint8_t* out, size_t capacity) {
    return StateIo(Mode::save, out, capacity);
  }
  static StateIo loading(const uint8_t* in, size_t size) {
    return StateIo(Mode::load, const_cast<uint8_t*>(in), size);
  }

  template <typename T>
  StateIo& operator()(T& value) {
    if constexpr (std::is_array_v<T>) {
      for (auto& element : value) (*this)(element);
    } else if constexpr (std::is_same_v<T, bool>) {
      uint8_t byte = value;
      field(&byte, 1);
      value = byte != 0;
    } else if constexpr (std::is_enum_v<T>) {
      auto raw = static_cast<std::underlying_type_t<T>>(value);
      (*this)(raw);
      value = static_cast<T>(raw);
    } else {
      static_assert(std::is_integral_v<T>, "a state field is a number, a flag or an array");
      using U = std::make_unsigned_t<T>;
      U raw = static_cast<U>(value);
      uint8_t bytes[sizeof(U)];
      for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
      field(bytes, sizeof(U));
      raw = 0;
      for (size_t i = 0; i < sizeof(U); ++i) raw = static_cast<U>(raw | U{bytes[i]} << (8 * i));
      value = static_cast<T>(raw);
    }
    return *this;
  }
  // Raw memory of the board's own (RAM it keeps), as it is.
  StateIo& bytes(uint8_t* data, size_t count) {
    field(data, count);
    return *this;
  }

  bool loading() const { return mode_ == Mode::load; }
  size_t used() const { return used_; }
  bool fits() const { return used_ <= capacity_; }

 private:
  StateIo(Mode mode, uint8_t* data, size_t capacity)
      : mode_(mode), data_(data), capacity_(capacity) {}

  void field(uint8_t* bytes, size_t count) {
    const bool room = used_ + count <= capacity_;
    if (mode_ == Mode::save && room) std::memcpy(data_ + used_, bytes, count);
    if (mode_ == Mode::load) {
      if (room)
        std::memcpy(bytes, data_ + used_, count);
      else
        std::memset(bytes, 0, count);
    }
    used_ += count;
  }

  Mode mode_;
  uint8_t* data_;
  size_t capacity_;
  size_t used_ = 0;
};

// The entries of a board whose state is `Describe`; `Restore` maps everything
// again from the loaded fields.
template <void (*Describe)(StateIo&), void (*Restore)()>
struct DescribedState {
  static uint32_t size() {
    StateIo io = StateIo::measuring();
    Describe(io);
    return static_cast<uint32_t>(io.used());
  }
  static void save(uint8_t* bytes) {
    StateIo io = StateIo::saving(bytes, size());
    Describe(io);
  }
  static uint32_t load(const uint8_t* bytes, uint32_t count) {
    if (count != size()) return 0;
    StateIo io = StateIo::loading(bytes, count);
    Describe(io);
    Restore();
    return 1;
  }
  // The instance table's 128-byte block, for a state that fits it.
  static void save128(uint8_t* bytes) {
    std::memset(bytes, 0, MAPPER_STATE_BYTES);
    StateIo io = StateIo::saving(bytes, MAPPER_STATE_BYTES);
    Describe(io);
  }
  static void load128(uint8_t* bytes) {
    StateIo io = StateIo::loading(bytes, MAPPER_STATE_BYTES);
    Describe(io);
    Restore();
  }
};
