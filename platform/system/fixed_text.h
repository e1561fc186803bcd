// A short text held inside the entry of a constant table instead of pointed at. A table of
// string_views holds addresses, which the loader of a position-independent program has to
// relocate in every process: those pages become private to each running door. A table of
// FixedText holds only bytes and stays in the program's shared read-only pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

template <std::size_t Capacity>
struct FixedText {
  static_assert(Capacity <= 255, "the length is kept in one byte");

  // From a string literal; one longer than the capacity does not compile.
  template <std::size_t N>
  consteval FixedText(const char (&text)[N])  // NOLINT(google-explicit-constructor)
      : length_(static_cast<std::uint8_t>(N - 1)) {
    static_assert(N - 1 <= Capacity, "the text does not fit");
    for (std::size_t i = 0; i + 1 < N; ++i) bytes_[i] = text[i];
  }

  constexpr std::string_view View() const { return {bytes_, length_}; }
  constexpr operator std::string_view() const { return View(); }  // NOLINT
  constexpr std::size_t size() const { return length_; }
  friend constexpr bool operator==(const FixedText& a, std::string_view b) { return a.View() == b; }

 private:
  char bytes_[Capacity] = {};
  std::uint8_t length_ = 0;
};

}  // namespace platform
