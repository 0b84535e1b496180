// BoundedText: a byte string with a fixed upper length N (1..255) and no heap.
// Every text of the door has such a bound; storing a longer value keeps its first N bytes. From a wider
// text that cut is spelled out (BoundedText<N>(wider)): the converting constructor is explicit then.
#pragma once
#include <cstddef>
#include <cstdint>

// Bytes below 32, and 127: they drive a terminal, and a Ctrl-Z or a CR would cut a stored line.
constexpr bool IsControlByte(uint8_t c) { return c < 32 || c == 127; }

template <uint16_t N>
struct BoundedText {
  static_assert(N >= 1 && N <= 255, "a bounded text holds 1 to 255 bytes");
  static constexpr uint16_t Capacity = N;

  uint8_t length = 0;
  // Only the first length bytes mean anything. A text made at run time leaves the rest as it finds
  // them, since clearing them costs code wherever a text is made; one made at compile time has every
  // byte set, as a constant must.
  uint8_t chars[N];

  constexpr BoundedText() { ClearForConstant(); }

  // From a string literal; its bytes (even NUL-free escapes like "\xCD") count, the final NUL does not.
  // It goes through the copy from count bytes: one loop for every literal of a bound, not one at each.
  template <size_t M>
  constexpr BoundedText(const char (&literal)[M]) : BoundedText(literal, static_cast<uint16_t>(M - 1)) {}

  // From count bytes, cut to N.
  constexpr BoundedText(const char* bytes, uint16_t count) {
    ClearForConstant();
    for (uint16_t i = 0; i < count; i++) Append(static_cast<uint8_t>(bytes[i]));
  }

  // From a text of another bound. Widening is free; a cut to N must be written where it happens.
  template <uint16_t M>
  constexpr explicit(M > N) BoundedText(const BoundedText<M>& other) {
    ClearForConstant();
    for (uint16_t i = 0; i < other.length; i++) Append(other.chars[i]);
  }

  constexpr uint16_t Length() const { return length; }
  constexpr bool Empty() const { return length == 0; }
  constexpr bool Full() const { return length == N; }
  constexpr uint8_t operator[](uint16_t i) const { return chars[i]; }

  constexpr void Clear() { length = 0; }

  // Appending to a full text drops the byte: that is the bound at work.
  constexpr void Append(uint8_t c) {
    if (length < N) chars[length++] = c;
  }

  template <uint16_t M>
  constexpr void AppendText(const BoundedText<M>& other) {
    for (uint16_t i = 0; i < other.length; i++) Append(other.chars[i]);
  }

  constexpr void DropLast() {
    if (length > 0) length--;
  }

  // Cut to at most n bytes.
  constexpr void Cut(uint16_t n) {
    if (n < length) length = static_cast<uint8_t>(n);
  }

  // Fill with blanks on the right up to width (never beyond N).
  constexpr void PadTo(uint16_t width) {
    while (length < width && length < N) chars[length++] = ' ';
  }

  template <uint16_t M>
  constexpr bool operator==(const BoundedText<M>& other) const {
    if (length != other.length) return false;
    for (uint16_t i = 0; i < length; i++)
      if (chars[i] != other.chars[i]) return false;
    return true;
  }

  // A NUL-terminated copy for the platform's path and name arguments.
  constexpr void CopyToC(char (&out)[N + 1]) const {
    for (uint16_t i = 0; i < length; i++) out[i] = static_cast<char>(chars[i]);
    out[length] = '\0';
  }

 private:
  constexpr void ClearForConstant() {
    if (__builtin_is_constant_evaluated())
      for (uint16_t i = 0; i < N; i++) chars[i] = 0;
  }
};
